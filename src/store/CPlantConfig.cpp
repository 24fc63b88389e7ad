#include "store/CPlantConfig.h"

#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "store/DataFiles.h"
#include "store/FileUtil.h"
#include "store/XmlAccess.h"

using namespace Qt::Literals::StringLiterals;

void CPlantConfig::SetStoragePrefix(const QString& location) {
    m_storagePrefix = location.isEmpty() ? QString() : QLatin1Char('\\') + location;
}

int CPlantConfig::LoadConfig() {
    DeviceFs& fs = Platform::Fs();
    const QString working = WorkingFolder(m_storagePrefix) + u"Config.xml"_s;
    const QString backup = BackupFolder(m_storagePrefix) + u"Config.xml"_s;
    if (!fs.exists(working)) {
        if (!fs.exists(backup))
            return -1;
        fs.copy(backup, working);
    }
    QString text;
    if (!ReadTextFile(working, &text))
        return -1;
    WaitCursor wait(Platform::Ui());
    const XmlNode root = ParseXml(text);
    m_FileVersion = NormaliseText(ChildText(root, u"FileVersion"_s));
    m_PlantName = NormaliseText(ChildText(root, u"PlantName"_s));
    m_PlantAddress = NormaliseText(ChildText(root, u"PlantAddress"_s));
    m_PlantCity = NormaliseText(ChildText(root, u"PlantCity"_s));
    m_PlantState = NormaliseText(ChildText(root, u"PlantState"_s));
    m_PlantZip = NormaliseText(ChildText(root, u"PlantZip"_s));
    m_PlantNumber = NormaliseText(ChildText(root, u"PlantNumber"_s));
    return 0;
}
