#include "counting/CountingFixture.h"

#include "app/CIconButton.h"

#include "counting/ReviewLines.h"
#include "counting/RouteReview.h"

#include <QAction>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QMenu>

namespace {

// Every file and folder under the device root: contents and modification time.
QMap<QString, QString> FileTree(const QString& root) {
    QMap<QString, QString> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString entry = info.isDir() ? QStringLiteral("dir") : QStringLiteral("file ");
        if (!info.isDir()) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            entry += QString::fromLatin1(file.readAll().toHex()) + u' ' +
                     QString::number(info.lastModified().toMSecsSinceEpoch());
        }
        tree.insert(path.mid(root.size()), entry);
    }
    return tree;
}

// One consumption point holding one product of each case.
TEST(ReviewLinesTest, MarksWhatNeedsASecondLook) {
    TestDevice device;
    struct Case {
        const char* o;
        double n;
        const char* q;
        bool listed;
        const char* count;
        const char* order;
        const char* marks;
    };
    const Case cases[] = {
        {"N", 10, "8", true, "8", "2", ""},
        {"N", 10, "20", true, "20", "-10", "-"},  // twice the norm is not above it
        {"N", 10, "21", true, "21", "-11", "+-"},
        {"N", 10, "0", true, "0", "10", ""},
        {"N", 0, "1", true, "1", "-1", "+-"},  // stock of a product without a norm
        {"N", 0, "0", true, "0", "0", ""},
        {"N", 10, "", false, "", "", ""},  // not counted yet: not listed
        {"Y", 0, "", true, "", "", "?"},
        {"Y", 4, "6", true, "", "6", ""},
        {"Y", 0, "-3", true, "", "-3", "-"},
    };
    CCustomerData data;
    auto dept = std::make_unique<CDept>();
    dept->DeptNr = 12;
    dept->DeptName = QStringLiteral("Surgery");
    auto cp = std::make_unique<CCP>();
    cp->CPNr = 5;
    cp->CPName = QStringLiteral("Cupboard");
    int k = 0;
    for (const Case& c : cases) {
        ++k;
        cp->AddProduct(k, QStringLiteral("P%1").arg(k), QStringLiteral("Item %1").arg(k), QString(),
                       QString(), QString::fromLatin1(c.o), c.n, QString::fromLatin1(c.q),
                       QStringLiteral("N"), 0, -1);
    }
    dept->AddCP(std::move(cp));
    data.AddDept(std::move(dept));

    const std::vector<ReviewLine> lines = BuildReviewLines(data);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].kind, ReviewLine::Heading);
    EXPECT_EQ(lines[0].key, QStringLiteral("12-5"));
    EXPECT_EQ(lines[0].name, QStringLiteral("Surgery-Cupboard"));
    EXPECT_EQ(lines[0].status, CCP::StatusInProgress);
    size_t at = 1;
    k = 0;
    for (const Case& c : cases) {
        const QString item = QStringLiteral("Item %1").arg(++k);
        if (!c.listed) {
            for (const ReviewLine& line : lines) EXPECT_NE(line.product, item);
            continue;
        }
        ASSERT_LT(at, lines.size()) << item.toStdString();
        const ReviewLine& line = lines[at++];
        EXPECT_EQ(line.product, item);
        EXPECT_EQ(line.count, QString::fromLatin1(c.count)) << item.toStdString();
        EXPECT_EQ(line.norm, QString::number(c.n)) << item.toStdString();
        EXPECT_EQ(line.order, QString::fromLatin1(c.order)) << item.toStdString();
        EXPECT_EQ(MarkText(line.marks), QString::fromLatin1(c.marks)) << item.toStdString();
    }
    EXPECT_EQ(at, lines.size());
}

class ReviewTest : public CountingTest {
protected:
    RouteReview* Review() const { return frame->findChild<RouteReview*>(); }
    // F3 and the window system's activation of the review.
    RouteReview* OpenReview() {
        Key(Qt::Key_F3);
        QApplication::processEvents();
        return Review();
    }
    int CurrentLine() const {
        return DeptView()->List()->indexOfTopLevelItem(DeptView()->List()->currentItem());
    }
    QStringList ReviewRows() const {
        QStringList rows;
        QTreeWidget* list = Review()->List();
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < RouteReview::ColumnCount; ++c)
                cells << list->topLevelItem(r)->text(c);
            while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
            rows << cells.join(u'|');
        }
        return rows;
    }
};

