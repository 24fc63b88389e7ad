/*
 * Checks that CompleteQuantities reads the product file of a started CP (Status "1") whose
 * products Select did not load, then fills the uncounted products. Product A keeps its entered 4;
 * product B gets 7 and x = "Y".
 */
#include "platform/CodePage.h"
#include "store/CCustomerData.h"
#include "support/TestDevice.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// Before an export the server's quantities fill what was not counted, also in
// a started CP whose products are only on file at that moment.
TEST_F(DeviceTest, CompleteQuantitiesReadsStartedCPsThatAreNotInMemory) {
    CCustomerData onFile;
    onFile.CustNr = 1045;
    onFile.DayNr = 3;
    onFile.RouteCode = u"R7"_s;
    CDept* dept = onFile.AddDept(std::make_unique<CDept>());
    dept->DeptID = 12;
    auto cp = std::make_unique<CCP>();
    cp->CPID = 40;
    cp->Status = u"1"_s;
    cp->AddProduct(501, u"A"_s, u""_s, u""_s, u""_s, u"N"_s, 10, u"4"_s, u"N"_s, 6, -1);
    cp->AddProduct(502, u"B"_s, u""_s, u""_s, u""_s, u"Y"_s, 10, u""_s, u"N"_s, 7, -1);
    // The products text is built before the CP is moved into the department, because cp is empty
    // after std::move.
    device.write(u"\\Linen_XML\\3_1045_R7_12_40.xml"_s, ToDeviceBytes(BuildProductsText(*cp)));
    dept->AddCP(std::move(cp));
    device.write(u"\\Linen_XML\\3_1045_R7.xml"_s, ToDeviceBytes(BuildCustomerDataText(onFile)));

    CCustomerData data;
    ASSERT_TRUE(
        data.Select(u"R7"_s, 1045, 3, 77, QString(), QString(), 9001, QString(), 2210, nullptr));
    const CCP* loaded = data.FindDept(12)->FindCP(40);
    ASSERT_EQ(loaded->GetProductCount(), 0);
    data.CompleteQuantities();
    ASSERT_EQ(loaded->GetProductCount(), 2);
    EXPECT_EQ(loaded->GetProduct(0)->q, u"4"_s);
    EXPECT_EQ(loaded->GetProduct(1)->q, u"7"_s);
    EXPECT_EQ(loaded->GetProduct(1)->x, u"Y"_s);
    // Clearing the flag keeps destruction from writing the completed quantities back to the
    // device.
    data.SetModified(false);
}
