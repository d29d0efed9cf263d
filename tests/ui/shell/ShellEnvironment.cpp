// Starts the user-interface thread on the main thread, as a frame's apartment thread, before
// any test runs.
#include <cstdlib>

#include "platform/com/Apartment.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

class ShellEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_TRUE(quillon::ui::StartUserInterface());
    }
    void TearDown() override
    {
        quillon::ui::StopUserInterface();
        CoUninitialize();
    }
};

const auto* environment = testing::AddGlobalTestEnvironment(new ShellEnvironment);

}  // namespace
