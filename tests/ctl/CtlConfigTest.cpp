// mervoctl config: settings from a terminal on the settings screen's rules;
// a refused value changes nothing, not even the file's bytes.
#include "ctl/CtlRun.h"
#include "support/TestDevice.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// The settings file's path in device notation. The test device maps it under its root, and the
// tests compare this file's raw bytes.
const QString kProps = QStringLiteral("\\Program Files\\Mervo\\Mervo.properties");

// Each test starts from kHandMade on disk, so a test can prove that a refused or read-only command
// leaves those exact bytes.
class CtlConfigTest : public DeviceTest {
protected:
    // A file as a person may leave it: a duplicate key, an unknown line, no
    // ConfirmOrders. Reading it as the app does would rewrite it.
    const QByteArray kHandMade =
        "Language=English\nPlantCode=NSL\nPDA=HH01\nHostIP=10.0.0.5\nPortNumber=8080\n"
        "PortNumber=9999\n# a note\nWarPath=webservice2\nDebugModeActive=N\n";

    void SetUp() override { device.write(kProps, kHandMade); }

    // mervoctl config with these arguments on the test device (or another root).
    int Run(QStringList arguments, const QString& input = QString(), QString root = QString()) {
        // The subcommand goes first and --device-root last, so tests pass only the config
        // arguments. An empty root means the test device; any other root is an empty directory
        // acting as a new device.
        arguments.prepend(QStringLiteral("config"));
        arguments << QStringLiteral("--device-root") << (root.isEmpty() ? device.root() : root);
        // The false means no terminal, so nothing can be asked interactively; RunCtl clears out
        // and err on every call.
        return RunCtl(arguments, input, false, &out, &err);
    }
    QByteArray File() const { return device.read(kProps); }

    QString out;
    QString err;
};

TEST_F(CtlConfigTest, ShowAndGetReadWithoutRewriting) {
    // The output is read back as KEY=VALUE lines. The 24 lines include settings that are missing
    // from the file, such as ConfirmOrders or an empty TicketPrinter.
    ASSERT_EQ(Run({QStringLiteral("show")}), CtlSuccess) << err.toStdString();
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 24);
    EXPECT_EQ(lines[0], QStringLiteral("Storagelocation=\\"));
    EXPECT_TRUE(lines.contains(QStringLiteral("PortNumber=8080")));  // the first one counts
    EXPECT_TRUE(lines.contains(QStringLiteral("ConfirmOrders=A")));
    EXPECT_TRUE(lines.contains(QStringLiteral("ShowNormStockLevel=Y")));
    EXPECT_TRUE(lines.contains(QStringLiteral("TicketPrinter=")));

    // Key names match regardless of case, so hostip finds HostIP.
    EXPECT_EQ(Run({QStringLiteral("get"), QStringLiteral("hostip")}), CtlSuccess);
    EXPECT_EQ(out, QStringLiteral("10.0.0.5\n"));
    // An unknown key is a failure while a missing key argument is a usage error; the two exit
    // statuses differ.
    EXPECT_EQ(Run({QStringLiteral("get"), QStringLiteral("Colour")}), CtlFailure);
    EXPECT_TRUE(err.contains(QStringLiteral("unknown setting \"Colour\"")));
    EXPECT_EQ(Run({QStringLiteral("get")}), CtlUsage);
    // Reading handled the duplicate key and the comment line without writing anything back.
    EXPECT_EQ(File(), kHandMade);
}

TEST_F(CtlConfigTest, SetStoresValuesAsTheSettingsScreenDoes) {
    // Writes a language file so that Spanish is an accepted Language value.
    device.write(QStringLiteral("\\Program Files\\Mervo\\Orvik_Spanish.txt"), "1=Inicio\n");
    ASSERT_EQ(Run({QStringLiteral("set"), QStringLiteral("PortNumber=08081"),
                   QStringLiteral("PDA=hh02"), QStringLiteral("WarPath= /laundry/ws"),
                   QStringLiteral("language=spanish"), QStringLiteral("AllowPrint=y")}),
              CtlSuccess)
        << err.toStdString();
    // Values are normalised before they are stored: 08081 becomes 8081 and hh02 becomes HH02, "
    // /laundry/ws" loses its space and leading slash, and spanish and y gain capitals. The whole
    // file is rewritten in a fixed key order, which drops the second PortNumber and the comment
    // and adds defaults such as ConfirmOrders=A.
    EXPECT_EQ(File(),
              "Storagelocation=\\\nLanguage=Spanish\nShowNormStockLevel=Y\nShowScreenKeyboard=Y\n"
              "PlantCode=NSL\nPDA=HH02\nHostIP=10.0.0.5\nPortNumber=8081\nAutomaticExport=N\n"
              "ConfirmOrders=A\nFixed=N\nWarPath=laundry/ws\nAllowPrint=Y\nDebugModeActive=N\n");
    // out lists the resulting settings, so the stored port can be checked there as well.
    EXPECT_TRUE(out.contains(QStringLiteral("PortNumber=8081\n")));

    // A shipped language is there once the app starts; an empty path is the standard one.
    EXPECT_EQ(
        Run({QStringLiteral("set"), QStringLiteral("Language=German"), QStringLiteral("WarPath=")}),
        CtlSuccess)
        << err.toStdString();
    EXPECT_TRUE(File().contains("Language=German\n"));
    // The previous call stored laundry/ws, so finding webservice2 here shows that the empty value
    // was replaced rather than left untouched.
    EXPECT_TRUE(File().contains("WarPath=webservice2\n"));
}

