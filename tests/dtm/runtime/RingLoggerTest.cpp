// The file logger: the entry format against a fixed clock, levels, silence before
// configuration, the ring of files and its start file, and entries written from several
// threads at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "dtm/runtime/environment/WinOSInfo.h"
#include "dtm/runtime/logging/RingLogger.h"
#include "platform/base/VersionResource.h"
#include "platform/win32/Threads.h"
#include "tests/frame/TempFolder.h"

// The host program's version resource, which the log header names.
QUILLON_VERSION_RESOURCE(
    "ProductName\0Logger Host\0ProductVersion\0"
    "7, 6, 5, 4\0");

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Binary mode keeps every byte as stored, so sizes and line ends can be compared exactly. A file
// that cannot be opened reads as an empty string, not as an error, and the search for the
// configuration line in the rotation test leans on that.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the content is in the file before a
// logger opens it. Content already there is replaced.
void WriteFile(const std::string& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A clock that always reads the given local time.
std::function<SYSTEMTIME()> StoppedClock(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second,
                                         WORD milliseconds)
{
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    time.wMilliseconds = milliseconds;
    // The lambda holds its own copy of the time, so the clock stays valid after this function has
    // returned.
    return [time] { return time; };
}

// A logger with the clock stopped at 2024-03-05 07:08:09.045 whose debugger output is kept.
class LoggerFixture : public ::testing::Test {
protected:
    LoggerFixture()
        : logger_(CRingLogger::Environment{StoppedClock(2024, 3, 5, 7, 8, 9, 45),
                                           [this](const std::wstring& text) {
                                               // The callback runs on whichever thread is logging,
                                               // so it takes the same lock as Debug().
                                               std::lock_guard<std::mutex> lock(debugLock_);
                                               debug_ += WideToUtf8(text);
                                           }})
    {
    }

    // The attributes go into the element unescaped. Callers quote the values themselves:
    // "logLevel='3'" becomes <Configuration logLevel='3'/>.
    std::wstring Configuration(const std::string& attributes) const
    {
        return Utf8ToWide("<Configuration " + attributes + "/>");
    }
    // Puts outFile in front of the given attributes, so these must not name outFile again: XML
    // allows an attribute only once per element.
    bool ConfigureFile(const std::string& attributes)
    {
        return logger_.Configure(Configuration("outFile='" + temp_.File("dtm.log") + "' " + attributes).c_str());
    }
    // The entry prefix that the fixed clock gives on this thread.
    static std::string Prefix() { return "[2024-03-05  7:08:09.045] [TID=" + std::to_string(::GetCurrentThreadId()) + "] "; }
    std::string Debug()
    {
        std::lock_guard<std::mutex> lock(debugLock_);
        return debug_;
    }
    // Reads the file afresh on each call while the logger is still alive, so the tests also
    // require that an entry has reached the file by the time the logging call returns.
    std::string Log(const std::string& name = "dtm.log") const { return ReadFile(temp_.File(name)); }

    frametest::TempFolder temp_;
    std::mutex debugLock_;
    std::string debug_;
    // Declared last, so it is built after the lock and the text its callback uses, and destroyed
    // before them. Moving it up would let the callback reach members that do not exist yet or no
    // longer do.
    CRingLogger logger_;
};

}  // namespace

// ---- entry format

