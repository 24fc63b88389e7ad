/*
 * Checks that damaged or missing product and customer files on the device leave stored counts
 * intact and the screens usable, and that the occupancy dialog filters its field. Each test builds
 * its state through the CountingTest fixture or a bare TestDevice, then inspects files, screen
 * contents and prompts.
 */
#include "counting/CountingFixture.h"

#include <QLineEdit>

namespace {

TEST_F(CountingTest, DamagedOrMissingFilesNeverLoseStoredCounts) {
    OpenDepartments();
    device.prompts().occupancyAnswers = {QStringLiteral("80")};
    Key(Qt::Key_Return);
    Count("1");
    Count("2");
    Count("3");
    const QString counted = Working("3_1045_R7_3012_40.xml");
    ASSERT_TRUE(counted.contains(QStringLiteral("<q>3</q>")));

    // A damaged product file of the next line: kept aside, told, and the
    // CP shown from the laundry's copy.
    const QByteArray damaged("<Prds><Prd><i>1</i><d>Go");
    // The next line's product file is cut short: opening it keeps the bytes in a .damaged copy,
    // shows one message naming the file and still lists products, while the counted file of the
    // previous CP stays byte for byte the same.
    device.write(QStringLiteral("\\Linen_XML\\3_1045_R7_3012_41.xml"), damaged);
    device.prompts().occupancyAnswers = {QStringLiteral("80")};
    device.prompts().clear();
    Key(Qt::Key_Return);
    ASSERT_NE(ProdView(), nullptr);
    EXPECT_GT(Rows(ProdView()->List()), 0);
    EXPECT_EQ(device.read(QStringLiteral("\\Linen_XML\\3_1045_R7_3012_41.xml.damaged")), damaged);
    ASSERT_EQ(device.prompts().of(QStringLiteral("message")).size(), 1);
    EXPECT_TRUE(device.prompts()
                    .of(QStringLiteral("message"))
                    .first()
                    .text.contains(QStringLiteral("3_1045_R7_3012_41.xml")));
    Key(Qt::Key_Escape);
    ASSERT_NE(DeptView(), nullptr);
    EXPECT_EQ(Working("3_1045_R7_3012_40.xml"), counted);
    EXPECT_EQ(Column(DeptView()->List(), 2).first(), QStringLiteral("Done"));
}

TEST_F(CountingTest, ConsumptionPointWithoutProductsIsEmpty) {
    OpenDepartments("2210");
    ASSERT_NE(DeptView(), nullptr);
    Key(Qt::Key_Down);  // "Empty shelf" has no product file
    Key(Qt::Key_Return);
    ASSERT_NE(ProdView(), nullptr);
    EXPECT_EQ(Rows(ProdView()->List()), 0);
    // Typing and Return on the empty list go back to the department screen without marking either
    // line counted.
    Type("5");
    Key(Qt::Key_Return);
    ASSERT_NE(DeptView(), nullptr);
    EXPECT_EQ(Column(DeptView()->List(), 2), QStringList({"To Do", "To Do"}));
}

TEST_F(CountingTest, RouteWithoutCustomerDataShowsNoLines) {
    // Without the route's customer file in Backup_XML the department list is empty, Return stays
    // on that screen and Escape goes back to customer selection.
    device.fs().remove(QStringLiteral("\\Linen_XML\\Backup_XML\\3_2210_C2.xml"));
    OpenDepartments("2210");
    ASSERT_NE(DeptView(), nullptr);
    EXPECT_EQ(DeptView()->List()->topLevelItemCount(), 0);
    Key(Qt::Key_Return);
    EXPECT_EQ(frame->CurrentScreen(), Screen::DeptCP);
    Key(Qt::Key_Escape);
    EXPECT_EQ(frame->CurrentScreen(), Screen::CustDay);
}

TEST(OccupancyDialog, FiltersDigitsAndRestoresTheLastValue) {
    TestDevice device;
    // The lambda returns the text it is given unchanged.
    COccupancyDlg dlg(
        QStringLiteral("Surgery"), QStringLiteral("85"),
        [](int, const QString& text) { return text; }, false);
    QLineEdit* field = dlg.Field();
    // Setting text runs the dialog's filter: the letter is stripped, and text left empty is
    // replaced by the previous value 85, each with a message.
    field->setText(QStringLiteral("7x"));
    EXPECT_EQ(field->text(), QStringLiteral("7"));
    field->setText(QStringLiteral("x"));
    EXPECT_EQ(field->text(), QStringLiteral("85"));  // nothing left: the previous value
    EXPECT_EQ(device.prompts().texts().size(), 2);
    EXPECT_TRUE(device.prompts().texts().first().startsWith(
        QStringLiteral("You tried to insert an alphanumerical character")));

    field->clear();
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Percentage(), QString());  // stored as 0
}

}  // namespace
