#include "config/Properties.h"
#include "platform/Platform.h"
#include "support/TestDevice.h"

#include <QDir>
#include <QFile>

namespace {

const QString kPropertiesFile = QStringLiteral("\\Program Files\\Mervo\\Mervo.properties");

}  // namespace

class PropertiesTest : public DeviceTest {};

TEST_F(PropertiesTest, FreshDeviceOrEmptyFileGetsTheDefaultsWrittenInFileOrder) {
    // The program folder does not exist yet on a fresh device; an empty file
    // is set up the same way.
    for (bool emptyFile : {false, true}) {
        if (emptyFile)
            device.write(kPropertiesFile, "");
        CProperties props;
        ReadProperties(&props);

        EXPECT_EQ(device.read(kPropertiesFile), QByteArray("Storagelocation=\\\n"
                                                           "Language=English\n"
                                                           "ShowNormStockLevel=Y\n"
                                                           "ShowScreenKeyboard=Y\n"
                                                           "AutomaticExport=N\n"
                                                           "ConfirmOrders=A\n"
                                                           "Fixed=N\n"
                                                           "BDE=N\n"
                                                           "ScanCustomerID=N\n"
                                                           "AllowProdChangeSeq=N\n"
                                                           "ScanDepartmentID=N\n"
                                                           "AllowPrint=N\n"
                                                           "DebugModeActive=N\n"))
            << emptyFile;
        EXPECT_TRUE(props.Storagelocation.isEmpty());
        EXPECT_EQ(props.Language, QStringLiteral("English"));
        EXPECT_EQ(props.ConfirmOrders, OrderConfirmation::Ask);
        EXPECT_TRUE(props.DebugModeActive.IsOff());
        EXPECT_TRUE(props.PlantCode.isEmpty());
        EXPECT_TRUE(props.WarPath.isEmpty());
    }
}

TEST_F(PropertiesTest, ExistingFileIsReadWithDefaultsAndRewritten) {
    // Carriage returns stay in values, "=" inside a value stays, the first of
    // two lines for a key wins, unknown lines are ignored, and keys without
    // a default drop out when empty.
    device.write(kPropertiesFile,
                 "Storagelocation=\\\n"
                 "# a comment\n"
                 "PlantCode=P=1\n"
                 "HostIP=10.0.0.7\r\n"
                 "ShowNormStockLevel=N\n"
                 "ShowNormStockLevel=Y\n"
                 "BDE=\n"
                 "WarPath=custom path \n"
                 "PortNumber=8080");
    CProperties props;
    ReadProperties(&props);

    EXPECT_TRUE(props.Storagelocation.isEmpty());
    EXPECT_EQ(props.PlantCode, QStringLiteral("P=1"));
    EXPECT_EQ(props.HostIP, QStringLiteral("10.0.0.7\r"));
    EXPECT_TRUE(props.ShowNormStockLevel.IsOff());
    EXPECT_EQ(props.WarPath, QStringLiteral("custom path "));
    EXPECT_EQ(props.PortNumber, 8080);
    EXPECT_EQ(props.Language, QStringLiteral("English"));
    EXPECT_TRUE(props.ShowScreenKeyboard.IsOn());
    EXPECT_EQ(props.BDE.state, Flag::Unset);
    EXPECT_EQ(props.DebugModeActive.state, Flag::Unset);
    // On disk ConfirmOrders got its default; this run keeps the empty value read.
    EXPECT_EQ(props.ConfirmOrders, OrderConfirmation::Unset);

    EXPECT_EQ(device.read(kPropertiesFile), QByteArray("Storagelocation=\\\n"
                                                       "Language=English\n"
                                                       "ShowNormStockLevel=N\n"
                                                       "ShowScreenKeyboard=Y\n"
                                                       "PlantCode=P=1\n"
                                                       "HostIP=10.0.0.7\r\n"
                                                       "PortNumber=8080\n"
                                                       "AutomaticExport=N\n"
                                                       "ConfirmOrders=A\n"
                                                       "Fixed=N\n"
                                                       "WarPath=custom path \n"));

    // Written as it stands (the settings screen's way), main memory leaves
    // the key out; the next start reads that as main memory again.
    ASSERT_TRUE(WriteProperties(props));
    EXPECT_TRUE(device.read(kPropertiesFile).startsWith("Language=English\n"));
    CProperties again;
    ReadProperties(&again);
    EXPECT_TRUE(again.Storagelocation.isEmpty());
    EXPECT_TRUE(device.read(kPropertiesFile).startsWith("Storagelocation=\\\n"));
}

