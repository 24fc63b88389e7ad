#include "platform/DeviceLocale.h"

#include <QRegularExpression>

QString DeviceLocale::shortDate(const QDate& date) const {
    return m_locale.toString(date, QLocale::ShortFormat);
}

QString DeviceLocale::longDate(const QDate& date) const {
    return m_locale.toString(date, QLocale::LongFormat);
}

QString DeviceLocale::time(const QTime& time) const {
    // The device's time picture has seconds but no zone name; Qt's long
    // format adds the zone ("t"), so that token is dropped.
    QString picture = m_locale.timeFormat(QLocale::LongFormat);
    picture.remove(QRegularExpression(QStringLiteral("\\s*(?<![A-Za-z'])t+(?![A-Za-z'])")));
    return m_locale.toString(time, picture.trimmed());
}

QString DeviceLocale::formatDate(const QDate& date, const QString& picture) const {
    return m_locale.toString(date, picture);
}
