#pragma once

#include <QDate>
#include <QList>

#include <cstdint>
#include <functional>

// The delivery dates offered for a customer and the one proposed.
struct DateChoice {
    QList<std::int64_t> times;  // seconds since 1970, oldest first
    int selected = 0;           // index into times (0 when times is empty)
};

// What the date list needs to know about the selection kept in the document.
struct DateContext {
    std::int64_t now = 0;
    bool sameCustomer = false;      // the customer is the one selected before
    std::int64_t countDate = 0;     // the delivery date selected before
    bool customerDataDone = false;  // its loaded customer data is counted completely
};

// Day number of a date: Monday 1 ... Sunday 7.
int DayNumberOf(const QDate& date);

// pastWeek: the seven days up to today (dates of deliveries made), proposing
// today; otherwise the seven days from today (the coming deliveries),
// proposing today, or the next date once today's count is complete.
// hasDelivery tells whether the customer delivers on a day number.
DateChoice ListCandidateDates(bool pastWeek, const DateContext& context,
                              const std::function<bool(int dayNr)>& hasDelivery);