TEST_F(CtlConfigTest, AnyBadValueLeavesTheFileByteForByte) {
    // One refused assignment, together with a fragment its error line must contain.
    struct Case {
        const char* assignment;
        const char* message;
    };
    // Limits pinned by these cases: ports are digits only, from 1 to 65535. The 31-character
    // WarPath is one over the 30-character limit, and the storage card must exist. Control
    // characters are refused, as is a key given twice in different case. CaFile must be absolute,
    // readable and hold PEM text.
    const Case cases[] = {
        {"PortNumber=0", "PortNumber \"0\": a whole number from 1 to 65535"},
        {"PortNumber=65536", "a whole number from 1 to 65535"},
        {"PortNumber=80a", "a whole number from 1 to 65535"},
        {"Storagelocation=SD Card", "the device has no storage card"},
        {"Language=Klingon", "Language \"Klingon\": one of English"},
        {"WarPath=abcdefghijklmnopqrstuvwxyz01234", "at most 30 characters"},
        {"ShowNormStockLevel=maybe", "Y or N"},
        {"ConfirmOrders=X", "A (ask before the export)"},
        {"PlantCode=", "PlantCode \"\": cannot be empty"},
        {"HostIP=host\x01", "a character the settings file cannot keep"},
        {"Colour=blue", "unknown setting \"Colour\""},
        {"PortNumber", "\"PortNumber\" is not KEY=VALUE"},
        {"allowprint=N", "AllowPrint is set twice"},
        {"UseHttps=yes", "UseHttps \"yes\": Y or N"},
        {"CaFile=laundry-ca.pem", "an absolute path of a certificate file (PEM)"},
        {"CaFile=/nonexistent/laundry-ca.pem", "no readable file there"},
        {"CaFile=/etc/passwd", "the file holds no certificate (PEM)"},
    };
    // Each case follows AllowPrint=Y in the same call, so the good value must be dropped too when
    // the bad one fails; that earlier AllowPrint is also why allowprint=N reports the key set
    // twice.
    for (const Case& c : cases) {
        // SCOPED_TRACE labels any failure below with the assignment under test.
        SCOPED_TRACE(c.assignment);
        // A good value first: all or nothing.
        EXPECT_EQ(Run({QStringLiteral("set"), QStringLiteral("AllowPrint=Y"),
                       QString::fromLatin1(c.assignment)}),
                  CtlFailure);
        EXPECT_TRUE(err.contains(QString::fromLatin1(c.message))) << err.toStdString();
        EXPECT_TRUE(err.endsWith(QStringLiteral("nothing was changed\n"))) << err.toStdString();
        // The error is a single line, one reason followed by the nothing-was-changed note, while
        // out stays silent.
        EXPECT_EQ(err.count(u'\n'), 1);
        EXPECT_TRUE(out.isEmpty());
        // A byte comparison catches even a rewrite with the same values, since a rewrite would
        // drop the duplicate key and the comment.
        EXPECT_EQ(File(), kHandMade);
    }
}

// The secure connection's keys follow the printer's, only while they are set.
TEST_F(CtlConfigTest, SecureConnectionKeysAreWrittenOnlyWhenSet) {
    // A temporary file with BEGIN and END CERTIFICATE markers around a short body is enough for
    // the CaFile check to accept.
    QTemporaryDir dir;
    const QString ca = dir.filePath(QStringLiteral("laundry-ca.pem"));
    QFile file(ca);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n");
    file.close();

    // Keys and values are given in lower case: usehttps and pdf are stored as UseHttps and PDF.
    ASSERT_EQ(Run({QStringLiteral("set"), QStringLiteral("usehttps=y"),
                   QStringLiteral("CaFile=") + ca, QStringLiteral("TicketPrinter=pdf")}),
              CtlSuccess)
        << err.toStdString();
    // The three keys are appended after DebugModeActive, in the order TicketPrinter, UseHttps,
    // CaFile.
    EXPECT_TRUE(File().endsWith(("DebugModeActive=N\nTicketPrinter=PDF\nUseHttps=Y\nCaFile=" +
                                 ca.toUtf8() + "\n")))
        << File().toStdString();

    // Setting UseHttps to N and the other two to empty removes all three lines instead of writing
    // them blank.
    ASSERT_EQ(Run({QStringLiteral("set"), QStringLiteral("UseHttps=N"), QStringLiteral("CaFile="),
                   QStringLiteral("TicketPrinter=")}),
              CtlSuccess)
        << err.toStdString();
    EXPECT_TRUE(File().endsWith("DebugModeActive=N\n")) << File().toStdString();
}

