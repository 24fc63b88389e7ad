/*
 * Drives the product screen through the CountingTest fixture with simulated keys and scripted
 * prompt answers, then checks the entry field, the shown messages, the stored quantities of
 * department 12's CP 5 and the working XML files. OpenProducts reaches the screen by answering the
 * occupancy prompt, so tests that need other prompt answers set them after it. Tests that loop
 * over customers or languages rebuild the application between passes with CloseApp and MakeApp, so
 * each pass starts from the same files.
 */
#include "counting/CountingFixture.h"

#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>

namespace {

// The product screen of the first line of a customer.
class ProdTest : public CountingTest {
protected:
    // Clearing the prompts after the occupancy answer leaves Messages() holding only what the test
    // itself causes; customer 2210 asks no occupancy, so the answer goes unused there.
    CProdView* OpenProducts(const char* id = "1045") {
        OpenDepartments(id);
        device.prompts().occupancyAnswers = {QStringLiteral("80")};
        Key(Qt::Key_Return);
        device.prompts().clear();
        return ProdView();
    }
    CCP* Cupboard() { return doc->CustData().FindDeptByNr(12)->FindCPByNr(5); }
};

TEST_F(ProdTest, EntryFilterKeepsDigitsAndTheAllowedMinus) {
    struct Case {
        const char* id;  // 1045 allows no negative stock, 2210 does
        const char* typed;
        const char* field;
        QStringList messages;
    };
    const QString alpha = QStringLiteral(
        "message:You tried to insert an alphanumerical character, this is not allowed here. "
        "Please check if the alpha lock is turned off.");
    // Customer 1045 treats a minus as a disallowed character and caps the field at four digits
    // without a message, while 2210 keeps the minus and answers a fifth digit with the range
    // message; in "1a2" the letter brings back the empty stored value selected, so only the 2
    // remains.
    const Case cases[] = {
        {"1045", "-5", "5", {alpha}},
        // After the message the stored value (none yet) is back and selected.
        {"1045", "1a2", "2", {alpha}},
        {"1045", "12345", "1234", {}},
        {"2210", "-9999", "-9999", {}},
        {"2210", "1-2", "2", {alpha}},
        {"2210",
         "12345",
         "1234",
         {QStringLiteral("message:Please enter a number between -9999 and 9999!")}},
    };
    for (const Case& c : cases) {
        CProdView* prod = OpenProducts(c.id);
        ASSERT_NE(prod, nullptr) << c.id;
        // Selecting all and erasing empties the field first, so the typed keys alone decide its
        // text.
        prod->Entry()->selectAll();
        Key(Qt::Key_Backspace);
        Type(c.typed);
        EXPECT_EQ(prod->Entry()->text(), QString::fromLatin1(c.field)) << c.typed;
        EXPECT_EQ(Messages(), c.messages) << c.typed;
        CloseApp();
        MakeApp();
    }
}

TEST_F(ProdTest, RefusedEntriesChangeNothing) {
    CProdView* prod = OpenProducts();
    Count("6");  // stored for the first product
    // Count stores the entry and moves on; stepping back returns to the product holding 6, which
    // every refused entry must leave untouched.
    ListStep(-1);
    struct Case {
        const char* entry;
        const char* message;
    };
    const Case cases[] = {
        {"1-2", "Invalid data entered!"},
        {"-", "Invalid data entered!"},
        {"-5", "Please enter a number between 0 and 9999!"},
    };
    for (const Case& c : cases) {
        device.prompts().clear();
        prod->Entry()->setText(QString::fromLatin1(c.entry));  // as pasted, past the filter
        Key(Qt::Key_Return);
        // Each refusal shows exactly one message and keeps the field, the stored quantity and the
        // current product index as they were.
        EXPECT_EQ(Messages(), QStringList({QStringLiteral("message:") + c.message})) << c.entry;
        EXPECT_EQ(prod->Entry()->text(), QStringLiteral("6")) << c.entry;
        EXPECT_EQ(Cupboard()->GetQuantityText(0), QStringLiteral("6")) << c.entry;
        EXPECT_EQ(doc->CurProductIndex, 0) << c.entry;
    }
}

// The allocation screen refuses the same entry by the same rule.
TEST_F(ProdTest, LoneMinusIsRefusedWithNegativeStock) {
    CProdView* prod = OpenProducts("2210");
    ASSERT_NE(prod, nullptr);
    ASSERT_EQ(doc->NegStockYN, QStringLiteral("Y"));
    // With negative stock allowed the filter lets a lone minus through, so the refusal comes only
    // at Return, which stores nothing and leaves the CP unchanged.
    Key(Qt::Key_Minus, QStringLiteral("-"));
    EXPECT_EQ(prod->Entry()->text(), QStringLiteral("-"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Messages(), QStringList({QStringLiteral("message:Invalid data entered!")}));
    const CCP* cp = doc->CustData().FindDeptByNr(doc->SelDeptNr)->FindCPByNr(doc->SelCPNr);
    EXPECT_EQ(cp->GetQuantityText(0), QString());
    EXPECT_EQ(doc->CurProductIndex, 0);
    EXPECT_FALSE(cp->IsChanged());
}

TEST_F(ProdTest, QuantityHeaderFitsInEveryShippedLanguage) {
    for (const QString& language : AllLanguages()) {
        UseLanguage(language);
        CProdView* prod = OpenProducts();
        ASSERT_NE(prod, nullptr) << language.toStdString();
        // Fails naming the language whose column headers or size, finish, norm or order labels are
        // cut off; a screenshot is kept for each language.
        EXPECT_EQ(ClippedHeaders(prod->List()), QStringList()) << language.toStdString();
        EXPECT_EQ(ClippedLabels(prod, {CProdView::IdSizeLabel, CProdView::IdFinishLabel,
                                        CProdView::IdNormLabel, CProdView::IdOrderLabel}),
                  QStringList())
            << language.toStdString();
        KeepScreenshot(QStringLiteral("prod_") + language);
        EXPECT_GT(prod->List()->columnWidth(0), prod->List()->columnWidth(1));
        CloseApp();
        MakeApp();
    }
}

TEST_F(ProdTest, LastProductWithGapsAsksBeforeLeaving) {
    CProdView* prod = OpenProducts();
    Count("1");
    Count("");  // empty: acceptable, stays uncounted
    EXPECT_EQ(Cupboard()->GetQuantityText(1), QString());
    EXPECT_EQ(Cupboard()->GetAllocatedQuantity(1), 25.0);  // aq = dq
    // The first okCancel answer, 2, cancels the question asked after counting the last product;
    // the second, 1, confirms it when Return is pressed again.
    device.prompts().okCancelAnswers = {2, 1};
    Count("2");
    ASSERT_EQ(ProdView(), prod);  // Cancel: back on the last product
    EXPECT_EQ(doc->CurProductIndex, 2);
    const auto asked = device.prompts().of(QStringLiteral("okCancel"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text,
              QStringLiteral("Not all products are counted/ordered.\nGo to next department ?"));

    // Confirming goes to the department screen with this line In Progress, and the working file
    // holds the last count.
    Key(Qt::Key_Return);  // OK this time
    ASSERT_NE(DeptView(), nullptr);
    EXPECT_EQ(Column(DeptView()->List(), 2).first(), QStringLiteral("In Progress"));
    EXPECT_TRUE(Working("3_1045_R7_3012_40.xml").contains(QStringLiteral("<q>2</q>")));
}

TEST_F(ProdTest, LeavingWithNothingCountedDropsTheProductFile) {
    OpenProducts();
    // Answering 1 to leaving with nothing counted removes the product file, so the line shows To
    // Do again.
    device.prompts().okCancelAnswers = {1};
    Key(Qt::Key_Escape);
    ASSERT_NE(DeptView(), nullptr);
    EXPECT_FALSE(device.exists(QStringLiteral("\\Linen_XML\\3_1045_R7_3012_40.xml")));
    EXPECT_EQ(Column(DeptView()->List(), 2).first(), QStringLiteral("To Do"));
    EXPECT_EQ(doc->DeptLineIndex, 1);
}

TEST_F(ProdTest, ServerQuantitiesPrefillAndLockFixedOrder) {
    // With BDE on, column 1 is prefilled with 8, 25 and 6, and a prefilled cell is drawn red until
    // a count replaces it; the product after the counted one shows its prefilled 6 with fixed
    // order checked and the radio buttons disabled.
    doc->Props.BDE = Flag::Of(true);
    CProdView* prod = OpenProducts();
    EXPECT_EQ(Column(prod->List(), 1), QStringList({"8", "25", "6"}));
    EXPECT_EQ(CellColour(prod->List(), 0, 1), QColor(255, 51, 51));
    EXPECT_EQ(prod->Entry()->text(), QStringLiteral("8"));
    Count("9");
    EXPECT_EQ(Cell(prod->List(), 0, 1), QStringLiteral("9"));
    EXPECT_NE(CellColour(prod->List(), 0, 1), QColor(255, 51, 51));
    ListStep(+1);
    EXPECT_EQ(prod->Entry()->text(), QStringLiteral("6"));
    EXPECT_TRUE(prod->FixedOrderChecked());
    EXPECT_FALSE(prod->RadiosEnabled());
}

TEST_F(ProdTest, FixedPropertyChoosesFixedOrderForAnEmptyOrderItem) {
    // With Fixed on, the empty ORDER item gets fixed order checked yet keeps its radios enabled,
    // and its count is written with the x element set to Y.
    doc->Props.Fixed = Flag::Of(true);
    CProdView* prod = OpenProducts();
    ListStep(+1);
    ListStep(+1);
    EXPECT_EQ(prod->KindText(), QStringLiteral("ORDER"));
    EXPECT_TRUE(prod->FixedOrderChecked());
    EXPECT_TRUE(prod->RadiosEnabled());
    Count("4");  // the last product; leaving with the others uncounted (OK)
    EXPECT_TRUE(
        Working("3_1045_R7_3012_40.xml").contains(QStringLiteral("<q>4</q>\r\n\t\t<x>Y</x>")));
}

TEST_F(ProdTest, SequenceMovesReorderTheStoredProducts) {
    CProdView* prod = OpenProducts();
    // Down swaps the current product with the next one, AllDown and AllUp move it to the end or
    // the start, and CurProductIndex follows the moved product each time.
    frame->OnScreenCommand(Cmd::Down);  // Bed sheet below Pillow case
    EXPECT_EQ(Column(prod->List(), 0), QStringList({"Pillow case", "Bed sheet", "Blanket"}));
    EXPECT_EQ(doc->CurProductIndex, 1);
    frame->OnScreenCommand(Cmd::AllDown);
    EXPECT_EQ(Column(prod->List(), 0), QStringList({"Pillow case", "Blanket", "Bed sheet"}));
    EXPECT_EQ(doc->CurProductIndex, 2);
    frame->OnScreenCommand(Cmd::AllDown);  // already last: nothing moves
    frame->OnScreenCommand(Cmd::Up);
    EXPECT_EQ(Column(prod->List(), 0), QStringList({"Pillow case", "Bed sheet", "Blanket"}));
    frame->OnScreenCommand(Cmd::AllUp);
    EXPECT_EQ(Column(prod->List(), 0), QStringList({"Bed sheet", "Pillow case", "Blanket"}));
    EXPECT_EQ(doc->CurProductIndex, 0);
    // Bed sheet goes last again; the three counts then fill the products in the shown order, and
    // the file stores them in that order.
    frame->OnScreenCommand(Cmd::AllDown);
    ListStep(-1);
    ListStep(-1);
    ListStep(-1);  // stops at the first product
    EXPECT_EQ(doc->CurProductIndex, 0);
    Count("1");  // Pillow case, now first
    Count("2");
    Count("3");
    const QString file = Working("3_1045_R7_3012_40.xml");
    EXPECT_LT(file.indexOf(QStringLiteral("Pillow case")), file.indexOf(QStringLiteral("Blanket")));
    EXPECT_LT(file.indexOf(QStringLiteral("Blanket")), file.indexOf(QStringLiteral("Bed sheet")));
}

TEST_F(ProdTest, OccupancyIsAskedPerDepartmentAndCanBeCancelled) {
    OpenDepartments();
    // A nullopt answer cancels the occupancy prompt: the screen stays and the department keeps Occ
    // 80; the prompt's caption is the department name.
    device.prompts().occupancyAnswers = {std::nullopt};
    Key(Qt::Key_Return);
    EXPECT_EQ(frame->CurrentScreen(), Screen::DeptCP);  // cancelled: stays
    EXPECT_EQ(doc->CustData().FindDeptByNr(12)->Occ, 80);
    const auto asked = device.prompts().of(QStringLiteral("occupancy"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Surgery"));

    // An emptied field is accepted and written to the customer file as Occ 0 once the product
    // screen is left.
    device.prompts().occupancyAnswers = {QString()};  // cleared field
    Key(Qt::Key_Return);
    ASSERT_NE(ProdView(), nullptr);
    device.prompts().okCancelAnswers = {1};
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Working("3_1045_R7.xml").contains(QStringLiteral("<Occ>0</Occ>")));
}

TEST_F(ProdTest, CustomerWithoutOccupancyGoesStraightToProducts) {
    OpenProducts("2210");
    EXPECT_NE(ProdView(), nullptr);
    EXPECT_TRUE(device.prompts().of(QStringLiteral("occupancy")).isEmpty());
}

}  // namespace

namespace {

TEST_F(ProdTest, AllocatedEntryStoresTheAllocatedQuantity) {
    CProdView* prod = OpenProducts();
    Count("6");  // q 6, aq = dq 8 - 6
    ListStep(-1);
    EXPECT_EQ(Cupboard()->GetAllocatedQuantity(0), 2.0);
    // Allocated mode shows the stored allocated quantity; Return stores the typed value as the
    // allocated quantity only, leaves the count at 6, ends the mode and moves to the next product.
    frame->OnScreenCommand(Cmd::Allocated);
    frame->OnScreenCommand(Cmd::Allocated);  // twice: the field holds no count to keep
    EXPECT_TRUE(prod->IsAllocatedMode());
    EXPECT_EQ(prod->Entry()->text(), QStringLiteral("2"));
    prod->Entry()->selectAll();
    Type("5");
    Key(Qt::Key_Return);
    EXPECT_FALSE(prod->IsAllocatedMode());
    EXPECT_EQ(Cupboard()->GetAllocatedQuantity(0), 5.0);
    EXPECT_EQ(Cupboard()->GetQuantityText(0), QStringLiteral("6"));
    EXPECT_EQ(doc->CurProductIndex, 1);
}

}  // namespace

namespace {

// True when the label's text, drawn in the label's own font, is no wider than the label.
bool Fits(const QLabel* label) {
    return QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width();
}

// Titles too long for the screen shrink, then end in "…"; never cut mid-word.
TEST_F(ProdTest, LongTitlesShrinkThenEndInAnEllipsis) {
    CCustDayView* custDay = OpenCustDay();
    ASSERT_NE(custDay, nullptr);
    auto* title = qobject_cast<QLabel*>(custDay->Control(Ctl::Title));
    EXPECT_EQ(title->text(), QStringLiteral("Customer/Day/Route Selection"));
    EXPECT_TRUE(Fits(title));
    CloseApp();
    MakeApp();

    OpenDepartments("1045");
    const struct {
        const char* dept;
        const char* cp;
        bool elided;
    } cases[] = {{"Orthopaedics", "Cupboard", false},
                 {"Orthopaedic Surgery and Traumatology", "Cupboard near the lifts", true}};
    for (const auto& c : cases) {
        CDept* surgery = doc->CustData().FindDeptByNr(12);  // reloaded on every return
        ASSERT_NE(surgery, nullptr);
        surgery->DeptName = QString::fromLatin1(c.dept);
        for (const auto& cp : surgery->CPs()) cp->CPName = QString::fromLatin1(c.cp);
        device.prompts().occupancyAnswers = {QStringLiteral("80")};
        frame->OnScreenCommand(Cmd::Advance);
        ASSERT_NE(ProdView(), nullptr);
        title = qobject_cast<QLabel*>(ProdView()->Control(Ctl::Title));
        EXPECT_TRUE(Fits(title)) << c.dept;
        // The title joins department and CP name with a hyphen; when elided it must still fit, end
        // in U+2026 and carry the full text as its tool tip.
        const QString full = QString::fromLatin1(c.dept) + u'-' + QString::fromLatin1(c.cp);
        if (c.elided) {
            EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
            EXPECT_EQ(title->toolTip(), full);
        } else {
            EXPECT_EQ(title->text(), full);
        }
        // Going back asks about uncounted products; answering 1 returns to the department screen
        // for the next case.
        device.prompts().okCancelAnswers = {1};
        frame->OnScreenCommand(Cmd::Back);
        Flush();
    }
}

}  // namespace
