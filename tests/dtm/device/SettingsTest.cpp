// The settings file and the logger configuration built from it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "dtm/device/DTMSettings.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"
#include "tests/frame/TempFolder.h"

namespace {

// A settings file with the given entries.
std::string Settings(const std::string& entries)
{
    return "<configuration><appSettings>" + entries + "</appSettings></configuration>";
}

// Both values differ from the defaults (10000 and false), so a case can tell an entry that was
// read from one that was skipped.
const std::string kCyclic = "<add key='CyclicParameterReading' TimeInterval='2500'/>";
const std::string kDispatch = "<add key='DispatchMessageOnWaitForResponse' TurnedOn='true'/>";

// The tests write a small settings document to a temporary folder, read it into a CDTMSettings and
// compare its members with the expected values. The logger tests go the other way: they fill the
// members directly and parse the XML text that BuildLoggerConfiguration makes of them. Two tests
// read the settings file from the source tree instead, to hold the values it ships with.
class SettingsTest : public ::testing::Test {
protected:
    CDTMSettings Read(const std::string& text)
    {
        const std::string path = folder.File("DTMSettings.xml");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before it is read. Truncating matters because all calls in a test use the
        // same path.
        std::ofstream(path, std::ios::trunc) << text;
        CDTMSettings settings;
        settings.Read(Utf8ToWide(path).c_str());
        return settings;
    }
    frametest::TempFolder folder;
};

// The cases fill this by position, so the order of the fields must stay in step with their
// initialisers.
struct Expected {
    std::wstring logLevel, logFilename, truncate, appBase, maxSize, files;
    ULONG interval;
    bool dispatch;
};

void ExpectSettings(const CDTMSettings& s, const Expected& e)
{
    EXPECT_EQ(s.LogLevel.str(), e.logLevel);
    EXPECT_EQ(s.LogFilename.str(), e.logFilename);
    EXPECT_EQ(s.Truncate.str(), e.truncate);
    EXPECT_EQ(s.AppBaseRelativePath.str(), e.appBase);
    EXPECT_EQ(s.maxSizeInBytes.str(), e.maxSize);
    EXPECT_EQ(s.numberOfMaxLogFiles.str(), e.files);
    EXPECT_EQ(s.CyclicTimeInterval, e.interval);
    EXPECT_EQ(s.DispatchMessageOnWaitForResponse, e.dispatch);
}

TEST_F(SettingsTest, ReadingStopsAtTheFirstFailureAndKeepsWhatItHas)
{
    // What a new CDTMSettings holds before anything is read: only the base path and the interval
    // have a value of their own.
    const Expected untouched{L"", L"", L"", L"Dorwick/DTMlogging", L"", L"", 10000, false};
    // A Logger entry with nothing but a file name gets level 1, truncation on, 1048576 bytes (1024
    // * 1024) and 3 files. The interval and the flag are still at their defaults, which marks a
    // reading that stopped after the logger.
    const Expected loggerDefaults{L"1", L"q.log", L"1", L"Dorwick/DTMlogging", L"1048576", L"3", 10000, false};
    // The logger is read first, then the interval, then the dispatch flag. A missing Logger entry
    // does not stop the reading, but a missing or unreadable interval does: with
    // TimeInterval='fast' the flag stays false although the file says 'true', while the logger
    // values already read are kept. A bad flag comes last, so the 2500 before it survives.
    const struct {
        const char* what;
        std::string text;
        Expected expected;
    } cases[] = {
        {"no file", "", untouched},
        {"no XML", "<configuration>", untouched},
        {"no Logger entry", Settings(kCyclic + kDispatch), {L"", L"", L"", L"Dorwick/DTMlogging", L"", L"", 2500, true}},
        {"only a file name", Settings("<add key='Logger' LogFilename='q.log'/>" + kCyclic + kDispatch),
         {L"1", L"q.log", L"1", L"Dorwick/DTMlogging", L"1048576", L"3", 2500, true}},
        {"every logger setting",
         Settings("<add key='Logger' LogLevel='4' LogFilename='a/b.log' Truncate='0' AppBaseRelativePath='X/Y' "
                  "maxSizeInBytes='99' numberOfMaxLogFiles='7'/>" + kCyclic),
         {L"4", L"a/b.log", L"0", L"X/Y", L"99", L"7", 2500, false}},
        {"no interval skips the dispatch flag",
         Settings("<add key='Logger' LogFilename='q.log'/><add key='CyclicParameterReading'/>" + kDispatch),
         loggerDefaults},
        {"an interval that is no number", Settings("<add key='Logger' LogFilename='q.log'/>"
                                                   "<add key='CyclicParameterReading' TimeInterval='fast'/>" + kDispatch),
         loggerDefaults},
        {"a flag that is no boolean",
         Settings(kCyclic + "<add key='DispatchMessageOnWaitForResponse' TurnedOn='yes'/>"),
         {L"", L"", L"", L"Dorwick/DTMlogging", L"", L"", 2500, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This case needs a path that was never written; the Read helper would create the file,
        // and an empty file is another case than none.
        if (std::string(c.what) == "no file") {
            CDTMSettings settings;
            settings.Read(Utf8ToWide(folder.File("absent.xml")).c_str());
            ExpectSettings(settings, c.expected);
            continue;
        }
        ExpectSettings(Read(c.text), c.expected);
    }
}

TEST_F(SettingsTest, DispatchFlagReadsTheBooleanTexts)
{
    const struct {
        const char* text;
        bool expected;
    } cases[] = {{"1", true}, {"true", true}, {"0", false}, {"false", false}, {"", false}};
    // The interval entry has to be there, since the flag is not reached without a readable one.
    for (const auto& c : cases)
        EXPECT_EQ(Read(Settings(kCyclic + "<add key='DispatchMessageOnWaitForResponse' TurnedOn='" + c.text + "'/>"))
                      .DispatchMessageOnWaitForResponse,
                  c.expected)
            << c.text;
}

TEST_F(SettingsTest, TheShippedFileLeavesLoggingOff)
{
    CDTMSettings settings;
    settings.Read(QUILLON_SOURCE_DIR L"/XML/DTMSettings.xml");
    // An empty text instead of a configuration document is how BuildLoggerConfiguration says that
    // there is nothing to log.
    EXPECT_EQ(settings.BuildLoggerConfiguration(L"/data"), _bstr_t(L""));
    EXPECT_EQ(settings.CyclicTimeInterval, 10000u);
}

// The attributes of the configuration document, by name.
std::map<std::wstring, std::wstring> Attributes(const _bstr_t& configuration)
{
    std::map<std::wstring, std::wstring> attributes;
    XmlDocument document = GetXMLLoader()->LoadFromString(configuration, false, nullptr);
    XmlNode root = document.documentElement();
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns a map.
    EXPECT_EQ(root.nodeName(), L"Configuration");
    XmlNodeList all = root.selectNodes(L"@*");
    // The list gives a null node after its last attribute, which ends the loop.
    for (XmlNode a = all.nextNode(); a; a = all.nextNode()) attributes[a.nodeName()] = a.text();
    return attributes;
}

TEST(LoggerConfiguration, LogFileGoesBelowTheApplicationDataFolder)
{
    // The path is the folder passed in, the default relative base, then the file name without its
    // first folder. "Logs/Sub/quillon.log" loses "Logs" and keeps "Sub/quillon.log"; a name
    // without a folder stays whole.
    const struct {
        const wchar_t* fileName;
        const wchar_t* outFile;
    } cases[] = {
        {L"quillon.log", L"/data/Dorwick/DTMlogging/quillon.log"},
        {L"Logs/quillon.log", L"/data/Dorwick/DTMlogging/quillon.log"},
        {L"Logs/Sub/quillon.log", L"/data/Dorwick/DTMlogging/Sub/quillon.log"},
    };
    for (const auto& c : cases) {
        CDTMSettings settings;
        settings.LogLevel = L"3";
        settings.LogFilename = c.fileName;
        settings.Truncate = L"0";
        settings.maxSizeInBytes = L"2048";
        settings.numberOfMaxLogFiles = L"5";
        // The maps are compared whole, so an attribute too many fails the test as well as a
        // missing one.
        const std::map<std::wstring, std::wstring> expected = {
            {L"outFile", c.outFile}, {L"truncate", L"0"},  {L"logLevel", L"3"},
            {L"maxSizeInBytes", L"2048"}, {L"numberOfMaxLogFiles", L"5"},
        };
        EXPECT_EQ(Attributes(settings.BuildLoggerConfiguration(L"/data")), expected) << c.fileName;
    }
}

TEST(LoggerConfiguration, LevelZeroOrNoFileNameKeepsLoggingOff)
{
    CDTMSettings settings;
    settings.LogFilename = L"quillon.log";
    // Each half breaks one condition only: first a file name with level 0, then level 2 without a
    // file name.
    settings.LogLevel = L"0";
    EXPECT_EQ(settings.BuildLoggerConfiguration(L"/data"), _bstr_t(L""));
    settings.LogLevel = L"2";
    settings.LogFilename = L"";
    EXPECT_EQ(settings.BuildLoggerConfiguration(L"/data"), _bstr_t(L""));
}

}  // namespace

namespace {

TEST_F(SettingsTest, CommunicationTimeoutsAreReadEachOnItsOwn)
{
    const CDTMSettings defaults = Read(Settings(""));
    EXPECT_EQ(defaults.ConnectTimeout, 10000u);
    EXPECT_EQ(defaults.DisconnectTimeout, 10000u);
    EXPECT_EQ(defaults.DataExchangeTimeout, 10000u);
    EXPECT_FALSE(defaults.ConnectOnSetCommunication);

    // There is no CyclicParameterReading entry here, yet these values are read: they do not depend
    // on the interval as the dispatch flag does. The bad Disconnect also leaves DataExchange,
    // which follows it, readable.
    const CDTMSettings read = Read(Settings("<add key='CommunicationTimeouts' Connect='3000' Disconnect='x' "
                                            "DataExchange='750'/><add key='ConnectOnSetCommunication' TurnedOn='1'/>"));
    EXPECT_EQ(read.ConnectTimeout, 3000u);
    EXPECT_EQ(read.DisconnectTimeout, 10000u) << "unreadable: the default";
    EXPECT_EQ(read.DataExchangeTimeout, 750u);
    EXPECT_TRUE(read.ConnectOnSetCommunication);

    // The shipped file names every value; the DTM connects at its first online access.
    CDTMSettings shipped;
    shipped.Read(QUILLON_SOURCE_DIR L"/XML/DTMSettings.xml");
    EXPECT_EQ(shipped.DataExchangeTimeout, 10000u);
    EXPECT_FALSE(shipped.ConnectOnSetCommunication);
}

}  // namespace
