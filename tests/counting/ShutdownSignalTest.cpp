// A system shutdown, a closed terminal or Ctrl-C while a count is on screen:
// the signal saves what Exit saves, asks nothing, and the program ends with
// status 0.
#include "CountingFixture.h"

#include "app/ShutdownSignals.h"

#include <QTimer>

#include <unistd.h>
#include <csignal>

namespace {

class ShutdownSignalTest : public CountingTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShutdownSignalTest, SavesTheConfirmedCountWithoutAsking) {
    ASSERT_NE(OpenDepartments("1045"), nullptr);
    device.prompts().occupancyAnswers = {QStringLiteral("85")};
    Key(Qt::Key_Return);
    ASSERT_NE(ProdView(), nullptr);
    Count("12");  // the bed sheet confirmed; the CP is not finished, nothing on file yet
    ASSERT_FALSE(Working("3_1045_R7_3012_40.xml").contains(QStringLiteral("<q>12</q>")));
    const auto shownBefore = device.prompts().shown.size();

    int stops = 0;
    ShutdownSignals shutdown([&] {
        ++stops;
        SaveForShutdown(*frame);
    });
    ASSERT_TRUE(shutdown.IsActive());
    const int number = GetParam();
    QTimer::singleShot(0, [number] { kill(getpid(), number); });
    EXPECT_EQ(QCoreApplication::exec(), 0);

    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(Working("3_1045_R7_3012_40.xml").contains(QStringLiteral("<q>12</q>")));
    EXPECT_TRUE(Working("3_1045_R7.xml").contains(QStringLiteral("<Status>1</Status>")));
    EXPECT_EQ(device.prompts().shown.size(), shownBefore);
    EXPECT_FALSE(doc->CustData().IsModified());
}

INSTANTIATE_TEST_SUITE_P(Signals, ShutdownSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
