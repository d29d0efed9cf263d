// The soft check: a failed one is logged with its condition and function and takes its recovery;
// where failed checks are fatal (every test program), it ends the process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dtm/runtime/logging/Check.h"
#include "tests/dtm/runtime/RecordingLog.h"

namespace check_test {

int Halved(int value)
{
    QUILLON_CHECK(value % 2 == 0, return -1);
    return value / 2;
}

// Failed checks are soft while it lives.
class SoftChecks {
public:
    SoftChecks() { ::unsetenv(kFatalChecksVariable); }
    ~SoftChecks() { ::setenv(kFatalChecksVariable, "1", 1); }
};

TEST(Check, AFailedCheckIsLoggedAndTakesItsRecovery)
{
    SoftChecks soft;
    quillon::test::ClearLog();
    EXPECT_EQ(Halved(4), 2);
    EXPECT_TRUE(quillon::test::LoggedEntries().empty()) << "a check that holds writes nothing";
    EXPECT_EQ(Halved(3), -1);
    const auto entries = quillon::test::LoggedEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, 1);
    EXPECT_EQ(entries[0].description, L"Check failed: value % 2 == 0");
    EXPECT_EQ(entries[0].location.rfind(L"check_test::Halved (./CheckTest.cpp:", 0), 0u) << entries[0].location;
}

TEST(CheckDeathTest, AFailedCheckIsFatalInTheTests)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_NE(std::getenv(kFatalChecksVariable), nullptr);
    EXPECT_DEATH(Halved(3), "Check failed: value % 2 == 0");
}

}  // namespace check_test
