/*
 * Shared base for whole-exchange tests. SetUp points the settings at the local TestSoapServer and
 * creates the device's working, backup and log folders. State() then builds the ExchangeState that
 * the exchange functions take. ServeDownload sets up the server for an import. Snapshot, Messages,
 * Statuses and Log read back what the device kept and showed. The state holds raw pointers to this
 * fixture's members, so it is only valid while the fixture lives, and it sees later changes to
 * props, data or catalog.
 */
#pragma once

#include "config/CLanguageTable.h"
#include "config/Log.h"
#include "config/Properties.h"
#include "server/HttpTransport.h"
#include "server/ServerExchange.h"
#include "store/CCatalog.h"
#include "store/CCustomerData.h"
#include "support/TestDevice.h"
#include "support/TestSoapServer.h"

#include <QDir>
#include <QMap>

#include <ostream>

// Readable failures: texts and file contents as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
// Byte contents are cut to their first 200 bytes, with "..." added when longer, so whole files
// stay readable in failure output.
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"' << bytes.left(200).toStdString() << (bytes.size() > 200 ? "...\"" : "\"");
}

// A device and a laundry server on 127.0.0.1 for whole exchanges: the
// settings point at the server, texts are the built-in English ones.
class ExchangeTest : public DeviceTest {
protected:
    // Confirmation is Ask, so an export shows the Now/Later question unless a test changes the
    // setting. The folder paths use the device's backslash form.
    void SetUp() override {
        SetLogSwitch({});
        props.HostIP = server.host();
        props.PortNumber = server.port();
        props.WarPath = QStringLiteral("webservice2");
        props.PlantCode = QStringLiteral("PLANT1");
        props.PDA = QStringLiteral("PDA7");
        props.ConfirmOrders = OrderConfirmation::Ask;
        props.BDE = Flag::Of(false);
        for (const char* folder : {"\\Linen_XML", "\\Linen_XML\\Backup_XML", "\\Linen_XML\\Log"})
            device.fs().makeDir(QString::fromLatin1(folder));
    }

    ExchangeState State() {
        ExchangeState state;
        state.props = &props;
        state.language = &language;
        state.custData = &data;
        state.catalog = &catalog;
        state.reloadRequest = &reload;
        // Every transport the exchange creates reports received byte counts to the server through
        // clientReceived.
        state.configureTransport = [this](CHttpTransport& transport) {
            transport.SetProgressHandler([this](long long bytes) { server.clientReceived(bytes); });
        };
        return state;
    }

    // The download answer of the exchange fixtures, served for the next import.
    void ServeDownload(
        const QByteArray& answer = Fixture(QStringLiteral("exchange/download.xml"))) {
        // The probe and handshake are answered first, then mervoTransferFixedInfo5 gets the
        // download answer. By default this is the exchange/download.xml fixture.
        server.answerProbeAndHandshake();
        server.setAnswer(QStringLiteral("mervoTransferFixedInfo5"), answer);
    }

    // Every file under the device's data root, path -> bytes.
    QMap<QString, QByteArray> Snapshot() const {
        // Only files directly in Linen_XML and Backup_XML are read, not the log folder. Keys look
        // like "/Catalog.xml" and "/Backup_XML/ErrUpload.xml".
        QMap<QString, QByteArray> files;
        const QString base = device.root() + QStringLiteral("/Linen_XML");
        for (const QString& dir : {QString(), QStringLiteral("/Backup_XML")}) {
            const QDir folder(base + dir);
            for (const QString& name : folder.entryList(QDir::Files)) {
                QFile f(folder.filePath(name));
                f.open(QIODevice::ReadOnly);
                files.insert(dir + QLatin1Char('/') + name, f.readAll());
            }
        }
        return files;
    }

    // Texts of the message boxes shown, "caption|text".
    QStringList Messages() {
        QStringList out;
        for (const auto& shown : device.prompts().of(QStringLiteral("message")))
            out << shown.caption + QLatin1Char('|') + shown.text;
        return out;
    }
    QStringList Statuses() {
        // Unlike Messages, only the text is kept and the caption is dropped.
        QStringList out;
        for (const auto& shown : device.prompts().of(QStringLiteral("status"))) out << shown.text;
        return out;
    }
    QString Log() const {
        // The log is read as Latin-1 from the device's log path.
        return QString::fromLatin1(device.read(QStringLiteral("\\Linen_XML\\Log\\Mervo.log")));
    }

    TestSoapServer server;
    CProperties props;
    CLanguageTable language;
    CCustomerData data;
    CCatalog catalog;
    // Target of state.reloadRequest; ExportTest resets it after its import.
    bool reload = false;
};

// The head every request starts with.
inline QString RequestHead() {
    // Upload tests compare whole request bodies, so this head must match every request's start
    // character for character.
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?><soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "soap:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" "
        "xmlns:soap-enc=\"http://schemas.xmlsoap.org/soap/encoding/\">");
}
