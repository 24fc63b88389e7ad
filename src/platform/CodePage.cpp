#include "platform/CodePage.h"

QByteArray ToDeviceBytes(const QString& text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    const QChar* in = text.constData();
    char* to = out.data();  // one detach check, not one per character
    for (qsizetype i = 0; i < text.size(); ++i)
        to[i] = static_cast<char>(in[i].unicode() & 0xFF);
    return out;
}

QString FromDeviceBytes(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

QString ToDeviceText(const QString& text) {
    return FromDeviceBytes(ToDeviceBytes(text));
}
