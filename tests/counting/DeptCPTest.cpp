/*
 * Drives the department and consumption point screen (screen 3) of customer 1045. It covers
 * picking lines by scanned code, keeping the line index in range on return from the product
 * screen, the export and leave checks, keeping the name column width, the support trace, the
 * status cell colours and the progress text. In the fixture data the three lines are 12/5
 * Surgery-Cupboard, 12/6 Surgery-Trolley and 3/1 Maternity-Store, in that order. DeptTest adds
 * CurrentLine to read the selected row and CountLine to count one whole line.
 */
#include "counting/CountingFixture.h"

#include "config/GridLayout.h"
#include "config/Log.h"

#include <QAbstractButton>
#include <QHeaderView>

namespace {

class DeptTest : public CountingTest {
protected:
    // Row of the current item; Qt gives -1 when there is no current item.
    int CurrentLine() const {
        return DeptView()->List()->indexOfTopLevelItem(DeptView()->List()->currentItem());
    }
    // Counts every product of the picked line (occupancy answered) and returns.
    void CountLine(const char* value) {
        // Queued before Advance to answer the occupancy prompt that entering a line shows.
        device.prompts().occupancyAnswers = {QStringLiteral("50")};
        // Each Count confirms one product. The loop ends when the last product returns to screen
        // 3, so all products of the line get the same value.
        frame->OnScreenCommand(Cmd::Advance);
        while (ProdView()) Count(value);
    }
};

TEST_F(DeptTest, ScannedCodesPickTheirLine) {
    doc->Props.ScanDepartmentID = Flag::Of(true);
    CDeptCPView* view = OpenDepartments();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->ScanField()->hasFocus());
    struct Case {
        const char* code;
        int line;  // selected afterwards
        const char* message;
    };
    const Case cases[] = {
        {"012006", 1, ""},
        {"3001", 2, ""},
        {"12005", 0, ""},
        {"123", 0, "message:Department does not exist!"},
        {"99001", 0, "message:Department does not exist!"},
        {"1x2006", 0, "message:Scan Department ID"},  // nothing of it is kept
    };
    for (const Case& c : cases) {
        // Focus leaves the scan field and comes back, so every case starts with a freshly focused,
        // empty field.
        view->ScanField()->clear();
        frame->ActiveView()->setFocus();
        view->ScanField()->setFocus();
        device.prompts().clear();
        Type(c.code);
        EXPECT_EQ(CurrentLine(), c.line) << c.code;
        if (QByteArray(c.message).startsWith("message:Scan")) {
            EXPECT_EQ(Messages(), QStringList({QString::fromLatin1(c.message)})) << c.code;
            continue;
        }
        // A known code: only the selection is checked.
        if (!*c.message)
            continue;
        Key(Qt::Key_Return);  // the scanner's Enter
        EXPECT_EQ(Messages(), QStringList({QString::fromLatin1(c.message)})) << c.code;
        EXPECT_TRUE(view->ScanField()->text().isEmpty()) << c.code;
        EXPECT_EQ(frame->CurrentScreen(), Screen::DeptCP) << c.code;
    }

    // A known code with Enter goes on to that line's products.
    view->ScanField()->clear();
    Type("3001");
    // Enter on a selected line opens its products after the occupancy answer, setting the selected
    // department 3 and point 1.
    device.prompts().occupancyAnswers = {QStringLiteral("60")};
    Key(Qt::Key_Return);
    ASSERT_NE(ProdView(), nullptr);
    EXPECT_EQ(doc->SelDeptNr, 3.0);
    EXPECT_EQ(doc->SelCPNr, 1.0);
}

// On return the product screen adds 1 to DeptLineIndex, so the test stores one less. Screen 3 then
// sees 11, beyond the three lines, which it clamps to the last row 2, and -1, which it clamps to
// row 0.
TEST_F(DeptTest, LineIndexIsClampedAndArrowsStep) {
    struct Case {
        int indexOnReturn;  // DeptLineIndex after the product screen added its 1
        int selected;
    };
    OpenDepartments();
    for (const Case c : {Case{11, 2}, Case{-1, 0}}) {
        device.prompts().occupancyAnswers = {QStringLiteral("50")};
        Key(Qt::Key_Return);
        ASSERT_NE(ProdView(), nullptr);
        doc->DeptLineIndex = c.indexOnReturn - 1;
        device.prompts().okCancelAnswers = {1};
        // Escape with answer 1 confirms leaving the product screen.
        Key(Qt::Key_Escape);
        ASSERT_NE(DeptView(), nullptr);
        EXPECT_EQ(CurrentLine(), c.selected) << c.indexOnReturn;
    }
    // From row 0, three Downs stop at the last row (1, 2, 2). Each step sets the selected
    // department and point of its row.
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(CurrentLine(), 2);
    EXPECT_EQ(doc->SelDeptNr, 3.0);
    Key(Qt::Key_Up);
    EXPECT_EQ(CurrentLine(), 1);
    EXPECT_EQ(doc->SelCPNr, 6.0);
}

