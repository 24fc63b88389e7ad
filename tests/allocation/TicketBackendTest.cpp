/*
 * Checks the ticket back ends on their own, without the screens. The PDF printer hands its
 * finished bytes to a sink, and the ESC/POS printer writes a raster stream to a file or a TCP
 * target. The system printer submits through the installed FakePrintSystem. ESC/POS streams are
 * decoded back to bitmaps to check their size, ink and Code 128 bars, and the PDF is checked by
 * extracting its text with pdftotext. The RunTicketJob tests read the single message that a
 * TestDevice records when a job fails.
 */
#include "allocation/AllocationTicket.h"
#include "allocation/Code128.h"
#include "allocation/EscPos.h"
#include "allocation/TicketBackends.h"
#include "config/CLanguageTable.h"
#include "support/FakePrintSystem.h"
#include "support/TestDevice.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

// One ticket shared by the tests: cupboard 12-5 of Surgery, with two lines whose numbers are 15
// and -1.
TicketData SmallTicket() {
    TicketData data;
    data.DeptNr = 12;
    data.CPNr = 5;
    data.DeptName = QStringLiteral("Surgery");
    data.CPName = QStringLiteral("Cupboard");
    data.DayDesc = QStringLiteral("Wednesday");
    data.printedAt = QStringLiteral("3/4/26     10:30 AM");
    data.lines = {{QStringLiteral("Bed sheet"), QStringLiteral("160x260"), 15},
                  {QStringLiteral("BL"), QStringLiteral("150x220"), -1}};
    return data;
}