TEST_F(LoggerFixture, AnEntryHasThePrefixLevelContextAndItsLines)
{
    // Level 5 lets all the entries below through. The header precedes them in the file, which is
    // why the comparison further down is with the end of the log.
    ASSERT_TRUE(ConfigureFile("truncate='1' logLevel='5'"));
    EXPECT_TRUE(logger_.Log(3, L"TT-101", L"CDTMBase::_InitNew (./DTMBase.cpp:88)", L"Entry", L"detail \u00e4"));
    // An empty context drops the comma after the level, while an empty detail still takes up its
    // line.
    EXPECT_TRUE(logger_.Log(1, L"", L"Loc", L"Desc", L""));
    // Null pointers count as empty texts: the level line is followed by three empty lines.
    EXPECT_TRUE(logger_.Log(2, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(logger_.Write(L"plain line"));
    EXPECT_THAT(Log(), EndsWith(Prefix() + "Level: 3, TT-101\nCDTMBase::_InitNew (./DTMBase.cpp:88)\nEntry\ndetail \xC3\xA4\n" +
                                Prefix() + "Level: 1\nLoc\nDesc\n\n" +
                                Prefix() + "Level: 2\n\n\n\n" +
                                Prefix() + "plain line\n"));
    EXPECT_EQ(Debug(), "");
}

TEST_F(LoggerFixture, TheHeaderNamesTheHostAndRepeatsTheConfiguration)
{
    // Kept in a variable because the header must end with exactly this text, quotes and spacing
    // included.
    const std::wstring configuration =
        Configuration("outFile='" + temp_.File("dtm.log") + "' truncate='1' logLevel='LOG_LEVEL_INFO'");
    ASSERT_TRUE(logger_.Configure(configuration.c_str()));
    const std::string log = Log();
    const CWinOSInfo system;
    EXPECT_THAT(log, StartsWith(Prefix() + "OS Name:                  " + system.GetOSName().utf8() + "\n" + Prefix() +
                                "OS Version:               " + system.GetOSVersion().utf8() + "\n" + Prefix() +
                                "FrameApplicaion:          Logger Host\n"));
    // The version comes from the resource at the top, where it reads "7, 6, 5, 4"; the log shows
    // periods for the commas and keeps the blanks.
    EXPECT_THAT(log, HasSubstr("] FrameApplicaion Version:  7. 6. 5. 4\n"));
    EXPECT_THAT(log, EndsWith("] " + WideToUtf8(configuration) + "\n"));
}

// The fixture's clock shows the padding, with hour 7 as " 7" and 45 milliseconds as "045". This
// second clock has full-width values throughout, which must come out with nothing added.
TEST_F(LoggerFixture, HourIsPaddedWithABlankAndTheRestWithZeros)
{
    CRingLogger late(
        CRingLogger::Environment{StoppedClock(2031, 12, 31, 23, 59, 58, 999), [](const std::wstring&) {}});
    ASSERT_TRUE(late.Configure(Configuration("outFile='" + temp_.File("late.log") + "' truncate='1'").c_str()));
    late.Write(L"x");
    EXPECT_THAT(Log("late.log"), EndsWith("[2031-12-31 23:59:58.999] [TID=" + std::to_string(::GetCurrentThreadId()) + "] x\n"));
}

// ---- configuration and levels

TEST_F(LoggerFixture, NothingIsWrittenBeforeConfiguration)
{
    // Before Configure succeeds both calls report false, and the text is dropped: it reaches
    // neither the debugger output nor a file.
    EXPECT_FALSE(logger_.Log(1, L"ctx", L"loc", L"desc", L"text"));
    EXPECT_FALSE(logger_.Write(L"line"));
    EXPECT_EQ(Debug(), "");
    EXPECT_TRUE(temp_.Names().empty());
}

TEST_F(LoggerFixture, OnlyTheFirstSuccessfulConfigurationCounts)
{
    EXPECT_FALSE(logger_.Configure(L"<Configuration"));  // not XML: stays unconfigured
    // The folder does not exist, so the file cannot be opened. A failed attempt must leave the
    // logger open to a later configuration, which the ASSERT_TRUE below depends on.
    EXPECT_FALSE(logger_.Configure(Configuration("outFile='/nonexistent/quillon/dtm.log'").c_str()));
    EXPECT_FALSE(logger_.Log(1, L"", L"", L"refused", L""));
    ASSERT_TRUE(ConfigureFile("truncate='1'"));
    // A repeated call reports success but changes nothing: other.log is never created, and level 3
    // stays refused because the first configuration left the level at its default of 2.
    EXPECT_TRUE(logger_.Configure(Configuration("outFile='" + temp_.File("other.log") + "' logLevel='5'").c_str()));
    EXPECT_TRUE(logger_.Log(2, L"", L"", L"second", L""));
    EXPECT_FALSE(logger_.Log(3, L"", L"", L"info", L""));  // the level of the first configuration stands
    EXPECT_THAT(Log(), HasSubstr("\nsecond\n"));
    EXPECT_EQ(temp_.Names(), std::vector<std::string>{"dtm.log"});
    EXPECT_EQ(Debug(), "");
}

TEST_F(LoggerFixture, WithoutAnOutFileEntriesGoToTheDebuggerOutput)
{
    // A missing outFile and an empty one must behave alike. Each pass needs a new logger, since a
    // configured one ignores further configurations.
    for (const char* attributes : {"logLevel='1'", "outFile='' logLevel='1'"}) {
        CRingLogger logger(CRingLogger::Environment{[] { return SYSTEMTIME{}; },
                                                    [this](const std::wstring& text) { debug_ += WideToUtf8(text); }});
        debug_.clear();
        ASSERT_TRUE(logger.Configure(Configuration(attributes).c_str()));
        EXPECT_TRUE(logger.Log(1, L"", L"loc", L"to the debugger", L""));
        EXPECT_THAT(debug_, HasSubstr("] Level: 1\nloc\nto the debugger\n\n"));
    }
    EXPECT_TRUE(temp_.Names().empty());
}

TEST(LogLevels, ParseLogLevelKnowsTheExactNamesOnly)
{
    // Names must match in case and length. Anything else gives 1, the digit "4" included, although
    // logLevel='3' works as an attribute, so digits in the configuration are handled outside this
    // function.
    const std::pair<const wchar_t*, int> cases[] = {
        {L"LOG_LEVEL_ERROR", 1},         {L"LOG_LEVEL_WARNING", 2}, {L"LOG_LEVEL_INFO", 3},
        {L"LOG_LEVEL_TRACE", 4},         {L"LOG_LEVEL_LIBRARY_TRACE", 5},
        {L"log_level_trace", 1},         {L"LOG_LEVEL_TRACE ", 1},  {L"", 1}, {L"4", 1},
    };
    for (const auto& [text, expected] : cases) {
        // 99 is not an expected result, so a call that left the level untouched would fail the
        // comparison.
        int level = 99;
        ParseLogLevel(text, level);
        EXPECT_EQ(level, expected) << _bstr_t(text).utf8();
    }
}

TEST_F(LoggerFixture, TheConfiguredLevelFiltersEntries)
{
    struct Case {
        const char* attribute;
        int level;  // the most detailed level written
    };
    // Three rules meet here: no attribute gives level 2, a known name or a digit from 1 to 5 gives
    // that level, and whatever is not understood gives 1, including the out-of-range 0 and 7 and
    // the empty value.
    const Case cases[] = {
        {"", 2},
        {"logLevel='LOG_LEVEL_TRACE'", 4},
        {"logLevel='log_level_trace'", 1},
        {"logLevel='3'", 3},
        {"logLevel='LOG_LEVEL_INFO'", 3},
        {"logLevel='5'", 5},
        {"logLevel='LOG_LEVEL_LIBRARY_TRACE'", 5},
        {"logLevel='0'", 1},
        {"logLevel='7'", 1},
        {"logLevel=''", 1},
        {"logLevel='Verbose'", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        CRingLogger logger(CRingLogger::Environment{[] { return SYSTEMTIME{}; }, [](const std::wstring&) {}});
        for (int level = 1; level <= 5; ++level) EXPECT_FALSE(logger.IsLogged(level)) << "unconfigured";
        ASSERT_TRUE(logger.Configure(Configuration(c.attribute).c_str()));
        for (int level = 1; level <= 5; ++level) {
            // IsLogged and Log must agree, since callers may ask first and log afterwards. With
            // level 3, both are true for 1 to 3 and false for 4 and 5.
            EXPECT_EQ(logger.IsLogged(level), level <= c.level) << "level " << level;
            EXPECT_EQ(logger.Log(level, L"", L"", L"", L""), level <= c.level) << "level " << level;
        }
    }
}

// ---- ring of files

TEST(LogFileNames, SplitFilePathTakesTheExtensionOfTheFileNameOnly)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* extension;
    };
    // The last period of the file name separates the extension, so "dtm.old.log" splits into
    // "dtm.old" and "log", while the period in "/home/j.doe" is left alone. A file in the root
    // folder gets an empty folder, just like a bare name.
    const Case cases[] = {
        {L"/var/log/dtm.log", L"/var/log", L"dtm", L"log"},
        {L"dtm.txt", L"", L"dtm", L"txt"},
        {L"/var/log/dtm", L"/var/log", L"dtm", L""},
        {L"/home/j.doe/logs/dtm", L"/home/j.doe/logs", L"dtm", L""},
        {L"/var/log/dtm.old.log", L"/var/log", L"dtm.old", L"log"},
        {L"/dtm.log", L"", L"dtm", L"log"},
        {L"", L"kept", L"kept", L"kept"},
    };
    for (const Case& c : cases) {
        // The outputs start with a marker because an empty path must leave all three untouched, as
        // the last case expects.
        std::wstring folder = L"kept", name = L"kept", extension = L"kept";
        SplitFilePath(c.path, folder, name, extension);
        EXPECT_EQ(folder, c.folder) << _bstr_t(c.path).utf8();
        EXPECT_EQ(name, c.name) << _bstr_t(c.path).utf8();
        EXPECT_EQ(extension, c.extension) << _bstr_t(c.path).utf8();
    }
}

TEST(LogFileNames, RingFilesAreNumberedBeforeTheExtension)
{
    struct Case {
        const wchar_t* outFile;
        std::vector<std::wstring> names;
    };
    const Case cases[] = {
        {L"dtm.txt", {L"dtm.txt", L"dtm_1.txt", L"dtm_2.txt"}},
        {L"/tmp/quillon-no-such-folder/dtm", {L"/tmp/quillon-no-such-folder/dtm", L"/tmp/quillon-no-such-folder/dtm_1",
                                             L"/tmp/quillon-no-such-folder/dtm_2"}},
    };
    for (const Case& c : cases) {
        CRingLogger logger;
        // The result is ignored on purpose: the second path lies in a folder that should not
        // exist, so opening fails, yet the ring names must still be derived from it.
        logger.Configure((L"<Configuration outFile='" + std::wstring(c.outFile) + L"' truncate='1'/>").c_str());
        for (std::uint32_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(logger.RingFileName(i), c.names[i]);
    }
    // The first case names a file without a folder, which lands in the working directory and not
    // in a TempFolder, so it has to be removed by hand. A missing file is no error here.
    std::error_code ignored;
    std::filesystem::remove("dtm.txt", ignored);
}

TEST_F(LoggerFixture, TheRingRotatesThroughItsFilesAndBack)
{
    ASSERT_TRUE(ConfigureFile("truncate='1' maxSizeInBytes='100' numberOfMaxLogFiles='3' logLevel='1'"));
    // Every entry is longer than the limit, so each one finds its file past the limit and
    // moves on to the next file of the ring; the header lines already went round it. Entry i
    // names itself so that its file can be found.
    const std::vector<std::string> ring = {"dtm.log", "dtm_1.log", "dtm_2.log"};
    // Finds the file the header ended in, because the configuration is the header's last line. How
    // often the header went round depends on its length, so the start is searched for, not
    // assumed.
    std::size_t configurationFile = 0;
    while (configurationFile < ring.size() && Log(ring[configurationFile]).find("<Configuration") == std::string::npos) {
        ++configurationFile;
    }
    // Without this check a failed search would leave the index at 3, and the loop below would
    // compare against the wrong files.
    ASSERT_LT(configurationFile, ring.size());
    for (std::size_t i = 0; i < 7; ++i) {
        const std::wstring marker = L"entry-" + std::to_wstring(i) + L"-" + std::wstring(120, L'x');
        ASSERT_TRUE(logger_.Log(1, L"", L"", marker.c_str(), L""));
        // With the configuration in dtm_1.log (index 1), entry 0 belongs in (1 + 1 + 0) % 3 = 2,
        // dtm_2.log, and entry 1 in dtm.log. Seven entries go round the ring twice and begin a
        // third turn.
        const std::string& file = ring[(configurationFile + 1 + i) % ring.size()];
        // The whole file is compared, so a file the ring comes back to must have been emptied:
        // entry 3 replaces entry 0 instead of following it.
        EXPECT_EQ(Log(file), Prefix() + "Level: 1\n\n" + WideToUtf8(marker) + "\n\n") << "entry " << i;
    }
    EXPECT_EQ(temp_.Names(), ring);
    EXPECT_EQ(Debug(), "");
}

TEST_F(LoggerFixture, WithoutALimitTheFileNeverRotates)
{
    // No limit, a limit of zero and one that is not a number all mean the file may grow without
    // end, even though the ring has three files.
    for (const char* limit : {"", "maxSizeInBytes='0'", "maxSizeInBytes='abc'"}) {
        SCOPED_TRACE(limit);
        frametest::TempFolder folder;
        CRingLogger logger(CRingLogger::Environment{[] { return SYSTEMTIME{}; }, [](const std::wstring&) {}});
        const std::string path = folder.File("dtm.log");
        ASSERT_TRUE(logger.Configure(
            Configuration("outFile='" + path + "' truncate='1' numberOfMaxLogFiles='3' " + limit).c_str()));
        const std::wstring line(200, L'y');
        // Fifty lines of 200 characters make 10000 bytes before prefixes and line feeds, hence the
        // size expected below.
        for (int i = 0; i < 50; ++i) logger.Write(line.c_str());
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"dtm.log"});
        EXPECT_GT(ReadFile(path).size(), 10000u);
    }
}

