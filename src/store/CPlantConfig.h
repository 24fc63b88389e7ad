#pragma once

#include <QString>

// The laundry plant serving the device and the data version (Config.xml).
class CPlantConfig {
public:
    void SetStoragePrefix(const QString& location);
    const QString& GetStoragePrefix() const { return m_storagePrefix; }

    // 0 when Config.xml was read (restored from the backup copy when only
    // that exists), -1 when there is none, it cannot be read or it does not
    // parse (fields kept; IsDamaged then tells the last).
    int LoadConfig();
    bool IsDamaged() const { return m_damaged; }

    const QString& GetFileVersion() const { return m_FileVersion; }
    const QString& GetPlantName() const { return m_PlantName; }
    const QString& GetPlantAddress() const { return m_PlantAddress; }
    const QString& GetPlantCity() const { return m_PlantCity; }
    const QString& GetPlantState() const { return m_PlantState; }
    const QString& GetPlantZip() const { return m_PlantZip; }
    const QString& GetPlantNumber() const { return m_PlantNumber; }

private:
    QString m_FileVersion;
    QString m_PlantName;
    QString m_PlantAddress;
    QString m_PlantCity;
    QString m_PlantState;
    QString m_PlantZip;
    QString m_PlantNumber;
    QString m_storagePrefix;
    bool m_damaged = false;
};

// The Config.xml text as the import writes it (texts escaped here).
QString BuildConfigText(int fileVersion, const QString& plantNumber, const QString& plantName,
                        const QString& plantAddress, const QString& plantCity,
                        const QString& plantState, const QString& plantZip);
