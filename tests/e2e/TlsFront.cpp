/*
 * Puts nginx with TLS in front of a test backend, using the packaged sample site. ToolsFound
 * locates nginx and openssl; Start then makes two throwaway authorities and a localhost server
 * certificate in a temporary folder, rewrites the sample site's listen, certificate and proxy
 * lines, and starts nginx as a daemon. Certificates, logs, pid and temp files all live in that
 * folder, into which Path resolves names. m_port is nonzero only after a successful start, and the
 * destructor uses it to decide whether to send nginx its stop signal.
 */
#include "TlsFront.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Debian keeps nginx in /usr/sbin, which a user's PATH may lack.
QString FindTool(const QString& name) {
    // PATH is searched first, then the sbin folders; an empty result means the tool was not found.
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"),
                                                      QStringLiteral("/sbin")});
    return found;
}

// A port of 127.0.0.1 that nothing listens on right now.
int FreePort() {
    // Binding to port 0 makes the kernel pick a free port, which getsockname reads back; the
    // socket is closed so nginx can bind that port. Returns 0 if the bind or the lookup fails.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

std::string Read(const QString& path) {
    QFile file(path);
    // An unreadable file gives an empty string, so Log and Served still work when nginx never
    // wrote its logs.
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

bool Write(const QString& path, const QByteArray& text) {
    QFile file(path);
    // A short write fails as well as a failed open.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

}  // namespace

TlsFront::TlsFront() = default;

TlsFront::~TlsFront() {
    // Zero means Start did not finish, so there is no nginx to stop.
    if (m_port == 0)
        return;
    // nginx runs as a daemon of its own; "stop" is its fast shutdown.
    QProcess stop;
    // The same prefix, configuration and error log as at start let nginx find the pid file named
    // in its configuration.
    stop.start(m_nginx, {QStringLiteral("-p"), m_dir.path(), QStringLiteral("-c"),
                         Path(QStringLiteral("nginx.conf")), QStringLiteral("-e"),
                         Path(QStringLiteral("error.log")), QStringLiteral("-s"),
                         QStringLiteral("stop")});
    stop.waitForFinished(10000);
}

bool TlsFront::ToolsFound(std::string* why) {
    m_nginx = FindTool(QStringLiteral("nginx"));
    m_openssl = FindTool(QStringLiteral("openssl"));
    // Both paths stay on the object for Start, Openssl and the destructor.
    if (m_nginx.isEmpty() || m_openssl.isEmpty()) {
        *why = std::string(m_nginx.isEmpty() ? "nginx" : "openssl") +
               " is not installed (scripts/install-deps.sh installs it)";
        return false;
    }
    return true;
}

bool TlsFront::Openssl(const QStringList& arguments, std::string* why) {
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // Working in the temporary folder lets the arguments name ca.key, server.csr and the rest by
    // plain file name.
    openssl.setWorkingDirectory(m_dir.path());
    openssl.start(m_openssl, arguments);
    // A timeout, a crash or a nonzero exit all fail, with the command and openssl's merged output
    // in why.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        *why = "openssl " + arguments.join(u' ').toStdString() + ": " +
               openssl.readAll().toStdString();
        return false;
    }
    return true;
}

std::string TlsFront::CaFile() const {
    return Path(QStringLiteral("ca.pem")).toStdString();
}

std::string TlsFront::OtherCaFile() const {
    return Path(QStringLiteral("other-ca.pem")).toStdString();
}

bool TlsFront::Served() const {
    // Only traffic through the front reaches nginx's access log, so a POST under /webservice2/
    // there proves the exchange used it.
    return Read(Path(QStringLiteral("access.log"))).find("POST /webservice2/") !=
           std::string::npos;
}

std::string TlsFront::Log() const {
    return Read(Path(QStringLiteral("access.log"))) + Read(Path(QStringLiteral("error.log")));
}

bool TlsFront::Start(int backendPort, std::string* why) {
    if (!m_dir.isValid()) {
        *why = "no temporary folder";
        return false;
    }
    // Two authorities (P-256 keys: quick to make); the first issues the
    // server's certificate for "localhost" alone.
    const QStringList key = {QStringLiteral("-newkey"), QStringLiteral("ec"),
                             QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"),
                             QStringLiteral("-nodes")};
    for (const QString& ca : {QStringLiteral("ca"), QStringLiteral("other-ca")}) {
        // Each pass makes a self-signed authority certificate and key named after ca, valid for 30
        // days, with the CA and key-signing extensions.
        if (!Openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + key +
                         QStringList{QStringLiteral("-keyout"), ca + QStringLiteral(".key"),
                                     QStringLiteral("-out"), ca + QStringLiteral(".pem"),
                                     QStringLiteral("-days"), QStringLiteral("30"),
                                     QStringLiteral("-subj"),
                                     QStringLiteral("/CN=Mervo test laundry authority ") + ca,
                                     QStringLiteral("-addext"),
                                     QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                     QStringLiteral("-addext"),
                                     QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                     why))
            return false;
    }
    if (!Write(Path(QStringLiteral("server.ext")),
               "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
               "extendedKeyUsage=serverAuth\nsubjectAltName=DNS:localhost\n") ||
        !Openssl(QStringList{QStringLiteral("req")} + key +
                     QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                                 QStringLiteral("-out"), QStringLiteral("server.csr"),
                                 QStringLiteral("-subj"), QStringLiteral("/CN=localhost")},
                 why) ||
        !Openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                  QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                  QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                  QStringLiteral("-CAcreateserial"), QStringLiteral("-days"),
                  QStringLiteral("30"), QStringLiteral("-extfile"), QStringLiteral("server.ext"),
                  QStringLiteral("-out"), QStringLiteral("server.pem")},
                 why))
        return false;

    // The packaged sample site, pointed at the test's certificate, port and server.
    QFile sampleFile(QStringLiteral(MERVO_SOURCE_DIR "/packaging/server/nginx-site.conf"));
    if (!sampleFile.open(QIODevice::ReadOnly)) {
        *why = "no sample site: " + sampleFile.fileName().toStdString();
        return false;
    }
    QString site = QString::fromUtf8(sampleFile.readAll());
    // The port is chosen before the site is rewritten because the listen line needs it; each later
    // failure resets m_port to 0 so the destructor does not try to stop nginx.
    m_port = FreePort();
    const auto replace = [&](const QString& directive, const QString& value) {
        const QRegularExpression line(u"^(\\s*)"_s + directive + u"\\s[^;]*;"_s,
                                      QRegularExpression::MultilineOption);
        const bool found = line.match(site).hasMatch();
        site.replace(line, u"\\1"_s + directive + u' ' + value + u';');
        return found;
    };
    if (!replace(QStringLiteral("listen"), u"127.0.0.1:%1 ssl"_s.arg(m_port)) ||
        !replace(QStringLiteral("ssl_certificate"), Path(QStringLiteral("server.pem"))) ||
        !replace(QStringLiteral("ssl_certificate_key"), Path(QStringLiteral("server.key"))) ||
        !replace(QStringLiteral("proxy_pass"), u"http://127.0.0.1:%1"_s.arg(backendPort))) {
        m_port = 0;
        *why = "the sample site lacks a directive the test points elsewhere";
        return false;
    }
    const QString dir = m_dir.path();
    // The site is wrapped in an http block whose logs, pid and temp paths all point into the
    // temporary folder, so nginx writes nowhere else.
    const QString conf = u"worker_processes 1;\npid %1/nginx.pid;\nerror_log %1/error.log;\n"
                         u"events { worker_connections 64; }\n"
                         u"http {\n  access_log %1/access.log;\n"
                         u"  client_body_temp_path %1/body;\n  proxy_temp_path %1/proxy;\n"
                         u"  fastcgi_temp_path %1/fastcgi;\n  uwsgi_temp_path %1/uwsgi;\n"
                         u"  scgi_temp_path %1/scgi;\n"_s.arg(dir) +
                         site + u"}\n"_s;
    if (!Write(Path(QStringLiteral("nginx.conf")), conf.toUtf8())) {
        m_port = 0;
        *why = "the nginx configuration could not be written";
        return false;
    }
    // As a daemon, nginx returns once its listening socket is open, so the
    // test needs no waiting of its own.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(m_nginx, {QStringLiteral("-p"), dir, QStringLiteral("-c"),
                              Path(QStringLiteral("nginx.conf")), QStringLiteral("-e"),
                              Path(QStringLiteral("error.log"))});
    // The daemonizing parent exits after setup, so a clean exit here means nginx is listening; on
    // failure its output and logs go into why.
    if (!m_process.waitForFinished(30000) || m_process.exitStatus() != QProcess::NormalExit ||
        m_process.exitCode() != 0) {
        *why = "nginx did not start: " + m_process.readAll().toStdString() + Log();
        m_port = 0;
        return false;
    }
    return true;
}
