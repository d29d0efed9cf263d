// Starts the user-interface thread on the main thread before any test runs.
#include <cstdlib>

#include "tests/platform/ui/UiTestSupport.h"

namespace {

class UiEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ASSERT_TRUE(quillon::ui::StartUserInterface());
    }
    void TearDown() override { quillon::ui::StopUserInterface(); }
};

const auto* environment = testing::AddGlobalTestEnvironment(new UiEnvironment);

}  // namespace
