/*
 * Turns a scanned department barcode into its list key by splitting off the last three characters
 * and dropping leading zeros from both parts. For example, "0012005" gives "12-5".
 */
#include "counting/ScanCode.h"

namespace {

QString WithoutLeadingZeros(const QString& text) {
    int i = 0;
    while (i < text.size() && text[i] == u'0') ++i;
    return text.mid(i);
}

}  // namespace

QString ScanCodeKey(const QString& code) {
    if (code.size() < 4)
        return QString();
    const QString dept = WithoutLeadingZeros(code.left(code.size() - 3));
    QString cp = WithoutLeadingZeros(code.right(3));
    if (cp.isEmpty())
        cp = QStringLiteral("0");
    return dept + u'-' + cp;
}
