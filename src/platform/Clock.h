#pragma once

#include <QDateTime>

#include <cstdint>

// The one source of "now". The application uses the system clock; tests
// install a fixed one so dates and weekdays are pinned.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;  // local time

    // Seconds since 1970 (the device's 64-bit time value).
    std::int64_t nowTime() const { return now().toSecsSinceEpoch(); }
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at) : m_at(std::move(at)) {}
    QDateTime now() const override { return m_at; }
    void set(const QDateTime& at) { m_at = at; }

private:
    QDateTime m_at;
};
