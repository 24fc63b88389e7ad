/*
 * Unit tests of the in-memory records, with no device. They cover CCP's status code, product moves
 * and index checks, CCustomerData::CompleteQuantities over several departments, and CCatalog's
 * lookups, removals and CopyFrom. MakeCP builds a CP from a list of quantity texts, and Order
 * reads back the product ids so that a move can be checked by position.
 */
#include "store/CCatalog.h"
#include "store/CCustomerData.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A CP with one product per quantity text ("" = not entered).
std::unique_ptr<CCP> MakeCP(const QStringList& quantities) {
    // Ids count up from 100 in list order; every other argument is the same for each product.
    auto cp = std::make_unique<CCP>();
    int i = 0;
    for (const QString& q : quantities)
        cp->AddProduct(100 + i++, u"C"_s, u"D"_s, QString(), QString(), u"N"_s, 10, q, u"N"_s, 4,
                       -1);
    return cp;
}

QList<double> Order(const CCP& cp) {
    QList<double> ids;
    for (const auto& p : cp.Products()) ids << p->i;
    return ids;
}

}  // namespace

// With no products, the stored status decides: "0" gives 35, "1" gives 34, anything else 33. With
// products, only the quantities count: all entered gives 33, some gives 34, none gives 35. A move
// counts only through GetStatusCode(true), so {"", "", ""} with product 1 moved is 35 plain and 34
// with moves. StatusText maps 33, 34 and 35 back to "2", "1" and "0".
TEST(CCP, StatusCodeFollowsTheQuantities) {
    struct Case {
        QStringList quantities;
        QString storedStatus;
        int movedIndex;  // -1: nothing moved
        int plain;
        int movedCounts;
    } cases[] = {
        {{}, u"0"_s, -1, 35, 35},
        {{}, u"1"_s, -1, 34, 34},
        {{}, u"2"_s, -1, 33, 33},
        {{}, u"7"_s, -1, 33, 33},
        {{}, u""_s, -1, 33, 33},
        {{u"1"_s, u"2"_s}, u"0"_s, -1, 33, 33},
        {{u"1"_s, u""_s}, u"2"_s, -1, 34, 34},
        {{u""_s, u""_s}, u"2"_s, -1, 35, 35},
        {{u""_s, u""_s, u""_s}, u"0"_s, 1, 35, 34},  // moved but not counted
        {{u"0"_s, u""_s}, u"0"_s, 0, 34, 34},
    };
    for (const Case& c : cases) {
        auto cp = MakeCP(c.quantities);
        cp->Status = c.storedStatus;
        if (c.movedIndex >= 0)
            cp->MoveProductDown(c.movedIndex);
        SCOPED_TRACE(c.quantities.join(u',').toStdString() + " / " + c.storedStatus.toStdString());
        EXPECT_EQ(cp->GetStatusCode(), c.plain);
        EXPECT_EQ(cp->GetStatusCode(true), c.movedCounts);
        EXPECT_EQ(cp->IsStarted(true), c.movedCounts != 35);
    }
    EXPECT_EQ(CCP::StatusText(33), u"2"_s);
    EXPECT_EQ(CCP::StatusText(34), u"1"_s);
    EXPECT_EQ(CCP::StatusText(35), u"0"_s);
}

// Each case moves one of four products, ids 100 to 103. A move at the edge or out of range, such
// as up at 0, down at 3, to top at 7 or to end at -1, leaves the order and the flags unchanged.
// After any move, cs runs 1 to 4 again.
TEST(CCP, MovesReorderFlagAndRenumber) {
    struct Case {
        void (CCP::*move)(int);
        int index;
        QList<double> order;
    } cases[] = {
        {&CCP::MoveProductUp, 2, {100, 102, 101, 103}},
        {&CCP::MoveProductUp, 0, {100, 101, 102, 103}},
        {&CCP::MoveProductDown, 1, {100, 102, 101, 103}},
        {&CCP::MoveProductDown, 3, {100, 101, 102, 103}},
        {&CCP::MoveProductToEnd, 1, {100, 102, 103, 101}},
        {&CCP::MoveProductToEnd, 3, {100, 101, 102, 103}},
        {&CCP::MoveProductToTop, 2, {102, 100, 101, 103}},
        {&CCP::MoveProductToTop, 7, {100, 101, 102, 103}},
        {&CCP::MoveProductToEnd, -1, {100, 101, 102, 103}},
    };
    for (const Case& c : cases) {
        auto cp = MakeCP({u""_s, u""_s, u""_s, u""_s});
        (cp.get()->*c.move)(c.index);
        EXPECT_EQ(Order(*cp), c.order) << c.index;
        const bool moved = c.order != QList<double>{100, 101, 102, 103};
        EXPECT_EQ(cp->AnySequenceChanged(), moved);
        QList<int> cs;
        for (int k = 0; k < cp->GetProductCount(); ++k) {
            const CProduct* p = cp->GetProduct(k);
            cs << p->cs;
            // Only products whose position changed are flagged.
            EXPECT_EQ(p->SequenceChanged, p->i != 100 + k);
        }
        EXPECT_EQ(cs, (QList<int>{1, 2, 3, 4}));
    }
    CCP empty;
    empty.MoveProductUp(0);
    empty.MoveProductToTop(0);
    EXPECT_FALSE(empty.AnySequenceChanged());
}

