#include "counting/CountingFixture.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

const QByteArray kConfig =
    "<Config>\r\n\t<FileVersion>7.03</FileVersion>\r\n\t<PlantNumber>9</PlantNumber>\r\n\t"
    "<PlantName>Plant</PlantName>\r\n</Config>";

// Customer 10 delivered on Wednesdays too: its number begins 1045's.
const QByteArray kCustomerTen =
    "<Cust><CustNr>10</CustNr><CustName>Ten Beds</CustName><CustID>510</CustID><Days><Day>"
    "<DayNr>3</DayNr><DayDesc>Wednesday</DayDesc><DayID>53</DayID><Routes><Route>"
    "<RouteCode>T1</RouteCode><RouteDesc>Town</RouteDesc><RouteID>810</RouteID>"
    "<ExpDate></ExpDate><DelFlag>N</DelFlag><ReplType>0</ReplType></Route></Routes></Day>"
    "</Days></Cust>";

// A scanner or a keypad in front of the counting screens: what it types must
// never count for the wrong customer or lose a confirmed count.
class ScannerTest : public CountingTest {
protected:
    // The customer/day/route screen as Back from the department screen
    // leaves it: a fresh screen that replaces one holding the focus.
    CCustDayView* CustDayAfterBack() {
        OpenDepartments("1045");
        EXPECT_NE(DeptView(), nullptr);
        device.prompts().okCancelAnswers = {1};  // not all departments are counted
        Key(Qt::Key_Escape);
        device.prompts().clear();
        return CustDayView();
    }
    // The same reached through the task selection screen, as the demo does.
    CCustDayView* CustDayAfterTaskSelection() {
        device.write(QStringLiteral("\\Linen_XML\\Config.xml"), kConfig);
        EXPECT_TRUE(frame->Start());
        Flush();
        doc->ReplType = 3;  // routes of both kinds
        frame->OnScreenCommand(Cmd::Start);
        Flush();
        EXPECT_EQ(frame->CurrentScreen(), Screen::TaskSelection);
        Key(Qt::Key_Down);  // "Order for Linen Room"
        Key(Qt::Key_Space, QStringLiteral(" "));
        device.prompts().clear();
        return CustDayView();
    }
    void AddCustomerTen() {
        QByteArray catalog = Fixture(QStringLiteral("counting/Catalog.xml"));
        catalog.replace("<Custs>", "<Custs>" + kCustomerTen);
        device.write(QStringLiteral("\\Linen_XML\\Catalog.xml"), catalog);
    }
};

// Fault 1: Return with an unknown number reports it on every fresh screen,
// whatever the order of the focus events at its first activation.
TEST_F(ScannerTest, UnknownCustomerIsReportedOnAFreshScreen) {
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        CCustDayView* view = way == 0   ? OpenCustDay()
                             : way == 1 ? CustDayAfterBack()
                                        : CustDayAfterTaskSelection();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->IdCodeField()->hasFocus());
        Type("9999");
        Key(Qt::Key_Return);
        EXPECT_EQ(Messages(), QStringList({"message:Customer number is not known!"}));
        ASSERT_EQ(frame->CurrentScreen(), Screen::CustDay);
        EXPECT_TRUE(view->IdCodeField()->text().isEmpty());
        EXPECT_TRUE(view->IdCodeField()->hasFocus());
        CloseApp();
        MakeApp();
    }
}

// Fault 2: a number that begins another offered number waits for the rest.
TEST_F(ScannerTest, CustomerNumberThatBeginsAnotherWaitsForTheRest) {
    AddCustomerTen();
    CCustDayView* view = OpenCustDay();
    ASSERT_NE(view, nullptr);
    view->CustomerCombo()->setCurrentIndex(2);  // whatever the combo shows
    Type("1045");
    ASSERT_EQ(frame->CurrentScreen(), Screen::CustDay);
    EXPECT_EQ(view->CustomerCombo()->currentText(), QStringLiteral("St. Mary's"));
    EXPECT_EQ(view->IdCodeField()->text(), QStringLiteral("1045"));
    EXPECT_TRUE(view->DayCombo()->hasFocus());
    Key(Qt::Key_Return);
    ASSERT_NE(DeptView(), nullptr);
    EXPECT_EQ(doc->CustNr, 1045.0);
    EXPECT_FALSE(device.exists(QStringLiteral("\\Linen_XML\\3_10_T1.xml")));

    // Customer 10 itself: the scanner's Enter ends the number.
    CloseApp();
    MakeApp();
    view = OpenCustDay();
    Type("10");
    EXPECT_EQ(view->CustomerCombo()->currentText(), QStringLiteral("Ten Beds"));
    EXPECT_TRUE(view->IdCodeField()->hasFocus());  // 10 may still become 1045
    Key(Qt::Key_Return);
    ASSERT_EQ(frame->CurrentScreen(), Screen::CustDay);
    EXPECT_TRUE(view->DayCombo()->hasFocus());
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(view->RouteCombo()->currentText(), QStringLiteral("Town"));
    Key(Qt::Key_Return);
    ASSERT_NE(DeptView(), nullptr);
    EXPECT_EQ(doc->CustNr, 10.0);
}

