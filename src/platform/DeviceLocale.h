#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

// Date and time texts in the device's locale. The application uses the
// system locale; tests pin one with setLocale.
class DeviceLocale {
public:
    DeviceLocale() : m_locale(QLocale::system()) {}
    explicit DeviceLocale(QLocale locale) : m_locale(std::move(locale)) {}

    const QLocale& locale() const { return m_locale; }
    void setLocale(const QLocale& locale) { m_locale = locale; }

    QString shortDate(const QDate& date) const;
    QString longDate(const QDate& date) const;
    QString time(const QTime& time) const;
    // A date picture such as "MMM d, yyyy"; names come from the locale.
    QString formatDate(const QDate& date, const QString& picture) const;

private:
    QLocale m_locale;
};
