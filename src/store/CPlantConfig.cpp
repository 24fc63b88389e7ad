/*
 * Reads Config.xml into normalised text fields and builds the Config.xml text the import writes.
 * LoadConfig reads the copy in the working folder first and falls back to the backup folder's
 * copy. SetStoragePrefix must come first, because both folders are built from the prefix. A file
 * that does not parse is logged and flagged, and the fields keep the values of the last good load.
 */
#include "store/CPlantConfig.h"

#include "config/Log.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "store/DataFiles.h"
#include "store/FileUtil.h"
#include "store/TextUtil.h"
#include "store/XmlAccess.h"

using namespace Qt::Literals::StringLiterals;

void CPlantConfig::SetStoragePrefix(const QString& location) {
    // An empty location gives an empty prefix, so the folders start at "\Linen_XML\". A location
    // such as "SD" becomes "\SD".
    m_storagePrefix = location.isEmpty() ? QString() : QLatin1Char('\\') + location;
}

int CPlantConfig::LoadConfig() {
    DeviceFs& fs = Platform::Fs();
    const QString working = WorkingFolder(m_storagePrefix) + u"Config.xml"_s;
    const QString backup = BackupFolder(m_storagePrefix) + u"Config.xml"_s;
    // Reset on each call, so IsDamaged tells only about this load. A missing or unreadable file
    // leaves it false.
    m_damaged = false;
    // path is the copy actually read. It is the working file, unless the backup had to be restored
    // and the copy into the working folder failed.
    QString path = working;
    if (!fs.exists(working)) {
        if (!fs.exists(backup))
            return -1;
        // Where the working folder refuses the copy, the backup copy is read itself.
        if (!fs.copy(backup, working))
            path = backup;
    }
    QByteArray bytes;
    // An unreadable file returns -1 without setting m_damaged, which keeps it apart from a file
    // that does not parse.
    if (!Platform::Fs().readAll(path, &bytes))
        return -1;
    // The wait cursor stays up through parsing and the field reads and ends on either return.
    WaitCursor wait(Platform::Ui());
    const XmlNode root = ParseDeviceXml(bytes);
    if (root.IsEmpty()) {
        // Empty fields would read as a wrong data version: say what is wrong instead.
        m_damaged = true;
        WriteFailureLog(m_storagePrefix, u"Damaged plant configuration left as it is: "_s + path);
        return -1;
    }
    m_FileVersion = NormaliseText(ChildText(root, u"FileVersion"_s));
    m_PlantName = NormaliseText(ChildText(root, u"PlantName"_s));
    m_PlantAddress = NormaliseText(ChildText(root, u"PlantAddress"_s));
    m_PlantCity = NormaliseText(ChildText(root, u"PlantCity"_s));
    m_PlantState = NormaliseText(ChildText(root, u"PlantState"_s));
    m_PlantZip = NormaliseText(ChildText(root, u"PlantZip"_s));
    m_PlantNumber = NormaliseText(ChildText(root, u"PlantNumber"_s));
    return 0;
}

QString BuildConfigText(int fileVersion, const QString& plantNumber, const QString& plantName,
                        const QString& plantAddress, const QString& plantCity,
                        const QString& plantState, const QString& plantZip) {
    // Elements are written in the order FileVersion, PlantNumber, PlantName, address fields,
    // PlantZip, with tab indents and CRLF line ends. Only the texts are escaped, since the version
    // is written as a number.
    return u"<Config>\r\n\t<FileVersion>"_s + QString::number(fileVersion) +
           u"</FileVersion>\r\n\t<PlantNumber>"_s + EscapeXml(plantNumber) +
           u"</PlantNumber>\r\n\t<PlantName>"_s + EscapeXml(plantName) +
           u"</PlantName>\r\n\t<PlantAddress>"_s + EscapeXml(plantAddress) +
           u"</PlantAddress>\r\n\t<PlantCity>"_s + EscapeXml(plantCity) +
           u"</PlantCity>\r\n\t<PlantState>"_s + EscapeXml(plantState) +
           u"</PlantState>\r\n\t<PlantZip>"_s + EscapeXml(plantZip) + u"</PlantZip>\r\n</Config>"_s;
}