TEST_F(CtlConfigTest, ApplySetsAFileOfSettingsAllOrNothing) {
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("fleet.conf"));
    const QString bad = dir.filePath(QStringLiteral("broken.conf"));
    for (const auto& [path, text] :
         {std::pair{good, QByteArray("# Harbour View\r\nHostIP=laundry.example\r\n\r\n"
                                     "PortNumber=8443\r\nScanCustomerID=Y\r\n")},
          std::pair{bad, QByteArray("HostIP=laundry.example\nPortNumber=70000\n")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    EXPECT_EQ(Run({QStringLiteral("apply"), bad}), CtlFailure);
    EXPECT_TRUE(err.contains(bad + QStringLiteral(" line 2: PortNumber \"70000\"")))
        << err.toStdString();
    EXPECT_EQ(File(), kHandMade);

    ASSERT_EQ(Run({QStringLiteral("apply"), good}), CtlSuccess) << err.toStdString();
    EXPECT_TRUE(File().contains("HostIP=laundry.example\nPortNumber=8443\n"));
    EXPECT_TRUE(File().contains("ScanCustomerID=Y\n"));

    // A path of - reads the settings from the input text, here a single line.
    EXPECT_EQ(Run({QStringLiteral("apply"), QStringLiteral("-")}, QStringLiteral("PDA=HH09\n")),
              CtlSuccess);
    EXPECT_TRUE(File().contains("PDA=HH09\n"));
    // A file that does not exist fails the command.
    EXPECT_EQ(Run({QStringLiteral("apply"), dir.filePath(QStringLiteral("missing.conf"))}),
              CtlFailure);
}

TEST_F(CtlConfigTest, NewStorageLocationTakesTheDataAlong) {
    QTemporaryDir card;
    // Linking a temporary directory as SD Card under the root gives the device the storage card
    // that the refused case lacked.
    ASSERT_TRUE(QFile::link(card.path(), device.root() + QStringLiteral("/SD Card")));
    device.write(QStringLiteral("\\Linen_XML\\Catalog.xml"), "<Catalog/>");
    device.write(QStringLiteral("\\Linen_XML\\Backup_XML\\Catalog.xml"), "<Catalog/>");

    // sd card is normalised to SD Card, and the Linen_XML tree, backups included, moves to the
    // card and leaves its old place.
    ASSERT_EQ(Run({QStringLiteral("set"), QStringLiteral("Storagelocation=sd card")}), CtlSuccess)
        << err.toStdString();
    EXPECT_TRUE(File().startsWith("Storagelocation=SD Card\n"));
    EXPECT_TRUE(device.exists(QStringLiteral("SD Card\\Linen_XML\\Catalog.xml")));
    EXPECT_TRUE(device.exists(QStringLiteral("SD Card\\Linen_XML\\Backup_XML\\Catalog.xml")));
    EXPECT_FALSE(device.exists(QStringLiteral("\\Linen_XML\\Catalog.xml")));

    // Moving back to the root brings the data back with it.
    ASSERT_EQ(Run({QStringLiteral("set"), QStringLiteral("Storagelocation=\\")}), CtlSuccess);
    EXPECT_TRUE(device.exists(QStringLiteral("\\Linen_XML\\Catalog.xml")));
    EXPECT_TRUE(File().startsWith("Storagelocation=\\\n"));
}

TEST_F(CtlConfigTest, ANewDeviceGetsItsFileOnlyWhenTheValuesAreGood) {
    QTemporaryDir fresh;
    const QString file = fresh.path() + QStringLiteral("/Program Files/Mervo/Mervo.properties");
    // A fresh root has no settings file, and a refused value must not create one.
    EXPECT_EQ(Run({QStringLiteral("set"), QStringLiteral("PortNumber=none")}, {}, fresh.path()),
              CtlFailure);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(Run({QStringLiteral("set"), QStringLiteral("PortNumber=8080")}, {}, fresh.path()),
              CtlSuccess)
        << err.toStdString();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The created file holds the defaults plus the one value given, PortNumber, in the fixed key
    // order.
    EXPECT_EQ(written.readAll(),
              "Storagelocation=\\\nLanguage=English\nShowNormStockLevel=Y\nShowScreenKeyboard=Y\n"
              "PortNumber=8080\nAutomaticExport=N\nConfirmOrders=A\nFixed=N\nBDE=N\n"
              "ScanCustomerID=N\nAllowProdChangeSeq=N\nScanDepartmentID=N\nAllowPrint=N\n"
              "DebugModeActive=N\n");
}

}  // namespace