TEST(PropertyValue, FirstOccurrenceUpToTheLineFeed) {
    struct Case {
        const char* text;
        const char* prefix;
        const char* value;
    } cases[] = {
        {"A=1\nB=2\n", "B=", "2"},
        {"A=1\nB=2", "B=", "2"},          // no line feed at the end
        {"A=1\r\nB=2\r\n", "A=", "1\r"},  // carriage return kept
        {"A=x=y\n", "A=", "x=y"},
        {"A=first\nA=second\n", "A=", "first"},
        {"A=1\n", "B=", ""},
        {"a=1\n", "A=", ""},  // case-sensitive
        {"A=\n", "A=", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPropertyValue(QString::fromLatin1(c.text), QString::fromLatin1(c.prefix)),
                  QString::fromLatin1(c.value))
            << c.text;
    }
}

TEST(PropertiesPath, EveryExeIsReplacedAndTheFolderIsCutAtTheLastBackslash) {
    EXPECT_EQ(PropertiesFilePath(), QStringLiteral("\\Program Files\\Mervo\\Mervo.properties"));
    EXPECT_EQ(PropertiesFilePath(QStringLiteral("\\exec\\Mervo.exe")),
              QStringLiteral("\\propertiesc\\Mervo.properties"));
    EXPECT_EQ(PropertiesFilePath(QStringLiteral("\\Apps\\MERVO.EXE")),
              QStringLiteral("\\Apps\\MERVO.EXE"));
    EXPECT_EQ(ApplicationFolder(), QStringLiteral("\\Program Files\\Mervo"));
    EXPECT_EQ(ApplicationFolder(QStringLiteral("Mervo.exe")), QStringLiteral("\\"));
    EXPECT_EQ(StoragePrefix(QString()), QString());
    EXPECT_EQ(StoragePrefix(QStringLiteral("SD Card")), QStringLiteral("\\SD Card"));
}

TEST_F(PropertiesTest, NewFileDetectsAStorageCardHoldingTheData) {
    // A card appears in the device root as a link to a folder elsewhere.
    QTemporaryDir card;
    ASSERT_TRUE(QDir().mkpath(card.path() + QStringLiteral("/Linen_XML")));
    QFile xml(card.path() + QStringLiteral("/Linen_XML/Catalog.xml"));
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.close();
    ASSERT_TRUE(QFile::link(card.path(), device.root() + QStringLiteral("/Storage Card")));
    // A plain folder with data is not a card.
    device.write(QStringLiteral("\\Plain\\Linen_XML\\Catalog.xml"), "x");

    CProperties props;
    ReadProperties(&props);
    EXPECT_EQ(props.Storagelocation, QStringLiteral("Storage Card"));
    EXPECT_TRUE(device.read(kPropertiesFile).startsWith("Storagelocation=Storage Card\n"));
    CProperties again;
    ReadProperties(&again);
    EXPECT_EQ(again.Storagelocation, QStringLiteral("Storage Card"));

    // Data in main memory wins over the card.
    ASSERT_TRUE(device.fs().remove(kPropertiesFile));
    device.write(QStringLiteral("\\Linen_XML\\Config.xml"), "x");
    ReadProperties(&props);
    EXPECT_TRUE(props.Storagelocation.isEmpty());
}

TEST_F(PropertiesTest, DamagedFileIsReadAsFarAsItGoes) {
    QByteArray bytes("Language=Deutsch\nPDA=");
    bytes += QByteArray("\x00\xff\xfe\x01PDA7", 9);  // binary garbage, cut off mid-value
    device.write(kPropertiesFile, bytes);
    CProperties props;
    ReadProperties(&props);
    EXPECT_EQ(props.Language, QStringLiteral("Deutsch"));
    EXPECT_EQ(props.PDA, QString::fromLatin1(QByteArray("\x00\xff\xfe\x01PDA7", 9)));
    EXPECT_TRUE(props.ShowScreenKeyboard.IsOn());
    // The bytes survive the rewrite unchanged.
    EXPECT_TRUE(device.read(kPropertiesFile).contains(bytes.mid(17)));
}

