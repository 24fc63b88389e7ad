/*
 * Exercises the ticket command of mervoctl on one allocated CP. It covers writing a PDF, writing
 * an ESC/POS raster stream, falling back to the settings when neither is chosen, sending a job
 * through a fake print system, and refusing bad arguments. SetUp puts minimal settings and the
 * allocation fixtures onto the test device, and Run passes the arguments with the device root and
 * collects the out and err text. Cupboard builds the arguments for CP 12-5, and each test then
 * reads the produced files or the fake print system's record.
 */
#include "allocation/EscPos.h"
#include "ctl/MervoCtl.h"
#include "support/FakePrintSystem.h"
#include "support/TestDevice.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// mervoctl ticket in-process on a device holding customer 1045's route R7
// with the Cupboard (12-5) allocated.
class CtlTicketTest : public DeviceTest {
protected:
    void SetUp() override {
        device.write(QStringLiteral("\\Program Files\\Mervo\\Mervo.properties"),
                     "Language=English\nDebugModeActive=Y\n");
        // Each file in the allocation fixture folder is copied into Linen_XML unchanged, so the
        // command sees a device holding allocation data.
        const QDir fixtures(QStringLiteral(MERVO_FIXTURES_DIR "/allocation"));
        for (const QString& name : fixtures.entryList(QDir::Files))
            device.write(QStringLiteral("\\Linen_XML\\") + name,
                         Fixture(QStringLiteral("allocation/") + name));
    }
    int Run(QStringList arguments) {
        out.clear();
        err.clear();
        QString in;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        QTextStream inStream(&in);
        // With no input and no terminal, the ticket command has nothing to read.
        CtlIo io{outStream, errStream, inStream, false, false};
        arguments << QStringLiteral("--device-root") << device.root();
        return RunMervoCtl(arguments, io);
    }
    // The CP number 5 sits at index 10, which the argument test replaces in order to ask for an
    // unknown CP.
    QStringList Cupboard() {
        return {QStringLiteral("ticket"), QStringLiteral("--customer"), QStringLiteral("1045"),
                QStringLiteral("--day"),  QStringLiteral("3"),          QStringLiteral("--route"),
                QStringLiteral("R7"),     QStringLiteral("--dept"),     QStringLiteral("12"),
                QStringLiteral("--cp"),   QStringLiteral("5")};
    }
    QString out;
    QString err;
    QTemporaryDir dir;
};

TEST_F(CtlTicketTest, WritesThePdfOrTheEscPosStreamOfOneCP) {
    const QString pdf = dir.filePath(QStringLiteral("t.pdf"));
    ASSERT_EQ(Run(Cupboard() << QStringLiteral("--pdf") << pdf), CtlSuccess) << err.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Every PDF file starts with %PDF, so this checks the format without parsing it.
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    EXPECT_TRUE(out.contains(QStringLiteral("12-5"))) << out.toStdString();

    const QString raw = dir.filePath(QStringLiteral("t.bin"));
    ASSERT_EQ(Run(Cupboard() << QStringLiteral("--escpos") << raw), CtlSuccess);
    QFile stream(raw);
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    MonoBitmap image;
    QString error;
    // Decoding the raw stream back into a bitmap shows that it is a well-formed raster sequence.
    EXPECT_TRUE(DecodeEscPosRaster(stream.readAll(), &image, &error)) << error.toStdString();
    EXPECT_EQ(image.width, 576);

    // Without a choice the settings decide: the PDF in the Tickets folder.
    ASSERT_EQ(Run(Cupboard()), CtlSuccess);
    // With neither --pdf nor --escpos and no TicketPrinter set, exactly one PDF lands in the
    // Tickets folder.
    EXPECT_EQ(device.fs().find(QStringLiteral("\\Linen_XML\\Tickets\\*.pdf")).size(), 1);
}

TEST_F(CtlTicketTest, JobTheQueueRefusesFailsTheCommand) {
    // Rewrites the settings to print on the printer that the fake system offers under the same
    // name.
    device.write(QStringLiteral("\\Program Files\\Mervo\\Mervo.properties"),
                 "Language=English\nDebugModeActive=Y\nTicketPrinter=Printer\n"
                 "PrinterName=alloc_off\n");
    FakePrintSystem system(QStringLiteral("alloc_off"));
    system.Install();
    // While refusal is set, the fake system rejects jobs with this text; the command's error must
    // report the refusal once, along with the reason code.
    system.refusal = QStringLiteral("Printer not accepting jobs. (server-error-not-accepting-jobs)");
    EXPECT_EQ(Run(Cupboard()), CtlFailure);
    EXPECT_FALSE(out.contains(QStringLiteral("printed"))) << out.toStdString();
    EXPECT_EQ(err.count(QStringLiteral("The allocation ticket was not printed.")), 1)
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("server-error-not-accepting-jobs")));

    system.refusal.clear();
    EXPECT_EQ(Run(Cupboard()), CtlSuccess) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Allocation ticket 12-5 printed to alloc_off.")))
        << out.toStdString();
    // After two runs only one job is recorded, so the refused one was never counted as submitted.
    EXPECT_EQ(system.submitted.size(), 1);
}

TEST_F(CtlTicketTest, UnknownCPAndBadArgumentsPrintNothing) {
    QStringList args = Cupboard();
    // Department 12 has no CP 9, and the error names it as 12-9.
    args[10] = QStringLiteral("9");
    EXPECT_EQ(Run(args), CtlFailure);
    EXPECT_TRUE(err.contains(QStringLiteral("12-9"))) << err.toStdString();
    EXPECT_EQ(Run({QStringLiteral("ticket"), QStringLiteral("--customer"), QStringLiteral("1045")}),
              CtlUsage);
    // Giving --pdf and --escpos together is a usage error.
    EXPECT_EQ(Run(Cupboard() << QStringLiteral("--pdf") << QStringLiteral("a.pdf")
                             << QStringLiteral("--escpos") << QStringLiteral("b.bin")),
              CtlUsage);
    // None of these failures created the Tickets folder.
    EXPECT_FALSE(device.exists(QStringLiteral("\\Linen_XML\\Tickets")));
}

}  // namespace