// The handler records the call and reports success. Export only warns when nothing is counted,
// asks first when only part is counted, and exports without asking when all lines are counted,
// then goes back to screen 2.
TEST_F(DeptTest, ExportLeaveCheck) {
    bool exported = false;
    frame->SetExportHandler([&] {
        exported = true;
        return true;
    });
    OpenDepartments();

    // Nothing counted anywhere: nothing to export.
    frame->OnScreenCommand(Cmd::Export);
    EXPECT_EQ(Messages(), QStringList({"message:There are no counts filled to be exported"}));
    EXPECT_FALSE(exported);
    EXPECT_EQ(frame->CurrentScreen(), Screen::DeptCP);

    // Some counted: asked first; Cancel stays.
    CountLine("1");
    device.prompts().clear();
    device.prompts().okCancelAnswers = {2};
    // One line of three is counted. Cancel (2) to the question keeps everything as it is.
    frame->OnScreenCommand(Cmd::Export);
    const auto asked = device.prompts().of(QStringLiteral("okCancel"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Question"));
    EXPECT_EQ(asked[0].text,
              QStringLiteral("Not all departments are counted!\nDo you want to export them ?"));
    EXPECT_FALSE(exported);

    // Back asks the same with its own question.
    device.prompts().clear();
    device.prompts().okCancelAnswers = {2};
    Key(Qt::Key_Escape);
    EXPECT_EQ(device.prompts().of(QStringLiteral("okCancel")).value(0).text,
              QStringLiteral("Not all departments are counted!\nDo you want to continue ?"));
    EXPECT_EQ(frame->CurrentScreen(), Screen::DeptCP);

    // All done: the export starts when the offer is taken.
    device.prompts().okCancelAnswers = {2};  // "No" to the first offer
    CountLine("1");
    CountLine("1");
    EXPECT_FALSE(exported);
    device.prompts().clear();
    frame->OnScreenCommand(Cmd::Export);
    EXPECT_TRUE(exported);
    EXPECT_TRUE(device.prompts().of(QStringLiteral("okCancel")).isEmpty());
    EXPECT_EQ(frame->CurrentScreen(), Screen::CustDay);
}

TEST_F(DeptTest, NameColumnWidthIsKept) {
    CDeptCPView* view = OpenDepartments();
    // The column width is 47% of the list width less 13, truncated: a usable width of 400 gives
    // 188, and after the resize it gives 200.
    const int usable = view->List()->contentsRect().width() - 13;
    EXPECT_EQ(view->List()->columnWidth(1), int(usable * 0.47));
    view->List()->header()->resizeSection(1, usable / 2);
    EXPECT_TRUE(doc->ColumnWidthChanged);
    Key(Qt::Key_Escape);  // back to screen 2 (nothing counted: OK)
    // The changed width is stored as a fraction of the usable width when leaving the screen.
    EXPECT_EQ(ReadGridLayout(QString()), QStringLiteral("0.50"));
    frame->OnScreenCommand(Cmd::Advance);
    Flush();
    ASSERT_NE(DeptView(), nullptr);
    EXPECT_EQ(DeptView()->List()->columnWidth(1), int(usable * 0.50));
}

// What the user did, once per action, in the support staff's trace.
TEST_F(DeptTest, ActionsAreLoggedOnce) {
    // Debug mode makes each action write a line to Mervo.log.
    doc->Props.DebugModeActive = Flag::Of(true);
    OpenDepartments();
    Key(Qt::Key_Down);  // the Trolley line
    device.prompts().occupancyAnswers = {QStringLiteral("50")};
    Key(Qt::Key_Return);
    ASSERT_NE(ProdView(), nullptr);
    ProdView()->Entry()->selectAll();
    Type("4");
    qobject_cast<QAbstractButton*>(ProdView()->Control(CProdView::IdNext))->click();
    Flush();
    ASSERT_NE(DeptView(), nullptr);
    const QString log =
        QString::fromLatin1(device.read(QStringLiteral("\\Linen_XML\\Log\\Mervo.log")));
    // Keeps the text after the first tab; a line with no tab is kept whole, since indexOf gives
    // -1.
    QStringList lines;  // without the time stamps
    for (const QString& line : log.split(u'\n', Qt::SkipEmptyParts))
        lines << line.mid(line.indexOf(u'\t') + 1);
    const QStringList expected = {
        "Load data for customer  =  1045  day =  3  route =  R7",
        "DEP. SELECTION deptNumber =  12  consPointNumber =  5  deptName =  Surgery-Cupboard  "
        "status =  To Do",
        "DEP. SELECTION deptNumber =  12  consPointNumber =  6  deptName =  Surgery-Trolley  "
        "status =  To Do",
        "DEP. SELECTION Button NEXT pressed ",
        "Button NEXT Pressed",
        "Update productDesc =  Gown  size =  L  FM =  Hung  enteredQty =  4",
        "DEP. SELECTION deptNumber =  3  consPointNumber =  1  deptName =  Maternity-Store  "
        "status =  To Do",
        "Load data for customer  =  1045  day =  3  route =  R7",  // the all-done check
    };
    // Joined and compared as std::string so that a mismatch prints both logs in full. Any doubled
    // line makes the comparison fail.
    EXPECT_EQ(lines.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

}  // namespace

namespace {

// The status is a cell in its colour with dark text, also on the selected
// line (yellow text on white, or white text on the selection, is unreadable).
TEST_F(DeptTest, StatusIsAColouredCellWithDarkTextOnEveryLine) {
    CDeptCPView* view = OpenDepartments();
    ASSERT_NE(view, nullptr);
    QTreeWidget* list = view->List();
    ASSERT_EQ(list->currentItem(), list->topLevelItem(0));
    // The grab is in device pixels, so each logical point is scaled by the device pixel ratio
    // below.
    const QImage shot = list->viewport()->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    for (int row : {0, 1}) {
        // The row's rectangle limited to column 2's x range. The height of 10000 only spans the
        // row, whatever it is.
        const QRect cell = list->visualItemRect(list->topLevelItem(row))
                               .intersected(QRect(list->header()->sectionPosition(2), 0,
                                                  list->header()->sectionSize(2), 10000));
        const QPoint edge(cell.left() + 2, cell.center().y());
        // The style's focus frame may tint the current line a little.
        const QColor fill = shot.pixelColor(edge * ratio);
        // Two pixels in from the cell's left edge the fill must be a strong red: red above 220,
        // with green and blue together below 60.
        EXPECT_GT(fill.red(), 220) << row;
        EXPECT_LT(fill.green() + fill.blue(), 60) << row;
        // The largest possible sum, 3 × 255. Any pixel summing below 200 on the middle scan line
        // counts as dark text.
        int darkest = 255 * 3;
        for (int x = cell.left() + 4; x < cell.right() - 2; ++x) {
            const QColor c = shot.pixelColor(QPoint(x, cell.center().y()) * ratio);
            darkest = std::min(darkest, c.red() + c.green() + c.blue());
        }
        EXPECT_LT(darkest, 200) << "dark text on line " << row;
    }
}

}  // namespace

namespace {

// Progress in the status line: CPs done on the department screen, products
// counted on the product screen.
TEST_F(DeptTest, ProgressFiguresFollowTheCounts) {
    ASSERT_NE(OpenDepartments(), nullptr);
    // Three consumption points, none done yet.
    EXPECT_EQ(DeptView()->ProgressText(), QStringLiteral("0 of 3 done"));
    device.prompts().occupancyAnswers = {QStringLiteral("50")};
    frame->OnScreenCommand(Cmd::Advance);
    ASSERT_NE(ProdView(), nullptr);
    // The first line has three products, and each confirmed count raises the first figure by one.
    EXPECT_EQ(ProdView()->ProgressText(), QStringLiteral("0 of 3"));
    Count("4");
    EXPECT_EQ(ProdView()->ProgressText(), QStringLiteral("1 of 3"));
    Count("5");
    Count("6");
    // The third count closes the product screen, and the line counts as done.
    ASSERT_NE(DeptView(), nullptr);
    EXPECT_EQ(DeptView()->ProgressText(), QStringLiteral("1 of 3 done"));
}

}  // namespace
