/*
 * Builds the delivery dates offered for a customer over seven days in a row and picks the one to
 * propose. It walks one day at a time from the start second and keeps a day only when hasDelivery
 * accepts its weekday. The proposed index depends on the date chosen before for the same customer,
 * on today's position, and on whether that customer's data is counted completely.
 */
#include "counting/CandidateDates.h"

#include "store/DateText.h"

namespace {
constexpr std::int64_t kDay = 86400;
}

int DayNumberOf(const QDate& date) {
    return date.dayOfWeek();  // Qt counts Monday 1 to Sunday 7 as well
}

DateChoice ListCandidateDates(bool pastWeek, const DateContext& context,
                              const std::function<bool(int dayNr)>& hasDelivery) {
    DateChoice choice;
    // A countDate of 0 gives an invalid QDate, which never equals a listed date, so nothing counts
    // as chosen.
    const QDate chosen = context.countDate != 0 ? LocalDateOf(context.countDate) : QDate();
    // The past week starts six days back, so the seventh step (k = 6) lands exactly on now and
    // today is the newest entry.
    std::int64_t t = pastWeek ? context.now - 6 * kDay : context.now;
    int s = pastWeek ? 0 : -1;
    bool movedOn = false;
    bool matched = false;  // the earlier choice wins over today, even as the oldest entry
    for (int k = 0; k < 7; ++k, t += kDay) {
        const QDate date = LocalDateOf(t);
        if (!hasDelivery(DayNumberOf(date)))
            continue;
        const int index = int(choice.times.size());
        choice.times.append(t);
        // Dates are compared as local calendar days, so the time of day stored in countDate does
        // not matter.
        const bool isChosen = context.sameCustomer && chosen.isValid() && date == chosen;
        if (pastWeek) {
            if (isChosen) {
                s = index;
                matched = true;
            } else if (!matched && s == 0 && t == context.now) {
                s = index;
            }
        } else {
            if (isChosen) {
                s = index;
            } else if (context.customerDataDone && s == 0 && index > 0 && !movedOn) {
                // Today's count is complete: propose the next delivery.
                s = index;
                movedOn = true;
            }
        }
    }
    // With no earlier choice in the coming week, s stays -1 and the first entry is proposed. An
    // empty list also gives 0.
    choice.selected = s < 0 ? 0 : s;
    return choice;
}