// Getters return nullptr or 0 for an index outside the list, and setters do nothing.
// SetAllocatedQuantity parses its text, so 12.5 reads back as a number. An empty CP counts as
// fully entered but not as having any quantity.
TEST(CCP, IndexAccessorsIgnoreInvalidIndexes) {
    auto cp = MakeCP({u"1"_s});
    EXPECT_EQ(cp->GetProduct(1), nullptr);
    EXPECT_EQ(cp->GetProduct(-1), nullptr);
    EXPECT_EQ(cp->GetDefaultQuantity(5), 0.0);
    EXPECT_EQ(cp->GetAllocatedQuantity(5), 0.0);
    cp->SetQuantityText(5, u"9"_s);
    cp->SetAllocatedQuantity(0, u"12.5"_s);
    cp->SetFixedOrder(0, true);
    EXPECT_EQ(cp->GetAllocatedQuantity(0), 12.5);
    EXPECT_EQ(cp->GetProduct(0)->x, u"Y"_s);
    cp->SetFixedOrder(0, false);
    EXPECT_EQ(cp->GetProduct(0)->x, u"N"_s);
    EXPECT_TRUE(CCP().AllQuantitiesEntered());
    EXPECT_FALSE(CCP().AnyQuantityEntered());
}

// Department one has a CP with one entered quantity and one blank, plus a CP with nothing entered.
// Department two has a CP whose only change is a move. Only the first CP is filled: its blank
// product takes 4 and, being marked o = Y, gets x = Y.
TEST(CCustomerData, CompleteQuantitiesFillsStartedCPsOnly) {
    CCustomerData data;
    auto dept = std::make_unique<CDept>();
    CCP* started = dept->AddCP(MakeCP({u"3"_s, u""_s}));
    started->GetProduct(1)->o = u"Y"_s;
    CCP* untouched = dept->AddCP(MakeCP({u""_s}));
    data.AddDept(std::move(dept));
    auto other = std::make_unique<CDept>();
    CCP* moved = other->AddCP(MakeCP({u""_s, u""_s}));
    moved->MoveProductDown(0);  // moving alone does not start a CP here
    data.AddDept(std::move(other));

    data.CompleteQuantities();
    EXPECT_EQ(started->GetProduct(0)->q, u"3"_s);
    EXPECT_EQ(started->GetProduct(0)->x, u"N"_s);
    EXPECT_EQ(started->GetProduct(1)->q, u"4"_s);  // dq
    EXPECT_EQ(started->GetProduct(1)->x, u"Y"_s);  // order item
    EXPECT_EQ(untouched->GetProduct(0)->q, QString());
    EXPECT_EQ(moved->GetProduct(0)->q, QString());
}

// Customer k = 1 gets CustNr 1001, CustID 501, day 701 and route 901 R1. Customer k = 2 gets 1002,
// 502, 702 and 902 R2.
TEST(CCatalog, LookupsRemovalsAndDeepCopy) {
    CCatalog catalog;
    for (int k = 1; k <= 2; ++k) {
        auto cust = std::make_unique<CCustomer>();
        cust->CustNr = 1000 + k;
        cust->CustID = 500 + k;
        cust->CustName = u"Cust %1"_s.arg(k);
        auto day = std::make_unique<CDay>();
        day->DayNr = k;
        day->DayID = 700 + k;
        day->AddRoute(u"R%1"_s.arg(k), u"Route %1"_s.arg(k), 900 + k, u""_s, u"N"_s, k - 1);
        cust->AddDay(std::move(day));
        cust->AddCandidateDate(12345);
        catalog.AddCustomer(std::move(cust));
    }
    EXPECT_EQ(catalog.FindCustomerNrByName(u"Cust 2"_s), 1002.0);
    EXPECT_EQ(catalog.FindCustomerNrByName(u"Nobody"_s), -1.0);
    EXPECT_TRUE(catalog.CustomerExists(501));
    // CustomerExists looks up CustID, so CustNr 1001 is not found. FindRoute and FindDay need ids
    // that belong together, so route 901 with customer 502, and customer 501 with day 702, both
    // give nullptr.
    EXPECT_FALSE(catalog.CustomerExists(1001));
    ASSERT_NE(catalog.FindRoute(902, 502, 702), nullptr);
    EXPECT_EQ(catalog.FindRoute(902, 502, 702)->RouteCode, u"R2"_s);
    EXPECT_EQ(catalog.FindRoute(901, 502, 702), nullptr);
    EXPECT_EQ(catalog.FindDay(501, 702), nullptr);

    CDay* day = catalog.GetAt(1)->FindDayByNr(2);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->GetRouteCodeByDesc(u"Route 2"_s), u"R2"_s);
    EXPECT_EQ(day->GetExpDateByDesc(u"Route 9"_s), QString());
    EXPECT_TRUE(day->HasRouteWithReplType());
    EXPECT_FALSE(day->HasRouteWithoutReplType());

    CCatalog copy;
    // The copy is deep, so renaming the original's customer leaves the copy unchanged. Candidate
    // dates are not carried over.
    copy.CopyFrom(catalog);
    catalog.GetAt(0)->CustName = u"changed"_s;
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetAt(0)->CustName, u"Cust 1"_s);
    EXPECT_EQ(copy.GetAt(1)->GetDay(0)->GetRoute(0)->RouteID, 902.0);
    EXPECT_TRUE(copy.GetAt(0)->CandidateDates().empty());

    day->RemoveRouteByCode(u"R2"_s);
    EXPECT_EQ(day->GetRouteCount(), 0);
    catalog.GetAt(1)->RemoveDayByNr(2);
    EXPECT_EQ(catalog.GetAt(1)->GetDayCount(), 0);
    // RemoveCustomer takes the CustNr, unlike CustomerExists.
    catalog.RemoveCustomer(1002);
    catalog.RemoveCustomer(4711);  // none: nothing happens
    EXPECT_EQ(catalog.GetCount(), 1);
}
