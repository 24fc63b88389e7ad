#include "platform/CodePage.h"

QByteArray ToDeviceBytes(const QString& text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(text[i].unicode() & 0xFF);
    return out;
}

QString FromDeviceBytes(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

QString ToDeviceText(const QString& text) {
    return FromDeviceBytes(ToDeviceBytes(text));
}
