/*
 * Checks how the document and the frame behave when the device's file system refuses a save. The
 * fixture puts one customer's route file and one product file on the device, selects that customer
 * and loads department 12, item 40. Count then changes a quantity and flags the data as modified.
 * Faults set on the test file system make the next save fail, and Told counts the Counts not saved
 * messages shown.
 */
#include "app/FrameTestShell.h"

#include "store/CCustomerData.h"
#include "store/CDept.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kWork = u"\\Linen_XML\\"_s;
const QString kCp40 = u"3_1045_R7_12_40.xml"_s;

}  // namespace

// The frame and the document with counts that the medium may refuse.
class SaveFailureFrameTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        device.makeDirs(u"\\Linen_XML\\Log"_s);
        device.write(kWork + u"3_1045_R7.xml"_s, Fixture(u"store/3_1045_R7.xml"_s));
        device.write(kWork + kCp40, Fixture(u"store/"_s + kCp40));
        CCustomerData& data = doc.CustData();
        ASSERT_TRUE(data.Select(u"R7"_s, 1045, 3, 7001, u"Wednesday"_s, u"Route 7"_s, 9001,
                                u"A&B <x>"_s, 501, nullptr));
        // LoadProducts answers 0 when the product file has loaded.
        ASSERT_EQ(data.LoadProducts(12, 40), 0);
    }
    void Count(const QString& quantity) {
        doc.CustData().FindDept(12)->FindCP(40)->SetQuantityText(1, quantity);
        doc.CustData().SetModified(true);
    }
    int Told() {
        int n = 0;
        for (const auto& shown : device.prompts().of(u"message"_s))
            n += shown.caption == u"Counts not saved"_s;
        return n;
    }
};

TEST_F(SaveFailureFrameTest, TheUserIsToldOncePerFailure) {
    Count(u"6"_s);
    device.fs().setFaults({0, false});
    EXPECT_FALSE(doc.SaveCurrentData(false));
    // The same failure twice in a row brings no second message.
    EXPECT_FALSE(doc.SaveCurrentData(false));
    ASSERT_EQ(Told(), 1);
    const QString text = device.prompts().of(u"message"_s).first().text;
    EXPECT_TRUE(text.contains(u"kept in memory"_s));
    EXPECT_TRUE(text.contains(u"free some space"_s));

    device.fs().setFaults({});
    EXPECT_TRUE(doc.SaveCurrentData(false));
    // Once the faults are cleared, the count that was held in memory reaches the file.
    EXPECT_TRUE(device.read(kWork + kCp40).contains("<q>6</q>"));
    // A new failure later is a new message.
    Count(u"7"_s);
    device.fs().setFaults({-1, true});
    EXPECT_FALSE(doc.SaveCurrentData(false));
    EXPECT_EQ(Told(), 2);
}

TEST_F(SaveFailureFrameTest, PendingCountsKeepTheSelectionAndAskBeforeExit) {
    WriteData(u"7"_s, {0});
    ASSERT_TRUE(frame.Start());
    frame.OnScreenCommand(Cmd::Start);
    // Start and then Department walk from the start screen to the department screen.
    frame.OnScreenCommand(Cmd::Department);
    ASSERT_EQ(frame.CurrentScreen(), Screen::DeptCP);
    frame.show();
    Count(u"6"_s);
    device.fs().setFaults({0, false});

    // Back to the customer screen would leave the counts behind: refused, and said why.
    frame.OnScreenCommand(Cmd::Back);
    // The script's canLeave is still true, so the screen itself does not hold Back; the message
    // count ties the refusal to the failed save.
    EXPECT_EQ(frame.CurrentScreen(), Screen::DeptCP);
    EXPECT_EQ(Told(), 1);

    // Exit asks; No keeps the program and the counts.
    device.prompts().clear();
    // The Exit question is answered No.
    device.prompts().messageAnswers = {Prompts::AnswerNo};
    frame.ExecuteCommand(Cmd::Exit);
    EXPECT_TRUE(frame.isVisible());
    ASSERT_EQ(device.prompts().of(u"message"_s).size(), 1);
    EXPECT_TRUE(device.prompts().of(u"message"_s).first().text.contains(u"Exit anyway?"_s));
    EXPECT_EQ(doc.CustData().FindDept(12)->FindCP(40)->GetQuantityText(1), u"6"_s);

    // With space again, Exit saves and closes without a question.
    device.fs().setFaults({});
    device.prompts().clear();
    frame.ExecuteCommand(Cmd::Exit);
    // Without faults, Exit saves, closes the frame and asks nothing.
    EXPECT_FALSE(frame.isVisible());
    EXPECT_TRUE(device.prompts().of(u"message"_s).isEmpty());
    EXPECT_TRUE(device.read(kWork + kCp40).contains("<q>6</q>"));
}
