/*
 * Table-driven checks of the number-entry helpers: FilterNumberInput drops one kind of unwanted
 * character per call, ValidateEntry sorts text into accepted, out of range or malformed, and
 * NormaliseEntry, EntryIntValue and EntryNumberValue turn accepted text into its stored form and
 * values.
 */
#include "counting/NumberEntry.h"

#include <gtest/gtest.h>

namespace {

struct FilterCase {
    const char* in;
    bool minus;
    const char* out;
    bool removed;
};

TEST(NumberEntry, FilterRemovesOneKindPerPass) {
    // Each row gives the input, whether a leading minus is allowed, the expected text and whether
    // anything was removed; "1.5" loses its point and "12 " its space, so only digits and an
    // allowed leading minus survive.
    const FilterCase cases[] = {
        {"1234", false, "1234", false}, {"", true, "", false},
        {"12a4", false, "124", true},   {"a1a2b", false, "12b", true},  // only the first kind goes
        {"-12", false, "12", true},     {"-12", true, "-12", false},
        {"-1-2-", true, "-12", true},  // later minus signs go, the leading one stays
        {"1-2-", true, "12", true},     {"-1-2", false, "12", true},
        {"12 ", true, "12", true},      {"1.5", true, "15", true},
    };
    for (const auto& c : cases) {
        const FilterResult r = FilterNumberInput(QString::fromLatin1(c.in), c.minus);
        EXPECT_EQ(r.text, QString::fromLatin1(c.out)) << c.in;
        EXPECT_EQ(r.removed, c.removed) << c.in;
    }
}

TEST(NumberEntry, FilterRepeatedUntilCleanLeavesDigits) {
    QString text = QStringLiteral("a-1b2a-c3");
    int passes = 0;
    // Traced: "a-1b2a-c3" loses every a, then every minus, then b, then c, reaching "123" after
    // four removing passes; the fifth call removes nothing and ends the loop.
    for (FilterResult r; (r = FilterNumberInput(text, false)).removed; ++passes) text = r.text;
    EXPECT_EQ(text, QStringLiteral("123"));
    EXPECT_EQ(passes, 4);
}

struct RangeCase {
    const char* text;
    int upper;
    int lower;
    int expected;
};

TEST(NumberEntry, ValidateAgainstRange) {
    // Results are 0 accepted, 1 outside lower..upper and -1 not a number; empty text is accepted,
    // and with upper -1 the table accepts 123456 yet refuses -3 below lower 0.
    const RangeCase cases[] = {
        {"", 9999, 0, 0},           {"0", 9999, 0, 0},       {"9999", 9999, 0, 0},
        {"10000", 9999, 0, 1},      {"-1", 9999, 0, 1},      {"-9999", 9999, -9999, 0},
        {"-10000", 9999, -9999, 1}, {"-", 9999, -9999, -1},  {"a1", 9999, 0, -1},
        {"1a", 9999, 0, -1},        {"1-", 9999, -9999, -1}, {"+5", 9999, 0, -1},
        {"123456", -1, 0, 0},       {"-3", -1, 0, 1},        {"007", 9999, 0, 0},
        {"1000", 999, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidateEntry(QString::fromLatin1(c.text), c.upper, c.lower), c.expected)
            << c.text << " in " << c.lower << ".." << c.upper;
}

TEST(NumberEntry, NormaliseAndValues) {
    EXPECT_EQ(NormaliseEntry(QStringLiteral("007")), QStringLiteral("7"));
    EXPECT_EQ(NormaliseEntry(QStringLiteral("-0")), QStringLiteral("-0"));  // "%.0f" of -0
    EXPECT_EQ(NormaliseEntry(QStringLiteral("-0042")), QStringLiteral("-42"));
    EXPECT_EQ(NormaliseEntry(QString()), QString());
    EXPECT_EQ(EntryIntValue(QStringLiteral("12")), 12);
    EXPECT_EQ(EntryIntValue(QStringLiteral("-")), 0);
    EXPECT_EQ(EntryIntValue(QString()), 0);
    EXPECT_EQ(EntryIntValue(QStringLiteral("3x")), 3);
    EXPECT_DOUBLE_EQ(EntryNumberValue(QStringLiteral("12.5")), 12.5);
}

}  // namespace