// Fault 3: Left and Right correct the typed ID; they leave the screen only
// from the lists.
TEST_F(ScannerTest, LeftAndRightMoveTheCaretInTheIdField) {
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        CCustDayView* view = way == 0 ? OpenCustDay() : CustDayAfterBack();
        ASSERT_NE(view, nullptr);
        Type("104");
        Key(Qt::Key_Left);
        ASSERT_EQ(frame->CurrentScreen(), Screen::CustDay);
        EXPECT_EQ(view->IdCodeField()->cursorPosition(), 2);
        Key(Qt::Key_Right);
        ASSERT_EQ(frame->CurrentScreen(), Screen::CustDay);
        EXPECT_EQ(view->IdCodeField()->cursorPosition(), 3);
        EXPECT_EQ(view->IdCodeField()->text(), QStringLiteral("104"));
        EXPECT_FALSE(doc->CustData().IsModified());

        // Out of the field the keys navigate again.
        view->CustomerCombo()->setFocus();
        Key(Qt::Key_Left);
        EXPECT_NE(frame->CurrentScreen(), Screen::CustDay);
        CloseApp();
        MakeApp();
    }
}

// Fault 4: a letter or a scanned product label over a confirmed count
// brings the count back, selected; the next Enter stores it again.
TEST_F(ScannerTest, LetterOverAConfirmedCountKeepsTheCount) {
    OpenDepartments("1045");
    device.prompts().occupancyAnswers = {QStringLiteral("80")};
    Key(Qt::Key_Return);
    CProdView* prod = ProdView();
    ASSERT_NE(prod, nullptr);
    Count("35");
    ListStep(-1);  // back to the counted product
    EXPECT_EQ(prod->Entry()->text(), QStringLiteral("35"));
    EXPECT_EQ(prod->Entry()->selectedText(), QStringLiteral("35"));

    const QString alpha = QStringLiteral(
        "message:You tried to insert an alphanumerical character, this is not allowed here. "
        "Please check if the alpha lock is turned off.");
    for (const char* typed : {"a", "BS-W"}) {
        SCOPED_TRACE(typed);
        device.prompts().clear();
        Type(typed);
        EXPECT_EQ(prod->Entry()->text(), QStringLiteral("35"));
        EXPECT_EQ(prod->Entry()->selectedText(), QStringLiteral("35"));
        EXPECT_TRUE(prod->Entry()->hasFocus());
        EXPECT_EQ(prod->OrderText(), QStringLiteral("-25"));
        EXPECT_FALSE(Messages().isEmpty());
        for (const QString& m : Messages()) EXPECT_EQ(m, alpha);
    }
    Key(Qt::Key_Return);  // the scanner's own Enter
    CCP* cupboard = doc->CustData().FindDeptByNr(12)->FindCPByNr(5);
    EXPECT_EQ(cupboard->GetQuantityText(0), QStringLiteral("35"));

    // An uncounted product: the field comes back empty, and typing goes on.
    EXPECT_EQ(doc->CurProductIndex, 1);
    prod->Entry()->selectAll();
    Key(Qt::Key_Backspace);
    Type("1a");
    EXPECT_EQ(prod->Entry()->text(), cupboard->GetQuantityText(1));
    Type("7");
    EXPECT_EQ(prod->Entry()->text(), QStringLiteral("7"));
}

// Fault 4, the department scan field: a code with a stray character keeps
// nothing; the field is empty and focused for the next scan.
TEST_F(ScannerTest, StrayCharacterEmptiesTheDepartmentScanField) {
    doc->Props.ScanDepartmentID = Flag::Of(true);
    CDeptCPView* view = OpenDepartments("1045");
    ASSERT_NE(view, nullptr);
    ListStep(1);  // line 1 (12-6) picked by the arrows
    device.prompts().clear();
    Type("12a");
    EXPECT_EQ(Messages(), QStringList({"message:Scan Department ID"}));
    EXPECT_TRUE(view->ScanField()->text().isEmpty());
    EXPECT_TRUE(view->ScanField()->hasFocus());
    Type("005");  // the rest of that scan: too short to be a code
    Key(Qt::Key_Return);
    ASSERT_EQ(frame->CurrentScreen(), Screen::DeptCP);
    EXPECT_EQ(Messages(),
              QStringList({"message:Scan Department ID", "message:Department does not exist!"}));
    EXPECT_TRUE(view->ScanField()->text().isEmpty());

    // The next scan is read whole.
    Type("12005");
    EXPECT_EQ(doc->SelCPNr, 5.0);
}

}  // namespace