// The review reads the counted CP from its file, a CP left as the import
// delivered it from the backup copy, and reports a damaged file without
// touching it; nothing is asked and no file changes.
TEST_F(ReviewTest, KeysOpenAndCloseItOverTheSameLineChangingNoFile) {
    OpenDepartments();
    ASSERT_NE(DeptView(), nullptr);
    // Surgery-Cupboard: bed sheets above twice the norm, pillow cases
    // counted, the blankets (an order item) left empty.
    device.prompts().occupancyAnswers = {QStringLiteral("50")};
    Key(Qt::Key_Return);
    ASSERT_NE(ProdView(), nullptr);
    Count("25");
    Count("12");
    device.prompts().okCancelAnswers = {1};
    Count("");
    ASSERT_NE(DeptView(), nullptr);
    ASSERT_EQ(CurrentLine(), 1);
    Key(Qt::Key_Down);  // Maternity-Store
    device.write(QStringLiteral("\\Linen_XML\\3_1045_R7_3003_42.xml"), "<Prds><Prd><i>3");

    const QMap<QString, QString> before = FileTree(device.root());
    const double dept = doc->SelDeptNr;
    const double cp = doc->SelCPNr;
    device.prompts().clear();

    QAction* action = frame->CommandAction(Cmd::Review);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(frame->ActionsMenu()->actions().contains(action));
    EXPECT_EQ(action->text(), QStringLiteral("Review\tF3"));

    // Each key that closes it, in turn.
    for (int closeKey : {Qt::Key_Escape, Qt::Key_Left}) {
        RouteReview* review = OpenReview();
        ASSERT_NE(review, nullptr);
        EXPECT_TRUE(review->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), review->List());
        const QStringList expected = {
            "12-5  Surgery-Cupboard",      "+-|Bed sheet 160x260|25|10|-15",
            "|Pillow case 60x80|12|20|8",  "?|Blanket 150x220||0",
            "12-6  Surgery-Trolley",       "3-1  Maternity-Store",
            "The products cannot be read",
        };
        EXPECT_EQ(ReviewRows(), expected);
        EXPECT_EQ(review->MarkedCount(), 2);
        QTreeWidget* list = review->List();
        // It opens at the department screen's line; the arrows walk the lines.
        EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 5);
        Key(Qt::Key_Up);
        Key(Qt::Key_Up);
        EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 3);
        Key(Qt::Key_Down);
        EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 4);
        EXPECT_EQ(frame->CurrentScreen(), Screen::DeptCP);

        Key(closeKey);
        QApplication::processEvents();
        EXPECT_EQ(Review(), nullptr) << closeKey;
        ASSERT_NE(DeptView(), nullptr);
        EXPECT_EQ(CurrentLine(), 2);
        EXPECT_EQ(doc->DeptLineIndex, 2);
        EXPECT_EQ(doc->SelDeptNr, dept);
        EXPECT_EQ(doc->SelCPNr, cp);
        EXPECT_EQ(QApplication::focusWidget(), DeptView()->List());
    }
    // The Back button as well.
    ASSERT_NE(OpenReview(), nullptr);
    Review()->BackButton()->click();
    Flush();
    EXPECT_EQ(Review(), nullptr);
    EXPECT_EQ(frame->CurrentScreen(), Screen::DeptCP);

    EXPECT_TRUE(device.prompts().shown.isEmpty()) << Messages().join(u'\n').toStdString();
    EXPECT_EQ(FileTree(device.root()), before);
    // Still the department screen's own keys afterwards.
    Key(Qt::Key_Up);
    EXPECT_EQ(CurrentLine(), 1);
}

// With scanning on the scan field has the focus: F3 is not typed into it,
// and the focus returns to it.
TEST_F(ReviewTest, OpensFromTheScanFieldAndGivesItTheFocusBack) {
    doc->Props.ScanDepartmentID = Flag::Of(true);
    CDeptCPView* view = OpenDepartments();
    ASSERT_NE(view, nullptr);
    Type("12");
    ASSERT_TRUE(view->ScanField()->hasFocus());
    device.prompts().clear();
    ASSERT_NE(OpenReview(), nullptr);
    Key(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(Review(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), view->ScanField());
    EXPECT_EQ(view->ScanField()->text(), QStringLiteral("12"));
    EXPECT_TRUE(device.prompts().shown.isEmpty());
}

// Allocation has no order quantity: no review there.
TEST_F(ReviewTest, OnlyTheOrderTaskOffersIt) {
    OpenDepartments();
    ASSERT_NE(frame->CommandAction(Cmd::Review), nullptr);
    doc->Task = 1;
    frame->BuildScreenMenu(Screen::DeptCP);
    EXPECT_EQ(frame->CommandAction(Cmd::Review), nullptr);
    Key(Qt::Key_F3);
    EXPECT_EQ(Review(), nullptr);
    EXPECT_EQ(frame->CurrentScreen(), Screen::DeptCP);
}

}  // namespace
