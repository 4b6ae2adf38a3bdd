#include <gtest/gtest.h>

#include "platform/linux/PkexecAccessSetup.h"

namespace {

// A helper that is not there is reported before anything asks for a
// password.
TEST(PkexecAccessSetup, AMissingHelperIsSaidAndNothingRuns) {
  platform::PkexecAccessSetup setup("/nonexistent/clavio-setup");
  EXPECT_FALSE(setup.Run());
  EXPECT_NE(setup.LastError().find("/nonexistent/clavio-setup"), std::string::npos);
}

}  // namespace
