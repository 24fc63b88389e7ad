#pragma once

// nginx in front of a laundry server on 127.0.0.1, serving HTTPS with the
// packaged sample site and a certificate for "localhost" from a test
// authority that openssl makes in a temporary folder. Stopped on destruction.
#include <QProcess>
#include <QTemporaryDir>

#include <string>

class TlsFront {
public:
    TlsFront();
    ~TlsFront();
    TlsFront(const TlsFront&) = delete;
    TlsFront& operator=(const TlsFront&) = delete;

    // False, with the reason, when nginx or openssl is not installed.
    bool ToolsFound(std::string* why);
    // Makes the authorities and the certificate, and starts nginx forwarding
    // to backendPort; returns once nginx accepts connections.
    bool Start(int backendPort, std::string* why);

    int Port() const { return m_port; }
    // The certificate of the authority that issued nginx's certificate.
    std::string CaFile() const;
    // The certificate of an authority that issued nothing here.
    std::string OtherCaFile() const;
    // Whether nginx forwarded a request of the web service, and its logs.
    bool Served() const;
    std::string Log() const;

private:
    bool Openssl(const QStringList& arguments, std::string* why);
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_nginx;
    QString m_openssl;
    QProcess m_process;
    int m_port = 0;
};
