/*
 * Checks two counting rules with no screen involved. The first is which delivery dates
 * ListCandidateDates lists for a day and which one it proposes, given the week direction, a
 * context, and a predicate that says which day numbers are delivery days. The second is how
 * ScanCodeKey turns a scanned code into a lookup key. Each case table runs in a loop that streams
 * the case name or code into any failure message.
 */
#include "counting/CandidateDates.h"
#include "counting/ScanCode.h"
#include "store/DateText.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Seconds since the epoch for a local date and time. The default of 10:30 keeps the instant away
// from midnight.
std::int64_t At(int y, int m, int d, int h = 10, int min = 30) {
    return QDateTime(QDate(y, m, d), QTime(h, min)).toSecsSinceEpoch();
}

// Turns the listed instants back into local calendar days, so cases compare days rather than
// seconds.
QList<QDate> Dates(const DateChoice& c) {
    QList<QDate> out;
    for (auto t : c.times) out.append(LocalDateOf(t));
    return out;
}

struct DateCase {
    const char* name;
    bool pastWeek;
    DateContext context;
    QList<int> dayNrs;
    QList<QDate> expected;
    int selected;
};

TEST(CandidateDates, ListsAndProposes) {
    // 2026-03-04 is a Wednesday and 2026-03-08 a Sunday. The cases read day numbers 1 to 7 as
    // Monday to Sunday: on Wednesday, {1, 3} looking back gives March 2 and March 4.
    const auto wed = At(2026, 3, 4);
    const auto sun = At(2026, 3, 8);
    // In the cases, an earlier date is proposed only when the context's second field is true. With
    // today's date also marked done (fourth field), the next date is proposed, as in index 1 for
    // {7, 1, 3} on Sunday.
    const DateCase cases[] = {
        {"past week on Wednesday", true, {wed}, {1, 3}, {QDate(2026, 3, 2), QDate(2026, 3, 4)}, 1},
        {"past week, earlier choice kept",
         true,
         {wed, true, At(2026, 3, 2)},
         {1, 3},
         {QDate(2026, 3, 2), QDate(2026, 3, 4)},
         0},
        {"past week, no delivery today",
         true,
         {wed},
         {1, 2},
         {QDate(2026, 3, 2), QDate(2026, 3, 3)},
         0},
        {"coming week on Sunday", false, {sun}, {7, 1}, {QDate(2026, 3, 8), QDate(2026, 3, 9)}, 0},
        {"coming week, other customer's date ignored",
         false,
         {sun, false, At(2026, 3, 9)},
         {7, 1},
         {QDate(2026, 3, 8), QDate(2026, 3, 9)},
         0},
        {"coming week, earlier choice kept",
         false,
         {sun, true, At(2026, 3, 9)},
         {7, 1},
         {QDate(2026, 3, 8), QDate(2026, 3, 9)},
         1},
        {"coming week, today done proposes next",
         false,
         {sun, true, sun, true},
         {7, 1, 3},
         {QDate(2026, 3, 8), QDate(2026, 3, 9), QDate(2026, 3, 11)},
         1},
        {"coming week, no delivery today", false, {wed}, {5}, {QDate(2026, 3, 6)}, 0},
        {"no delivery days", false, {wed}, {}, {}, 0},
    };
    for (const auto& c : cases) {
        // The predicate accepts a day number only if the case lists it, so an empty dayNrs yields
        // no dates and selected 0.
        const DateChoice choice = ListCandidateDates(c.pastWeek, c.context,
                                                     [&](int nr) { return c.dayNrs.contains(nr); });
        EXPECT_EQ(Dates(choice), c.expected) << c.name;
        EXPECT_EQ(choice.selected, c.selected) << c.name;
    }
}

// Per the cases, the part before the last three digits loses its leading zeros and goes before the
// dash, and the last three digits follow without leading zeros: "012005" gives "12" and "5", and
// "0000" gives an empty part and "0". Codes shorter than four characters give an empty key.
TEST(ScanCode, KeyFromCode) {
    const std::pair<const char*, const char*> cases[] = {
        {"012005", "12-5"}, {"1000", "1-0"},     {"0000", "-0"},   {"123", ""},
        {"", ""},           {"12345", "12-345"}, {"7010", "7-10"},
    };
    for (const auto& [code, key] : cases)
        EXPECT_EQ(ScanCodeKey(QString::fromLatin1(code)), QString::fromLatin1(key)) << code;
}

}  // namespace