TEST_F(LoggerFixture, ARingOfNoFilesIsARingOfOne)
{
    // A count of zero or one that is not a number is taken as one. Rotation then leads back to
    // dtm.log itself, and the latest line must still be in it afterwards.
    for (const char* files : {"numberOfMaxLogFiles='0'", "numberOfMaxLogFiles='many'"}) {
        SCOPED_TRACE(files);
        frametest::TempFolder folder;
        std::string debug;
        CRingLogger logger(CRingLogger::Environment{[] { return SYSTEMTIME{}; },
                                                    [&debug](const std::wstring& text) { debug += WideToUtf8(text); }});
        ASSERT_TRUE(logger.Configure(
            Configuration("outFile='" + folder.File("dtm.log") + "' truncate='1' maxSizeInBytes='100' " + files).c_str()));
        for (int i = 0; i < 5; ++i) logger.Write((L"line " + std::to_wstring(i)).c_str());
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"dtm.log"});
        EXPECT_THAT(ReadFile(folder.File("dtm.log")), EndsWith("line 4\n"));
        EXPECT_EQ(debug, "");
    }
}

TEST_F(LoggerFixture, AppendingStartsInTheFirstFileBelowTheLimit)
{
    // 2000 bytes are over the limit of 1000, so the start file is passed over. The second file
    // holds 10 bytes and takes the header and the entry, which leaves the third file uncreated.
    WriteFile(temp_.File("dtm.log"), std::string(2000, 'a'));
    WriteFile(temp_.File("dtm_1.log"), std::string(10, 'b'));
    ASSERT_TRUE(ConfigureFile("truncate='0' maxSizeInBytes='1000' numberOfMaxLogFiles='3'"));
    logger_.Log(1, L"", L"", L"appended", L"");
    EXPECT_EQ(Log("dtm.log"), std::string(2000, 'a'));
    EXPECT_THAT(Log("dtm_1.log"), StartsWith(std::string(10, 'b') + Prefix()));
    EXPECT_THAT(Log("dtm_1.log"), HasSubstr("\nappended\n"));
    EXPECT_FALSE(std::filesystem::exists(temp_.File("dtm_2.log")));
}

