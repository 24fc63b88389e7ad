/*
 * Builds folder paths from the storage prefix and data file names from the selection keys. Numbers
 * in names are formatted with no decimals. A name is refused as empty when any part fails
 * IsSafeNamePart, so callers must check for an empty name before appending it to a folder.
 */
#include "store/DataFiles.h"

#include "store/FileUtil.h"
#include "store/TextUtil.h"

QString WorkingFolder(const QString& prefix) {
    return prefix + QStringLiteral("\\Linen_XML\\");
}

QString BackupFolder(const QString& prefix) {
    return prefix + QStringLiteral("\\Linen_XML\\Backup_XML\\");
}

QString DownloadFilePath(const QString& prefix) {
    return BackupFolder(prefix) + QStringLiteral("soapDownload.xml");
}

QString CustomerDataFileName(int dayNr, double custNr, const QString& routeCode) {
    // custNr is formatted before the check, so the text that goes into the name is the text that
    // is checked.
    const QString cust = FormatNumber(custNr, 0);
    if (!IsSafeNamePart(routeCode) || !IsSafeNamePart(cust))
        return {};
    // For example, day 2, customer 1050 and route "R7" give "2_1050_R7.xml". The day number is an
    // int and is not checked.
    return QString::number(dayNr) + QLatin1Char('_') + cust + QLatin1Char('_') + routeCode +
           QLatin1String(".xml");
}

QString ProductsFileName(int dayNr, double custNr, const QString& routeCode, double deptId,
                         double cpId) {
    const QString cust = FormatNumber(custNr, 0);
    const QString dept = FormatNumber(deptId, 0);
    const QString cp = FormatNumber(cpId, 0);
    if (!IsSafeNamePart(routeCode) || !IsSafeNamePart(cust) || !IsSafeNamePart(dept) ||
        !IsSafeNamePart(cp))
        return {};
    return QString::number(dayNr) + QLatin1Char('_') + cust + QLatin1Char('_') + routeCode +
           QLatin1Char('_') + dept + QLatin1Char('_') + cp + QLatin1String(".xml");
}