TEST_F(PropertiesTest, UnwritableFolderFailsQuietlyAndKeepsTheValues) {
    // A file where the program folder should be: nothing can be created.
    ASSERT_TRUE(QDir(device.fs().hostPath(QStringLiteral("\\Program Files"))).removeRecursively());
    device.write(QStringLiteral("\\Program Files"), "not a folder");
    CProperties props;
    ReadProperties(&props);
    EXPECT_EQ(props.Language, QStringLiteral("English"));
    EXPECT_FALSE(WriteProperties(props));
    EXPECT_EQ(device.read(QStringLiteral("\\Program Files")), QByteArray("not a folder"));
}

TEST_F(PropertiesTest, TicketPrinterKeysFollowTheEighteenOnlyWhenSet) {
    device.write(kPropertiesFile, "EscPosPort=/dev/rfcomm0\nAllowPrint=Y\nTicketPrinter=EscPos\n");
    CProperties props;
    ReadProperties(&props);
    EXPECT_EQ(props.TicketPrinter, TicketPrinterKind::EscPos);
    EXPECT_EQ(props.EscPosPort, QStringLiteral("/dev/rfcomm0"));
    EXPECT_TRUE(props.PrinterName.isEmpty());
    EXPECT_EQ(props.EscPosDpi, 0);
    EXPECT_TRUE(device.read(kPropertiesFile)
                    .endsWith("AllowPrint=Y\nTicketPrinter=EscPos\nEscPosPort=/dev/rfcomm0\n"));

    props.TicketPrinter = TicketPrinterKind::Pdf;
    props.EscPosPort.clear();
    ASSERT_TRUE(WriteProperties(props));
    EXPECT_TRUE(device.read(kPropertiesFile).endsWith("Fixed=N\nAllowPrint=Y\n"));
}

// The program holds typed settings; a text it cannot hold as spelled reads
// as its neutral value and goes back into the file unchanged until the
// setting itself is changed.
TEST_F(PropertiesTest, TextsTheSettingsCannotSpellSurviveRewritesUntilChanged) {
    const QByteArray odd =
        "Storagelocation=\\\nLanguage=English\nShowNormStockLevel=y\nShowScreenKeyboard=Y\r\n"
        "PortNumber=8080x\nAutomaticExport=N\nConfirmOrders=later\nFixed=N\nBDE=yes\n"
        "DebugModeActive=n\nTicketPrinter= escpos\nEscPosDpi=lots\nUseHttps=true\n";
    device.write(kPropertiesFile, odd);
    CProperties props;
    ReadProperties(&props);
    EXPECT_EQ(device.read(kPropertiesFile), odd);

    // Only exactly "Y" is on and only exactly "N" is off.
    for (const Flag& flag : {props.ShowNormStockLevel, props.ShowScreenKeyboard, props.BDE,
                             props.DebugModeActive, props.UseHttps})
        EXPECT_EQ(flag.state, Flag::Unset);
    EXPECT_TRUE(props.AutomaticExport.IsOff());
    EXPECT_EQ(props.PortNumber, 8080);
    EXPECT_EQ(props.ConfirmOrders, OrderConfirmation::Unset);
    EXPECT_EQ(props.TicketPrinter, TicketPrinterKind::EscPos);  // any case, blanks around
    EXPECT_EQ(props.EscPosDpi, 0);

    ASSERT_TRUE(WriteWithMainMemoryMark(props));
    EXPECT_EQ(device.read(kPropertiesFile), odd);

    // What the settings screen changes is written in the file's spelling;
    // a port set to the number it already read as keeps its text.
    props.ShowNormStockLevel = Flag::Of(true);
    props.DebugModeActive = Flag::Of(false);
    props.ConfirmOrders = OrderConfirmation::Later;
    props.PortNumber = 8080;
    props.EscPosDpi = 300;
    props.TicketPrinter = TicketPrinterKind::Printer;
    ASSERT_TRUE(WriteWithMainMemoryMark(props));
    EXPECT_EQ(device.read(kPropertiesFile),
              QByteArray("Storagelocation=\\\nLanguage=English\nShowNormStockLevel=Y\n"
                         "ShowScreenKeyboard=Y\r\nPortNumber=8080x\nAutomaticExport=N\n"
                         "ConfirmOrders=N\nFixed=N\nBDE=yes\nDebugModeActive=N\n"
                         "TicketPrinter=Printer\nEscPosDpi=300\nUseHttps=true\n"));
}
