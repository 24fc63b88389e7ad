/*
 * Checks CPlantConfig. When only the backup exists, LoadConfig restores Config.xml from
 * Backup_XML. It reads seven text fields regardless of element order, and on a missing or damaged
 * file it returns -1 while keeping the fields already read. kConfig also pins the exact layout
 * that BuildConfigText produces, CRLF line ends and tab indents included.
 */
#include "store/CPlantConfig.h"
#include "support/TestDevice.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// The name's & is stored as &amp; and read back as a plain &.
const QByteArray kConfig =
    "<Config>\r\n\t<FileVersion>703</FileVersion>\r\n\t<PlantNumber>12</PlantNumber>\r\n\t"
    "<PlantName>Wash &amp; Fold</PlantName>\r\n\t<PlantAddress>1 Main St</PlantAddress>\r\n\t"
    "<PlantCity>Springfield</PlantCity>\r\n\t<PlantState>IL</PlantState>\r\n\t"
    "<PlantZip>62701</PlantZip>\r\n</Config>";
}

class PlantConfigTest : public DeviceTest {};

TEST_F(PlantConfigTest, RestoresFromTheBackupAndReadsEveryField) {
    device.write(u"\\Linen_XML\\Backup_XML\\Config.xml"_s, kConfig);
    CPlantConfig config;
    ASSERT_EQ(config.LoadConfig(), 0);
    EXPECT_EQ(device.read(u"\\Linen_XML\\Config.xml"_s), kConfig);
    EXPECT_EQ(config.GetFileVersion(), u"703"_s);
    EXPECT_EQ(config.GetPlantNumber(), u"12"_s);
    EXPECT_EQ(config.GetPlantName(), u"Wash & Fold"_s);
    EXPECT_EQ(config.GetPlantAddress(), u"1 Main St"_s);
    EXPECT_EQ(config.GetPlantCity(), u"Springfield"_s);
    EXPECT_EQ(config.GetPlantState(), u"IL"_s);
    EXPECT_EQ(config.GetPlantZip(), u"62701"_s);
    EXPECT_EQ(BuildConfigText(703, u"12"_s, u"Wash & Fold"_s, u"1 Main St"_s, u"Springfield"_s,
                              u"IL"_s, u"62701"_s)
                  .toLatin1(),
              kConfig);
}

// Elements absent from the file, such as PlantCity here, come back as empty strings.
TEST_F(PlantConfigTest, ElementOrderDoesNotMatterAndMissingFilesKeepTheFields) {
    device.write(u"\\Linen_XML\\Config.xml"_s,
                 "<Config><PlantZip>1</PlantZip><PlantName>N</PlantName>"
                 "<FileVersion>7</FileVersion></Config>");
    CPlantConfig config;
    ASSERT_EQ(config.LoadConfig(), 0);
    EXPECT_EQ(config.GetPlantName(), u"N"_s);
    EXPECT_EQ(config.GetFileVersion(), u"7"_s);
    EXPECT_EQ(config.GetPlantCity(), QString());

    // Card becomes \Card, where no config exists, so the load fails without touching the fields.
    config.SetStoragePrefix(u"Card"_s);
    EXPECT_EQ(config.LoadConfig(), -1);
    EXPECT_EQ(config.GetPlantName(), u"N"_s);

    // A damaged file is no config: the fields stay, and it says so.
    device.write(u"\\Card\\Linen_XML\\Config.xml"_s, "<Config><PlantName>broken");
    EXPECT_EQ(config.LoadConfig(), -1);
    EXPECT_TRUE(config.IsDamaged());
    EXPECT_EQ(config.GetPlantName(), u"N"_s);
}
