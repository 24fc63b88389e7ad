#!/bin/sh
# Places the demo data set into a device root, as an import would have left
# it (everything in \Linen_XML\Backup_XML\), so a newcomer can count at once.
# A root that already holds data files is left alone.
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 DEVICE_ROOT" >&2
    exit 2
fi

root=$1
here=$(cd "$(dirname "$0")/.." && pwd)
data="$root/Linen_XML"
backup="$data/Backup_XML"

has_xml() {
    [ -d "$1" ] && find "$1" -maxdepth 1 -type f -iname '*.xml' | grep -q .
}

if has_xml "$data" || has_xml "$backup"; then
    echo "demo-device: $root already holds data; left unchanged"
    exit 0
fi

mkdir -p "$backup" "$data/Log"
cp "$here"/demo/Backup_XML/*.xml "$backup/"
echo "demo-device: demo data placed in $backup"

# Settings of a scanner user: the customer and department screens offer
# their scan fields. The program fills in the other keys at its first start.
program="$root/Program Files/Mervo"
if [ ! -e "$program/Mervo.properties" ]; then
    mkdir -p "$program"
    printf 'Storagelocation=\\\nLanguage=English\nScanCustomerID=Y\nScanDepartmentID=Y\n' \
        > "$program/Mervo.properties"
    echo "demo-device: scan fields switched on in $program/Mervo.properties"
fi
