// The common services own the device-model logger and the name lookup; the logger maps
// severities to the process logger's levels; the method exceptions carry their texts.
#include <gtest/gtest.h>

#include "DeviceModel/model/CommonServices.h"
#include "DeviceModel/model/MethodExceptions.h"
#include "tests/dtm/runtime/RecordingLog.h"

using quillon::test::ClearLog;
using quillon::test::LoggedEntries;

TEST(DeviceModelLogger, SeveritiesMapToLoggerLevels)
{
    // Pairs of severity and expected level. Severities 0 to 3 move up by one, while 4 and the
    // out-of-range 7 and -1 all give 4.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 4}, {7, 4}, {-1, 4}};
    for (const auto& [severity, level] : cases) {
        EXPECT_EQ(CDeviceModelLogger::LevelOfSeverity(static_cast<DeviceModelSeverity>(severity)), level) << severity;
    }
}

TEST(DeviceModelLogger, EveryEntryCarriesTheModelContextAndNoLocation)
{
    ClearLog();
    {
        // The inner scope destroys the logger before the entries are read, so its closing message
        // is among them: one on creation, three from the calls and one on destruction make five.
        CDeviceModelLogger logger;
        logger.Log(DeviceModelSeverity::Error, L"Access violation!", L"detail");
        logger.Log(DeviceModelSeverity::Trace, L"trace", L"");
        logger.LogInfo(L"info", L"text");
    }
    const auto entries = LoggedEntries();
    // Must stop the test on a mismatch, because the loop below uses the entry index on the five
    // expected rows and would run past them.
    ASSERT_EQ(entries.size(), 5u);
    const std::pair<long, const wchar_t*> expected[] = {{3, L"Device Model Logger created."},
                                                        {1, L"Access violation!"},
                                                        {4, L"trace"},
                                                        {3, L"info"},
                                                        {3, L"Device Model Logger terminated."}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].level, expected[i].first) << i;
        EXPECT_EQ(entries[i].description, expected[i].second) << i;
        EXPECT_EQ(entries[i].context, L">>DeviceModel<<") << i;
        EXPECT_EQ(entries[i].location, L"") << i;
    }
    EXPECT_EQ(entries[1].detail, L"detail");
}

TEST(CommonServices, OwnOneLoggerAndOneLookup)
{
    CCommonServices services;
    ASSERT_NE(services.GetLogger(), nullptr);
    ASSERT_NE(services.GetNameLookup(), nullptr);
    // Asking twice must give the same object, not a new logger for each call.
    EXPECT_EQ(services.GetLogger(), services.GetLogger());
    services.GetNameLookup()->RegisterName(4, L"snsrValue");
    EXPECT_EQ(services.GetNameLookup()->GetIDForName(L"snsrValue"), 4);
    // Nothing is compared here; the call only has to work through the logger that the services
    // own.
    services.GetLogger()->Log(DeviceModelSeverity::Error, L"Access violation!", L"detail");
}

TEST(MethodExceptions, CarryTheirTexts)
{
    // The same text is offered twice, narrow through what() and wide through GetText().
    EXPECT_STREQ(cancel_exception().what(), "BuiltIn canceled!");
    EXPECT_EQ(cancel_exception().GetText(), L"BuiltIn canceled!");
    EXPECT_STREQ(method_abort_exception().what(), "Method aborted");
    EXPECT_STREQ(invalid_message_exception().what(), "Input message is invalid!");

    CBuiltInAbortException abort(7, L"aborted");
    EXPECT_EQ(abort.GetCode(), 7);
    // No value was passed to the constructor, so it reads as 0; the text, in contrast, can be
    // replaced after construction.
    EXPECT_EQ(abort.GetValue(), 0);
    abort.SetText(L"changed");
    EXPECT_EQ(abort.GetText(), L"changed");
}