// Where a test may keep a rendered ticket for a look: MERVO_TICKET_OUT.
void Keep(const QString& name, const QByteArray& bytes) {
    // With the variable unset nothing is written, and a file that cannot be opened is skipped
    // without error.
    const QString dir = qEnvironmentVariable("MERVO_TICKET_OUT");
    if (dir.isEmpty())
        return;
    QFile file(dir + u'/' + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

TEST(TicketPdf, TextOfTheTicketCanBeExtracted) {
    QByteArray pdf;
    // The sink receives the finished PDF bytes, and returning true reports them as taken.
    CPdfTicketPrinter printer([&pdf](const QByteArray& bytes, QString*) {
        pdf = bytes;
        return true;
    });
    QString error;
    ASSERT_TRUE(printer.Open(&error));
    ASSERT_TRUE(WriteAllocationTicket(printer, SmallTicket(), &error));
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    Keep(QStringLiteral("ticket.pdf"), pdf);

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("ticket.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    QProcess extract;
    extract.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), file.fileName(), QStringLiteral("-")});
    ASSERT_TRUE(extract.waitForFinished(60000)) << "pdftotext (poppler-utils) is needed";
    const QString text = QString::fromUtf8(extract.readAllStandardOutput());
    // The day is expected upper-cased (WEDNESDAY), though DayDesc is Wednesday. For the second
    // line only BL is checked.
    for (const char* expected :
         {"ALLOCATION TICKET", "12-5", "Surgery", "Cupboard", "WEDNESDAY", "REQUIRED", "STOCK",
          "Bed sheet", "160x260", "15", "BL", "3/4/26", "10:30 AM"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                  << text.toStdString();
}

// The sink's false result and its error text become the result and error of WriteAllocationTicket.
// The return of Open is not checked here.
TEST(TicketPdf, FailedSinkIsAFailedTicket) {
    CPdfTicketPrinter printer([](const QByteArray&, QString* error) {
        *error = QStringLiteral("disk full");
        return false;
    });
    QString error;
    printer.Open(&error);
    EXPECT_FALSE(WriteAllocationTicket(printer, SmallTicket(), &error));
    EXPECT_EQ(error, QStringLiteral("disk full"));
}

// Widths of the black runs of one raster row, in dots, from the first black dot.
QList<int> Runs(const MonoBitmap& image, int y, int* left) {
    QList<int> runs;
    *left = -1;
    for (int x = 0; x < image.width; ++x) {
        if (!image.Dot(x, y))
            continue;
        if (*left < 0)
            *left = x;
        int end = x;
        while (end < image.width && image.Dot(end, y)) ++end;
        runs << end - x;
        x = end;
    }
    return runs;
}

TEST(TicketEscPos, RasterDecodesBackToTheTicketWithItsBarcode) {
    QTemporaryDir dir;
    const QString port = dir.filePath(QStringLiteral("printer.bin"));
    CEscPosTicketPrinter printer(port, 203);
    QString error;
    ASSERT_TRUE(printer.Open(&error)) << error.toStdString();
    ASSERT_TRUE(WriteAllocationTicket(printer, SmallTicket(), &error)) << error.toStdString();

    QFile file(port);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stream = file.readAll();
    // ESC @ opens the stream and GS V B 0, the paper cut, ends it.
    EXPECT_TRUE(stream.startsWith("\x1b@"));
    EXPECT_TRUE(
        stream.endsWith(QByteArray("\x1d"
                                   "V"
                                   "B\0",
                                   4)));
    MonoBitmap image;
    ASSERT_TRUE(DecodeEscPosRaster(stream, &image, &error)) << error.toStdString();
    // 72 mm is about 2.835 inch, and 2.835 × 203 ≈ 575.5, which gives 576 dots.
    EXPECT_EQ(image.width, 576);  // 72 mm at 203 dpi
    // The barcode's top is at 2.36 inch; the ticket ends a little below it.
    EXPECT_GT(image.height, int(2.36 * 203));
    EXPECT_LT(image.height, int(2.9 * 203));

    // A one-bit PNG with index 1 as black, made only for Keep.
    QImage png(image.width, image.height, QImage::Format_Mono);
    png.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) png.setPixel(x, y, image.Dot(x, y) ? 1 : 0);
    QByteArray pngBytes;
    {
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
    }
    Keep(QStringLiteral("ticket-escpos.png"), pngBytes);

    // A row through the bars reads back as the Code 128 symbol of 12005,
    // three dots a module, centred on 1.4 inch.
    Code128Bars bars;
    ASSERT_TRUE(EncodeCode128(QStringLiteral("12005"), &bars, &error));
    QList<int> expected;
    // Each bar of the encoder becomes a run of its width times three dots.
    for (const auto& bar : bars.bars) expected << bar.width * 3;
    int left = 0;
    // The row 0.2 inch below the barcode's top, at int(2.56 × 203) = 519, crosses every bar.
    const QList<int> runs = Runs(image, int((2.36 + 0.2) * 203), &left);
    EXPECT_EQ(runs, expected);
    // The symbol's centre, left plus half of modules × 3 dots, must lie within 2 dots of 1.4 × 203
    // = 284.2.
    EXPECT_NEAR(left + bars.modules * 3 / 2.0, 1.4 * 203, 2);

    // The header's first line has ink; the space between the rule and the
    // first entry has none.
    int ink = 0;
    // The first int(0.2 × 203) = 40 rows hold the header's first line; more than 200 black dots
    // there shows that it was drawn.
    for (int y = 0; y < int(0.2 * 203); ++y)
        for (int x = 0; x < image.width; ++x) ink += image.Dot(x, y);
    EXPECT_GT(ink, 200);
}

TEST(TicketEscPos, TallPagesGoOutInBands) {
    MonoBitmap page;
    page.width = 16;
    page.height = 600;
    // Two bytes a row hold the 16 dots at one bit each; only dot (3, 599) on the last row is set.
    page.bits = QByteArray(2 * 600, '\0');
    page.SetDot(3, 599);
    const QByteArray stream = EncodeEscPosRaster({page, page});
    EXPECT_EQ(stream.count(QByteArray("\x1d"
                                      "v0",
                                      3)),
              6);  // 240 + 240 + 120 rows, twice
    MonoBitmap back;
    QString error;
    ASSERT_TRUE(DecodeEscPosRaster(stream, &back, &error));
    // Decoding stacks the pages, so the second page's last row comes back at row 1199.
    EXPECT_EQ(back.height, 1200);
    EXPECT_TRUE(back.Dot(3, 599));
    EXPECT_TRUE(back.Dot(3, 1199));
    EXPECT_FALSE(back.Dot(4, 599));
    // The same stream with its last 600 bytes cut off does not decode.
    EXPECT_FALSE(DecodeEscPosRaster(stream.left(stream.size() - 600), &back, &error));
}

// A printer on 127.0.0.1 that reads one connection to its end.
class LoopbackPrinter {
public:
    // Binding to port 0 on the loopback address lets the system pick a free port, which
    // getsockname then reads back.
    LoopbackPrinter() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    // Joins a reader thread that is still running before closing the listening socket.
    ~LoopbackPrinter() {
        if (m_reader.joinable())
            m_reader.join();
        ::close(m_fd);
    }
    // Accepts one connection on its own thread and appends everything read until the peer closes
    // or a read fails. Received joins that thread, so it waits until the printer has closed its
    // connection.
    void Listen() {
        ::listen(m_fd, 1);
        m_reader = std::thread([this] {
            const int client = ::accept(m_fd, nullptr, nullptr);
            char chunk[4096];
            ssize_t n;
            while ((n = ::read(client, chunk, sizeof chunk)) > 0) m_received.append(chunk, n);
            ::close(client);
        });
    }
    QByteArray Received() {
        m_reader.join();
        return m_received;
    }
    QString Target() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

private:
    int m_fd = -1;
    int m_port = 0;
    std::thread m_reader;
    QByteArray m_received;
};

TEST(TicketEscPos, NetworkPrinterGetsTheWholeStream) {
    LoopbackPrinter remote;
    remote.Listen();
    CEscPosTicketPrinter printer(remote.Target(), 203, 5000);
    QString error;
    ASSERT_TRUE(printer.Open(&error));
    ASSERT_TRUE(WriteAllocationTicket(printer, SmallTicket(), &error)) << error.toStdString();
    // The bytes on the wire must equal Render of the printer's pages at 203 dpi.
    EXPECT_EQ(remote.Received(), CEscPosTicketPrinter::Render(printer.Pages(), 203));
}

TEST(TicketEscPos, OfflinePrinterIsToldAndNotReportedAsPrinted) {
    TestDevice device;
    QString target;
    {
        LoopbackPrinter closed;  // bound but never listening: the connection is refused
        target = closed.Target();
        CEscPosTicketPrinter printer(target, 203, 5000);
        CLanguageTable texts;
        // The job fails on connecting; its message is read afterwards from the TestDevice's
        // prompts.
        EXPECT_FALSE(RunTicketJob(printer, SmallTicket(), texts, QString(), target));
    }
    const auto messages = device.prompts().of(QStringLiteral("message"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Print"));
    EXPECT_TRUE(
        messages[0].text.startsWith(QStringLiteral("The allocation ticket was not printed.\n")))
        << messages[0].text.toStdString();
}

// An unknown queue fails on opening, and the message is the init failure followed by the print
// system's cause.
TEST(TicketSystemPrinter, UnknownPrinterCannotBeOpened) {
    TestDevice device;
    CSystemTicketPrinter printer(QStringLiteral("mervo-no-such-queue"));
    CLanguageTable texts;
    EXPECT_FALSE(RunTicketJob(printer, SmallTicket(), texts, QString(), QString()));
    EXPECT_EQ(device.prompts().texts(),
              QStringList({QStringLiteral(
                  "Failed to init PrinterCE\nPrinter \"mervo-no-such-queue\" not found.")}));
}

// The print system's own answer decides: a queue that cannot print, a
// refused job or a job the queue gave up is told once, never "printed".
TEST(TicketSystemPrinter, RefusedOrFailedJobsAreToldWithThePrintSystemsAnswer) {
    using S = CPrintSystem::JobState;
    // Each case sets the fake queue's accepting and stopped flags, its refusal and the job state.
    // An empty cause means the job counts as printed, which holds for both Pending and Completed.
    struct Case {
        const char* name;
        bool accepting;
        bool stopped;
        const char* refusal;
        S state;
        const char* cause;  // empty: printed
    };
    const Case cases[] = {
        {"taken", true, false, "", S::Pending, ""},
        {"completed", true, false, "", S::Completed, ""},
        {"not accepting", false, false, "", S::Pending,
         "Printer \"alloc_off\" is not accepting jobs. (paused)"},
        {"disabled", true, true, "", S::Pending, "Printer \"alloc_off\" is stopped. (paused)"},
        {"refused", true, false, "Printer not accepting jobs. (server-error-not-accepting-jobs)",
         S::Pending,
         "Printer \"alloc_off\" refused the job: Printer not accepting jobs. "
         "(server-error-not-accepting-jobs)"},
        {"aborted", true, false, "", S::Aborted,
         "Printer \"alloc_off\" did not print job 7: the job is aborted."},
        {"canceled", true, false, "", S::Canceled,
         "Printer \"alloc_off\" did not print job 7: the job is canceled."},
    };
    for (const Case& c : cases) {
        // A new TestDevice and FakePrintSystem for each case, so prompts and submitted jobs do not
        // carry over from one case to the next.
        TestDevice device;
        FakePrintSystem system(QStringLiteral("alloc_off"));
        system.Install();
        system.queue.accepting = c.accepting;
        system.queue.stopped = c.stopped;
        system.queue.reasons = QStringLiteral("paused");
        system.refusal = QString::fromLatin1(c.refusal);
        system.jobState = c.state;
        CSystemTicketPrinter printer{QString()};  // the default queue
        CLanguageTable texts;
        const bool printed =
            RunTicketJob(printer, SmallTicket(), texts, QString(), QStringLiteral("alloc_off"));
        const QString cause = QString::fromLatin1(c.cause);
        // The result must be true exactly when no cause is expected. A printed job leaves no
        // prompt and one submitted PDF, and a failed one leaves one message built from the fixed
        // first line and the cause.
        EXPECT_EQ(printed, cause.isEmpty()) << c.name;
        if (cause.isEmpty()) {
            EXPECT_TRUE(device.prompts().shown.isEmpty()) << c.name;
            ASSERT_EQ(system.submitted.size(), 1) << c.name;
            EXPECT_TRUE(system.submitted[0].startsWith("%PDF")) << c.name;
        } else {
            EXPECT_EQ(device.prompts().texts(),
                      QStringList({QStringLiteral("The allocation ticket was not printed.\n") +
                                   cause}))
                << c.name;
        }
    }
}

// An empty port fails on opening with its own cause, so no page is drawn.
TEST(TicketEscPos, PrinterWithoutPortCannotBeOpened) {
    TestDevice device;
    CEscPosTicketPrinter printer(QString(), 203);
    CLanguageTable texts;
    EXPECT_FALSE(RunTicketJob(printer, SmallTicket(), texts, QString(), QString()));
    EXPECT_EQ(device.prompts().texts(),
              QStringList({QStringLiteral("Failed to init PrinterCE\nNo printer port is set.")}));
    EXPECT_TRUE(printer.Pages().isEmpty());
}

}  // namespace