TEST_F(LoggerFixture, AppendingPastTheLimitRotatesAtTheNextEntry)
{
    WriteFile(temp_.File("dtm.log"), std::string(100, 'a'));
    ASSERT_TRUE(ConfigureFile("truncate='0' maxSizeInBytes='1000' numberOfMaxLogFiles='2'"));
    ASSERT_LT(Log("dtm.log").size(), 1000u);  // the header fits
    // The size is checked before an entry is written and the entry's own length does not count, so
    // this line still goes whole into dtm.log and carries it past 1000 bytes. Only the next entry
    // moves on.
    logger_.Write(std::wstring(900, L'z').c_str());  // dtm.log now past the limit
    logger_.Write(L"rotated");
    EXPECT_THAT(Log("dtm.log"), StartsWith(std::string(100, 'a')));
    // An exact match, because the header is written once at configuration and not repeated in the
    // files that follow.
    EXPECT_EQ(Log("dtm_1.log"), Prefix() + "rotated\n");
}

TEST_F(LoggerFixture, TruncateStartsAFreshFileZero)
{
    WriteFile(temp_.File("dtm.log"), "old content\n");
    WriteFile(temp_.File("dtm_1.log"), "older content\n");
    ASSERT_TRUE(ConfigureFile("truncate='1' maxSizeInBytes='1000' numberOfMaxLogFiles='3'"));
    EXPECT_THAT(Log("dtm.log"), StartsWith(Prefix()));
    // Truncating empties only the file the ring starts with; the others keep their content until
    // the ring reaches them.
    EXPECT_EQ(Log("dtm_1.log"), "older content\n");

    frametest::TempFolder kept;
    WriteFile(kept.File("dtm.log"), "old content\n");
    CRingLogger appending(CRingLogger::Environment{[] { return SYSTEMTIME{}; }, [](const std::wstring&) {}});
    // Only '1' is shown to truncate: 'yes' appends, so the header follows the old line.
    ASSERT_TRUE(appending.Configure(Configuration("outFile='" + kept.File("dtm.log") + "' truncate='yes'").c_str()));
    EXPECT_THAT(ReadFile(kept.File("dtm.log")), StartsWith("old content\n["));
}

