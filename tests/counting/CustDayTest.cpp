/*
 * Drives the customer and day screen (screen 2) through the CountingTest fixture. It covers the
 * dates offered per replenishment type, the filtering of a typed customer ID, the warning for a
 * day other than today, an empty catalog, and catalogs that mix route types so that doc->Task
 * decides which customers, days and routes appear. Tests that need other data write their own
 * Catalog.xml into the working folder before calling OpenCustDay. The helper functions read the
 * combos back as plain text lists.
 */
#include "counting/CountingFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// All item texts of a combo, in list order.
QStringList Items(const QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
}

// A catalog with the single customer 5 "Five" and one Day per given day number. Each day has
// DayDesc "D<nr>", DayID nr and one route "Route" (code R) of the given replenishment type. For
// example, {1, 3} with type 1 gives two days, each with a type 1 route.
QByteArray OneCustomerCatalog(const QList<int>& dayNrs, int replType) {
    QByteArray days;
    for (int nr : dayNrs)
        days += "<Day><DayNr>" + QByteArray::number(nr) + "</DayNr><DayDesc>D" +
                QByteArray::number(nr) + "</DayDesc><DayID>" + QByteArray::number(nr) +
                "</DayID><Routes><Route><RouteCode>R</RouteCode><RouteDesc>Route</RouteDesc>"
                "<RouteID>1</RouteID><ReplType>" +
                QByteArray::number(replType) + "</ReplType></Route></Routes></Day>";
    return "<Catalog><Custs><Cust><CustNr>5</CustNr><CustName>Five</CustName><CustID>50</CustID>"
           "<Days>" +
           days + "</Days></Cust></Custs></Catalog>";
}

// Type 1 looks back over the past week and labels the date "Date". Type 0 looks at the coming week
// and labels it "Day". The combo shows each date as the long weekday, month, day, year text.
TEST_F(CountingTest, DatesOfferedByReplenishmentType) {
    struct Case {
        const char* name;
        int type;
        QDate today;
        QList<int> dayNrs;
        QStringList dates;
        int selected;
        const char* label;
    };
    const Case cases[] = {
        {"past week on a Wednesday",
         1,
         QDate(2026, 3, 4),
         {1, 3},
         {"Monday, March 2, 2026", "Wednesday, March 4, 2026"},
         1,
         "Date"},
        {"coming week on a Sunday",
         0,
         QDate(2026, 3, 8),
         {7, 1},
         {"Sunday, March 8, 2026", "Monday, March 9, 2026"},
         0,
         "Day"},
    };
    for (const Case& c : cases) {
        device.write(QStringLiteral("\\Linen_XML\\Catalog.xml"),
                     OneCustomerCatalog(c.dayNrs, c.type));
        // At 9:00 on the case's day; the screen takes "today" from this clock.
        device.clock().set(QDateTime(c.today, QTime(9, 0)));
        // The document's type decides which dates are offered, so it must match the catalog's
        // routes.
        doc->ReplType = c.type;
        CCustDayView* view = OpenCustDay();
        ASSERT_NE(view, nullptr) << c.name;
        EXPECT_EQ(Items(view->DayCombo()), c.dates) << c.name;
        EXPECT_EQ(view->DayCombo()->currentIndex(), c.selected) << c.name;
        QLabel* label = qobject_cast<QLabel*>(view->Control(CCustDayView::IdDayLabel));
        EXPECT_EQ(label->text(), QString::fromLatin1(c.label)) << c.name;
        EXPECT_EQ(Items(view->RouteCombo()), QStringList({"Route"})) << c.name;
        // Leaves screen 2 so the next case opens it afresh; Flush runs the deferred deletion of
        // the old view.
        frame->OnScreenCommand(Cmd::Back);
        Flush();
    }
}

