// The monkey player's own report of what went wrong.
#include "driver/Monkey.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <stdexcept>

#include "LaunchedStage.h"

namespace pel::test {
namespace {

class MonkeyReport : public LaunchedStage {};

// An exception that escapes the game during a run is a fault of the run: it is reported with the
// frame, the screen, the action in progress and the seed to replay, not left to end the program.
TEST_F(MonkeyReport, AnUncaughtExceptionIsReportedWithFrameAndAction) {
  launch("monkey");
  ASSERT_FALSE(HasFatalFailure());
  Session s;
  launch_->bind(s);
  s.restart = [] { throw std::runtime_error("the launch broke"); };
  std::ostringstream err;
  Monkey monkey(s, err, 7);
  int rc = -1;
  EXPECT_NO_THROW(rc = monkey.run(200000));
  EXPECT_EQ(rc, 70);
  std::string out = err.str();
  EXPECT_TRUE(std::regex_search(
      out, std::regex("monkey: seed 7: frame [1-9][0-9]* on [a-z0-9]+, after restart:\n"
                      "  unexpected error \\(an exception nothing caught\\): the launch broke\n"
                      "  replay: pelmora --headless --monkey 7 --frames 200000\n")))
      << out;
}

}  // namespace
}  // namespace pel::test