TEST_F(LoggerFixture, AnEntryTheFileDoesNotTakeGoesToTheDebuggerOutput)
{
    // A full disk: the file opens, but no write reaches it.
    const std::string full = "/dev/full";
    if (!std::filesystem::exists(full)) GTEST_SKIP() << "no " << full;
    for (const char* limit : {"", "maxSizeInBytes='1000000'"}) {
        SCOPED_TRACE(limit);
        std::string debug;
        CRingLogger logger(CRingLogger::Environment{[] { return SYSTEMTIME{}; },
                                                    [&debug](const std::wstring& text) { debug += WideToUtf8(text); }});
        ASSERT_TRUE(logger.Configure(Configuration("outFile='" + full + "' " + limit).c_str()));
        // Log still reports success when the file refuses the entry, because the debugger output
        // has taken it. The second entry shows that the fallback holds beyond the first failure.
        EXPECT_TRUE(logger.Log(1, L"", L"", L"first entry", L""));
        EXPECT_TRUE(logger.Log(1, L"", L"", L"second entry", L""));
        EXPECT_THAT(debug, HasSubstr("\nfirst entry\n"));
        EXPECT_THAT(debug, HasSubstr("\nsecond entry\n"));
    }
}

// ---- threads

TEST_F(LoggerFixture, EntriesOfSeveralThreadsNeverInterleave)
{
    ASSERT_TRUE(ConfigureFile("truncate='1' logLevel='5'"));
    // Taken before any thread starts, so that cutting this many bytes off leaves just the threads'
    // entries.
    const std::size_t headerSize = Log().size();
    constexpr int kThreads = 4;
    constexpr int kEntries = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            const std::wstring location = L"thread-" + std::to_wstring(t);
            for (int i = 0; i < kEntries; ++i) logger_.Log(4, location.c_str(), L"L", L"D", L"T");
        });
    }
    for (std::thread& thread : threads) thread.join();
    const std::string entries = Log().substr(headerSize);
    for (int t = 0; t < kThreads; ++t) {
        // The pattern covers a whole entry of four lines, so an entry torn apart by another thread
        // would lower the count below 300.
        EXPECT_EQ(Count(entries, "Level: 4, thread-" + std::to_string(t) + "\nL\nD\nT\n"), std::size_t(kEntries));
    }
    // 4 threads with 300 entries of 4 lines make 4800 line feeds; any other number means lost or
    // stray text.
    EXPECT_EQ(Count(entries, "\n"), std::size_t(kThreads * kEntries * 4));
}

TEST(ProcessLogger, GetLoggerIsOneObject)
{
    // The process-wide logger exists without having been configured, and repeated calls hand out
    // the same object.
    EXPECT_NE(GetLogger(), nullptr);
    EXPECT_EQ(GetLogger(), GetLogger());
}