// The 'a' goes in as Key_A with its text, is dropped from the field, and raises one message. The
// digits around it are kept, giving "124".
TEST_F(CountingTest, TypedCustomerIdIsFilteredAndUnknownIdsReported) {
    CCustDayView* view = OpenCustDay();
    Type("12a4");
    EXPECT_EQ(view->IdCodeField()->text(), QStringLiteral("124"));
    EXPECT_EQ(Messages(), QStringList({"message:ID Code contains ilegal characters."}));

    device.prompts().clear();
    // An unknown number raises a message, empties the field, and keeps the user on screen 2.
    Key(Qt::Key_Return);
    EXPECT_EQ(Messages(), QStringList({"message:Customer number is not known!"}));
    EXPECT_TRUE(view->IdCodeField()->text().isEmpty());
    EXPECT_EQ(frame->CurrentScreen(), Screen::CustDay);

    // A known number picks the customer, its dates and routes.
    Type("2210");
    // Typing a known number picks its customer without Enter.
    EXPECT_EQ(view->CustomerCombo()->currentText(), QStringLiteral("Care & Home"));
    EXPECT_EQ(Items(view->RouteCombo()), QStringList({"Coastal"}));
}

TEST_F(CountingTest, OtherThanTodayAsksAndExportedDateIsShown) {
    CCustDayView* view = OpenCustDay();
    EXPECT_EQ(Items(view->DayCombo()),
              QStringList({"Wednesday, March 4, 2026", "Monday, March 9, 2026"}));
    EXPECT_TRUE(view->ExportedDateText().isEmpty());

    // setCurrentIndex does not emit activated, which Qt sends only for user picks, so the test
    // emits it to run the screen's handler.
    view->DayCombo()->setCurrentIndex(1);
    emit view->DayCombo()->activated(1);
    EXPECT_EQ(view->ExportedDateText(), QStringLiteral("Exported date: Mar 2, 2026"));

    // Answer 2 declines the warning: the screen stays and focus returns to the day combo. Answer 1
    // goes on.
    device.prompts().okCancelAnswers = {2};
    Key(Qt::Key_Return);
    const auto asked = device.prompts().of(QStringLiteral("okCancel"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Warning"));
    EXPECT_EQ(asked[0].text, QStringLiteral("Day is not the current day,\r\nare you sure ?"));
    EXPECT_EQ(frame->CurrentScreen(), Screen::CustDay);
    EXPECT_TRUE(view->DayCombo()->hasFocus());

    // Confirmed, the Monday delivery is counted.
    device.prompts().okCancelAnswers = {1};
    Key(Qt::Key_Return);
    ASSERT_NE(DeptView(), nullptr);
    // Day number 1 is Monday; the route and count date are those of the picked entry.
    EXPECT_EQ(doc->DayNr, 1);
    EXPECT_EQ(doc->RouteCode, QStringLiteral("R7"));
    EXPECT_EQ(LocalDateOf(doc->CountDate), QDate(2026, 3, 9));
}

TEST_F(CountingTest, EmptyCatalogLeavesEmptyListsAndDoesNotBreak) {
    device.write(QStringLiteral("\\Linen_XML\\Catalog.xml"), "<Catalog><Custs/></Catalog>");
    CCustDayView* view = OpenCustDay();
    EXPECT_EQ(view->CustomerCombo()->count(), 0);
    EXPECT_EQ(view->DayCombo()->count(), 0);
    EXPECT_EQ(view->RouteCombo()->count(), 0);
    // Answer 1 is queued in case the screen asks before going on.
    device.prompts().okCancelAnswers = {1};
    view->CustomerCombo()->setFocus();
    Key(Qt::Key_Return);
    // -1 marks that no customer was picked from the empty list.
    EXPECT_EQ(doc->CustNr, -1.0);
    ASSERT_NE(DeptView(), nullptr);
    EXPECT_EQ(DeptView()->List()->topLevelItemCount(), 0);
    // Export with no lines: Enter has nothing to pick, so the department screen stays.
    frame->OnScreenCommand(Cmd::Export);
    Key(Qt::Key_Return);  // nothing to pick
    EXPECT_EQ(frame->CurrentScreen(), Screen::DeptCP);
}

}  // namespace

namespace {

// A customer with an order route and one with an allocation route (type 2),
// the catalog left open for more customers.
const QByteArray kWeeklyAndDaily =
    "<Catalog><Custs>"
    "<Cust><CustNr>1</CustNr><CustName>Weekly</CustName><CustID>1</CustID><Days>"
    "<Day><DayNr>5</DayNr><DayID>1</DayID><Routes><Route><RouteCode>A</RouteCode>"
    "<RouteDesc>Ahead</RouteDesc><ReplType>0</ReplType></Route></Routes></Day>"
    "</Days></Cust>"
    "<Cust><CustNr>2</CustNr><CustName>Daily</CustName><CustID>2</CustID><Days>"
    "<Day><DayNr>1</DayNr><DayID>2</DayID><Routes><Route><RouteCode>B</RouteCode>"
    "<RouteDesc>Behind</RouteDesc><ReplType>2</ReplType></Route></Routes></Day>"
    "</Days></Cust>";

// Routes of both kinds in one catalog: each customer is offered its own way.
TEST_F(CountingTest, MixedCatalogOffersTheRoutesOfTheChosenTask) {
    // Adds customer 3 "Both", whose day 1 has route C of type 1 and route D of type 0, and closes
    // the catalog.
    device.write(QStringLiteral("\\Linen_XML\\Catalog.xml"),
                 kWeeklyAndDaily +
                     "<Cust><CustNr>3</CustNr><CustName>Both</CustName><CustID>3</CustID><Days>"
                     "<Day><DayNr>1</DayNr><DayID>3</DayID><Routes><Route><RouteCode>C</RouteCode>"
                     "<RouteDesc>Collect</RouteDesc><ReplType>1</ReplType></Route>"
                     "<Route><RouteCode>D</RouteCode><RouteDesc>Drop</RouteDesc>"
                     "<ReplType>0</ReplType></Route></Routes></Day>"
                     "</Days></Cust></Custs></Catalog>");
    // With type 3 the document's Task decides which routes count, so only customers with a route
    // of that kind are listed.
    doc->ReplType = 3;
    doc->Task = 0;  // order for the linen room: the coming week, routes of type 0
    CCustDayView* view = OpenCustDay();
    EXPECT_EQ(Items(view->CustomerCombo()), QStringList({"Weekly", "Both"}));
    EXPECT_EQ(Items(view->DayCombo()), QStringList({"Friday, March 6, 2026"}));
    EXPECT_EQ(Items(view->RouteCombo()), QStringList({"Ahead"}));
    view->CustomerCombo()->setCurrentIndex(1);
    emit view->CustomerCombo()->activated(1);
    // Switching to "Both" offers only its type 0 day and route: Monday in the coming week, March
    // 9, with "Drop".
    EXPECT_EQ(Items(view->DayCombo()), QStringList({"Monday, March 9, 2026"}));
    EXPECT_EQ(Items(view->RouteCombo()), QStringList({"Drop"}));
}

TEST_F(CountingTest, MixedCatalogAllocationOffersThePastWeek) {
    // Only the two base customers; "Daily" has the single route, of type 2.
    device.write(QStringLiteral("\\Linen_XML\\Catalog.xml"),
                 kWeeklyAndDaily + "</Custs></Catalog>");
    doc->ReplType = 3;
    doc->Task = 1;  // allocation: the past week, routes of type 1 (2 read as 1)
    CCustDayView* view = OpenCustDay();
    EXPECT_EQ(Items(view->CustomerCombo()), QStringList({"Daily"}));
    EXPECT_EQ(Items(view->DayCombo()), QStringList({"Monday, March 2, 2026"}));
    EXPECT_EQ(Items(view->RouteCombo()), QStringList({"Behind"}));
    // The past week is labelled "Date", as for type 1 in DatesOfferedByReplenishmentType.
    EXPECT_EQ(qobject_cast<QLabel*>(view->Control(CCustDayView::IdDayLabel))->text(),
              QStringLiteral("Date"));
}

}  // namespace
