#pragma once

#include <QString>

// Where the data files lie and how they are named. prefix is the storage
// prefix ("\" + storage location, or empty).

// prefix + "\Linen_XML\"
QString WorkingFolder(const QString& prefix);
// prefix + "\Linen_XML\Backup_XML\"
QString BackupFolder(const QString& prefix);

// prefix + "\Linen_XML\Backup_XML\soapDownload.xml": where a download's products
// are streamed while it arrives.
QString DownloadFilePath(const QString& prefix);

// "<DayNr>_<CustNr>_<RouteCode>.xml"; empty when the route code (or a
// formatted number) cannot be part of a file name.
QString CustomerDataFileName(int dayNr, double custNr, const QString& routeCode);
// "<DayNr>_<CustNr>_<RouteCode>_<DeptID>_<CPID>.xml"; empty when refused as above.
QString ProductsFileName(int dayNr, double custNr, const QString& routeCode, double deptId,
                         double cpId);
