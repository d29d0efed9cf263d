// The command line of quillon-frame and the hexadecimal byte arrays of the channel documents.
#include <gtest/gtest.h>

#include <map>

#include "frame/CommandLine.h"
#include "frame/HexText.h"

namespace {
using frame::FrameOptions;
using frame::ParseCommandLine;
using frame::UsageError;
using namespace std::chrono_literals;

// An empty argument list is a valid line, and these defaults are what a plain run gets. Changing
// one of them changes the behaviour of every job that does not name the option.
TEST(CommandLine, DefaultsRunTheMainJob)
{
    const FrameOptions o = ParseCommandLine({});
    EXPECT_FALSE(o.help);
    EXPECT_EQ(o.progId, "Quillon.DTMCore");
    EXPECT_EQ(o.fdtVersion, "1.2.1");
    EXPECT_FALSE(o.wireTime) << "the wire's time is modelled only when asked";
    EXPECT_EQ(o.timeout, 10000ms);
    EXPECT_TRUE(o.dialogAnswers.empty());
    EXPECT_EQ(o.until, frame::JobStage::Project) << "the whole job unless asked otherwise";
}

// Mixes the two spellings, "--name value" and "--name=value", in one line, so both have to reach
// the same fields. Options that may be repeated, such as --answer and --device-fault, are given
// once in each form to show that they collect into one list in the order of the line.
TEST(CommandLine, EveryOptionIsTaken)
{
    const FrameOptions o = ParseCommandLine({"--register", "/x/libQuillon.so", "--registry=/tmp/r.reg", "--progid",
                                             "Other.DTM", "--tag", "T-9", "--project", "p.qfp", "--schemas", "/s",
                                             "--fdt", "1.2", "--answer", "buttonYes", "--answer=buttonCancel",
                                             "--ask", "--address", "15", "--wire-time", "--timeout", "250",
                                             "--no-answer-timeout=40", "--job-timeout", "9000", "--user-level",
                                             "observer", "--until", "device-type", "--quiet", "--upload", "--download",
                                             "--cancel-transfers", "--device-type", "4660", "--device-fault",
                                             "42:6", "--device-fault=38:127", "-h"});
    EXPECT_EQ(o.registerLibraries, std::vector<std::string>{"/x/libQuillon.so"});
    EXPECT_EQ(o.registryFile, "/tmp/r.reg");
    EXPECT_EQ(o.progId, "Other.DTM");
    EXPECT_EQ(o.tag, "T-9");
    EXPECT_EQ(o.projectFile, "p.qfp");
    EXPECT_EQ(o.schemaFolder, "/s");
    EXPECT_EQ(o.fdtVersion, "1.2");
    EXPECT_EQ(o.dialogAnswers, (std::vector<std::string>{"buttonYes", "buttonCancel"}));
    EXPECT_TRUE(o.askDialogs);
    EXPECT_EQ(o.shortAddress, 15);
    EXPECT_TRUE(o.wireTime);
    EXPECT_EQ(o.timeout, 250ms);
    EXPECT_EQ(o.noAnswerTimeout, 40ms);
    EXPECT_EQ(o.jobTimeout, 9000ms);
    EXPECT_EQ(o.userLevel, "observer");
    EXPECT_EQ(o.until, frame::JobStage::DeviceType);
    EXPECT_TRUE(o.quiet);
    EXPECT_TRUE(o.upload);
    EXPECT_TRUE(o.download);
    EXPECT_TRUE(o.cancelTransfers);
    EXPECT_EQ(o.deviceType, 4660);
    // Each COMMAND:CODE text is split at the colon into a pair, so "42:6" becomes {42, 6}. 127 is
    // the highest code accepted, as the refusals in kBadLines show.
    EXPECT_EQ(o.deviceFaults, (std::vector<std::pair<int, int>>{{42, 6}, {38, 127}}));
    // The short form -h stands last and sets a flag only; the options before it are still parsed
    // and kept.
    EXPECT_TRUE(o.help);
}

TEST(CommandLine, TheDayTakesEveryStepAndTheChangesKeepTheirOrder)
{
    // The second --set shows that the name ends at the first equals sign: "descriptor=a=b" gives
    // the name descriptor and the value "a=b". The tag is set twice on purpose, and both entries
    // must survive, because changes is an ordered list and not a map.
    const FrameOptions o =
        ParseCommandLine({"--day", "--set", "tag=TI-101", "--set", "descriptor=a=b", "--set=tag=PT 7"});
    // --day alone switches on the wait for the online state and both transfers; none of them is
    // named on the line.
    EXPECT_TRUE(o.day && o.waitOnline && o.upload && o.download);
    EXPECT_EQ(o.changes, (std::vector<std::pair<std::string, std::string>>{
                             {"tag", "TI-101"}, {"descriptor", "a=b"}, {"tag", "PT 7"}}));
    EXPECT_FALSE(ParseCommandLine({}).day);
}

// One refused command line. The reason is a piece of the message and not all of it, so wording
// around it may change without touching the table.
struct BadLine {
    std::vector<std::string> arguments;
    const char* reason;
};

// Covers unknown names, missing, empty or superfluous values, and both ends of the numeric ranges.
// For example, 64 and -1 lie just outside the addresses 0 to 63, "10s" is refused because trailing
// letters are not ignored, and the twenty-digit timeout must be refused as a number too large to
// hold. The rows for --set differ by name: an empty or lower-case tag fails the packed-ASCII rule,
// while an empty descriptor only lacks a value.
const BadLine kBadLines[] = {
    {{"--frobnicate"}, "unknown option --frobnicate"},
    {{"project.qfp"}, "unexpected argument"},
    {{"--tag"}, "--tag needs a value"},
    {{"--quiet=yes"}, "--quiet takes no value"},
    {{"--fdt", "2.0"}, "--fdt takes 1.2 or 1.2.1"},
    {{"--answer", "buttonMaybe"}, "--answer takes a button name"},
    {{"--address", "64"}, "from 0 to 63"},
    {{"--address", "-1"}, "from 0 to 63"},
    {{"--timeout", "0"}, "--timeout takes a number"},
    {{"--timeout", "10s"}, "--timeout takes a number"},
    {{"--timeout", ""}, "--timeout takes a number"},
    {{"--no-answer-timeout", "99999999999999999999"}, "takes a number"},
    {{"--user-level", "admin"}, "--user-level takes observer"},
    {{"--until", "forever"}, "--until takes class, create"},
    {{"--tag="}, "--tag needs a value, not an empty one"},
    {{"--project", ""}, "--project needs a value, not an empty one"},
    {{"--project-wait", "0"}, "--project-wait takes a number"},
    {{"--set", "tag"}, "--set takes tag=VALUE"},
    {{"--set", "=3"}, "--set takes tag=VALUE or a device parameter's NAME=VALUE (--list lists the names)"},
    {{"--set", "gain;rm=3"}, "(--list lists the names)"},
    {{"--set", "tag="}, "one to eight packed-ASCII characters"},
    {{"--set", "tag=TOOLONGTAG"}, "one to eight packed-ASCII characters"},
    {{"--set", "tag=ti-101"}, "one to eight packed-ASCII characters"},
    {{"--set", "descriptor="}, "--set descriptor takes a value"},
    {{"--method", "a b"}, "--method takes a method's name"},
    {{"--device-fault", "42"}, "--device-fault takes COMMAND:CODE"},
    {{"--device-fault", "256:6"}, "--device-fault takes a number from 0 to 255, not '256'"},
    {{"--device-fault", "42:0"}, "--device-fault takes a number from 1 to 127, not '0'"},
    {{"--device-fault", "42:x"}, "--device-fault takes a number from 1 to 127"},
    {{"--language", "fr"}, "--language takes en or de, not 'fr'"},
    {{"--language", "DE"}, "--language takes en or de"},
    {{"--method", ""}, "--method needs a value"},
    {{"--screenshot", "/tmp/pictures"}, "--screenshot goes with --gui"},
    {{"--output", "doc.xml"}, "--output takes the document of one --documentation ID"},
    {{"--documentation", "2", "--documentation", "3", "--output", "doc.xml"}, "one --documentation ID"},
};

TEST(CommandLine, WrongLinesAreRefusedWithAReason)
{
    for (const BadLine& line : kBadLines) {
        try {
            ParseCommandLine(line.arguments);
            // Reached only if the parser returned normally. An exception of another type is not
            // caught here and fails the test, so each refusal has to be a UsageError.
            ADD_FAILURE() << line.arguments.front() << " was accepted";
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(line.reason), std::string::npos) << e.what();
        }
    }
}

// Options a job would leave undone without a word: a step the window or the stage of --until does
// not reach, a second fault for one command. Each is refused naming what it leaves out; what the
// window and the stage do run is taken.
struct OptionsTogether {
    // A complete line whose options are each valid alone; only their combination is judged.
    std::vector<std::string> arguments;
    // Compared as a part of the message, like BadLine's reason. Null marks a line that must parse
    // without an exception.
    const char* refusal;  // null: taken
};

// The rows pin down which options are named and where the limits lie. A refused --day is reported
// as --day alone, without the upload and download it implies. The stage matters per option:
// --until communication is far enough for --set descriptor, --method and the transfers, but not
// for --set tag, which needs the saved project. Likewise --documentation is refused at environment
// and taken at config. Two faults are refused for the same command even when their codes are
// equal, while two commands may share a code.
const OptionsTogether kTogether[] = {
    {{"--gui", "--set", "descriptor=X", "--method", "AlarmAck", "--download"},
     "--gui opens the frame's window and runs no job step: it does not run --set, --method and --download"},
    {{"--gui", "--day"}, "it does not run --day ("},
    {{"--gui", "--upload", "--list", "--online", "--ask"}, "--upload, --list, --online and --ask"},
    {{"--gui", "--set", "tag=TI-1"}, "it does not run --set tag ("},
    {{"--gui", "--until", "config"}, "it does not run --until ("},
    {{"--gui", "--documentation", "2", "--output", "d.xml"}, "--documentation and --output"},
    {{"--gui", "--device-fault", "0:5", "--device-type", "4660", "--address", "3", "--user-level", "observer",
      "--language", "de", "--screenshot", "shots", "--answer", "buttonOk"},
     nullptr},
    {{"--until", "config", "--set", "descriptor=X"},
     "--set needs the DTM online, which --until config stops before (--until communication goes online)"},
    {{"--until", "create", "--method", "AlarmAck"}, "--method needs the DTM online, which --until create stops before"},
    {{"--until", "device-type", "--upload", "--download", "--list"},
     "--upload, --download and --list need the DTM online"},
    {{"--until", "environment", "--documentation", "2"}, "--documentation needs the DTM configured"},
    {{"--until", "config", "--day"}, "--day needs the project saved, which --until config stops before"},
    {{"--until", "communication", "--set", "tag=TI-1"}, "--set tag needs the project saved"},
    {{"--until", "communication", "--day", "--set", "tag=TI-1"}, "--day and --set tag need the project saved"},
    {{"--until", "communication", "--set", "descriptor=W", "--upload", "--method", "AlarmAck", "--list"}, nullptr},
    {{"--until", "config", "--documentation", "2"}, nullptr},
    {{"--upload", "--device-fault", "13:5", "--device-fault", "13:8"},
     "--device-fault gives command 13 twice (13:5 and 13:8): the device refuses a command with one response code"},
    {{"--device-fault", "42:6", "--device-fault", "42:6"}, "gives command 42 twice"},
    {{"--device-fault", "42:6", "--device-fault", "13:6"}, nullptr},
};

TEST(CommandLine, OptionsALaterStepWouldLeaveUndoneAreRefused)
{
    for (const OptionsTogether& c : kTogether) {
        std::string line;
        for (const std::string& argument : c.arguments) line += argument + " ";
        // Puts the whole line into each failure message, since the rows have no name of their own.
        SCOPED_TRACE(line);
        if (!c.refusal) {
            EXPECT_NO_THROW(ParseCommandLine(c.arguments));
            // There is no message to compare for an accepted line, and find must not be given the
            // null pointer.
            continue;
        }
        try {
            ParseCommandLine(c.arguments);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
        }
    }
    // Help is help: it runs nothing.
    EXPECT_TRUE(ParseCommandLine({"--gui", "--set", "descriptor=X", "--help"}).help);
}

// A value is printed back in the job's lines: one that would split a line, or that is no text, is
// refused before any job; Latin-1 letters written in UTF-8 are taken.
TEST(CommandLine, ASetValueIsOneLineOfUtf8)
{
    // The single byte 0xFC is the Latin-1 letter and not valid UTF-8. The literal is cut after it
    // because a hexadecimal escape takes every hex digit that follows, and the "d" would otherwise
    // become part of the number.
    const std::string latin1 = std::string("Kesselhaus S") + '\xFC' + "d";
    // The project's tag of a DTM is one line as well: a later job lists its DTMs a line each.
    struct Option {
        const char* name;
        const char* prefix;
        const char* refusal;
    };
    // The prefix turns the same bad value into an argument that fits each option: --set needs
    // "longTag=" in front of it, --tag takes the value as it is.
    for (const Option& option : {Option{"--set", "longTag=", "--set longTag takes a value"},
                                 Option{"--tag", "", "--tag takes a value"}}) {
        // Tab, line feed and carriage return are refused in the middle of a value, where trimming
        // the ends would not remove them.
        for (const std::string& value : std::vector<std::string>{"A\tB", "A\nB", "A\rB", latin1}) {
            try {
                ParseCommandLine({option.name, option.prefix + value});
                ADD_FAILURE() << option.name << " " << value << " was accepted";
            } catch (const UsageError& e) {
                EXPECT_NE(std::string(e.what()).find(option.refusal), std::string::npos) << e.what();
            }
        }
    }
    // The same letter as two UTF-8 bytes is accepted and returned unchanged. This escape takes
    // exactly four digits, so here the "d" can follow directly.
    EXPECT_EQ(ParseCommandLine({"--tag", "Kesselhaus S\u00FCd"}).tag, "Kesselhaus S\u00FCd");
    EXPECT_EQ(ParseCommandLine({"--set", "longTag=Kesselhaus S\u00FCd"}).changes.front().second, "Kesselhaus S\u00FCd");
}

// --register is repeatable and keeps its order. --screenshot is accepted here because --gui is on
// the line; kBadLines has it refused without.
TEST(CommandLine, TheWindowTakesSeveralLibrariesAndAScreenshotFolder)
{
    const FrameOptions o = ParseCommandLine({"--register", "/x/libQuillon.so", "--register=/x/libQuillonOnline.so",
                                             "--gui", "--screenshot", "/tmp/pictures"});
    EXPECT_EQ(o.registerLibraries, (std::vector<std::string>{"/x/libQuillon.so", "/x/libQuillonOnline.so"}));
    EXPECT_TRUE(o.gui);
    EXPECT_EQ(o.screenshotFolder, "/tmp/pictures");
    EXPECT_FALSE(ParseCommandLine({}).gui);
}

// Keeps the usage text in step with the parser: an option added to the parser should be added to
// this list too. "Exit status" is not an option but a section the text must contain.
TEST(CommandLine, HelpNamesEveryOption)
{
    const std::string help = frame::UsageText();
    for (const char* option : {"--register", "--registry", "--progid", "--tag", "--project", "--schemas", "--fdt",
                               "--answer", "--ask", "--address", "--wire-time", "--timeout", "--no-answer-timeout",
                               "--job-timeout", "--user-level", "--until", "--quiet", "--help", "--project-wait",
                               "--upload", "--download", "--cancel-transfers", "--device-type", "--device-fault", "--documentation",
                               "--online", "--set", "--day", "--gui", "--screenshot", "Exit status"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

// The environment's locale as gettext reads it: LC_ALL over LC_MESSAGES over LANG, LANGUAGE's
// first entry over those unless the locale is C or POSIX (which speak English).
struct LocaleCase {
    // Shown by SCOPED_TRACE when the row fails.
    const char* what;
    // The variables the row pretends are set; the real environment of the test run is not read.
    std::map<std::string, std::string> environment;
    const char* language;
};

// Each row sets only the variables that decide it. "dev" shows that the language code has to end
// after two letters, so a plain prefix test for "de" would be wrong, whereas "de_AT" and
// "de_DE@euro" are German with a region or modifier. "C.UTF-8" still counts as the C locale, so
// LANGUAGE is ignored there. With LANGUAGE alone no locale is set at all, which also means
// English.
const LocaleCase kLocales[] = {
    {"nothing set", {}, "en"},
    {"German LANG", {{"LANG", "de_DE.UTF-8"}}, "de"},
    {"Austrian LANG", {{"LANG", "de_AT"}}, "de"},
    {"bare language", {{"LANG", "de"}}, "de"},
    {"English LANG", {{"LANG", "en_GB.UTF-8"}}, "en"},
    {"a language only starting with de", {{"LANG", "dev"}}, "en"},
    {"LC_ALL over LANG", {{"LC_ALL", "en_US.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "en"},
    {"LC_MESSAGES over LANG", {{"LC_MESSAGES", "de_CH.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "de"},
    {"LC_ALL over LC_MESSAGES", {{"LC_ALL", "de_DE@euro"}, {"LC_MESSAGES", "en_US"}}, "de"},
    {"LANGUAGE first", {{"LANGUAGE", "de:en"}, {"LANG", "en_US.UTF-8"}}, "de"},
    {"LANGUAGE not under C", {{"LANGUAGE", "de"}, {"LANG", "C.UTF-8"}}, "en"},
    {"LANGUAGE not under POSIX", {{"LANGUAGE", "de"}, {"LC_ALL", "POSIX"}, {"LANG", "de_DE"}}, "en"},
    {"LANGUAGE alone", {{"LANGUAGE", "de"}}, "en"},
};

TEST(CommandLine, TheLanguageComesFromTheLocaleUnlessChosen)
{
    for (const LocaleCase& c : kLocales) {
        SCOPED_TRACE(c.what);
        // The lookup is passed in as a function, so the test need not change the process
        // environment. A variable that is not set is reported as an empty string.
        EXPECT_EQ(frame::LanguageOfLocale([&](const char* name) {
                      const auto found = c.environment.find(name);
                      return found == c.environment.end() ? std::string() : found->second;
                  }),
                  c.language);
    }
    // An explicit --language decides the result whatever locale the machine running the test has.
    EXPECT_EQ(frame::ChosenLanguage(ParseCommandLine({"--language", "de"})), "de");
    EXPECT_EQ(frame::ChosenLanguage(ParseCommandLine({"--language=en"})), "en");
    // 1031 and 1033 are the Windows language identifiers of German (Germany) and English (United
    // States).
    EXPECT_EQ(frame::LanguageId("de"), 1031);
    EXPECT_EQ(frame::LanguageId("en"), 1033);
    EXPECT_NE(frame::UsageText().find("--language en|de"), std::string::npos);
}

TEST(CommandLine, TheListAndADocumentsFileAreTakenAndNamedInTheHelp)
{
    // --output is taken because exactly one documentation ID is given; kBadLines has it refused
    // with none and with two.
    const FrameOptions o = ParseCommandLine({"--list", "--documentation", "3", "--output", "online.xml"});
    EXPECT_TRUE(o.list);
    EXPECT_EQ(o.documentation, std::vector<long>{3});
    EXPECT_EQ(o.documentationOutput, "online.xml");
    for (const char* option : {"--list", "--output FILE"})
        EXPECT_NE(frame::UsageText().find(option), std::string::npos) << option;
}

// A text and what it should parse to. An empty optional means refused, which is not the same as an
// empty byte array.
struct HexCase {
    const wchar_t* text;
    std::optional<sim::Bytes> bytes;
};

// Empty text is a valid array of no bytes. "ABC" fails for its odd length, while "0G", "01 02" and
// "0x01" fail for a character that is no hex digit: neither spaces nor a prefix are skipped. Both
// letter cases are read, even mixed in one text.
const HexCase kHexCases[] = {
    {L"", sim::Bytes{}},
    {L"00FF7f80", sim::Bytes{0x00, 0xFF, 0x7F, 0x80}},
    {L"a1b2", sim::Bytes{0xA1, 0xB2}},
    {L"ABC", std::nullopt},
    {L"0G", std::nullopt},
    {L"01 02", std::nullopt},
    {L"0x01", std::nullopt},
};

TEST(HexText, ByteArraysParseOrAreRefused)
{
    // Comparing the optionals as a whole keeps "refused" and "empty" apart.
    for (const HexCase& c : kHexCases) EXPECT_EQ(frame::FromHexText(c.text), c.bytes) << c.text;
}

TEST(HexText, WritesUpperCasePairs)
{
    // 0x0A must become "0A": a dropped leading zero would shift every later pair.
    EXPECT_EQ(frame::ToHexText(sim::Bytes{0x00, 0x0A, 0xF0, 0xFF}), L"000AF0FF");
    // Built by a lambda called on the spot so that the result can be const.
    const sim::Bytes all = [] {
        sim::Bytes b;
        // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never reach
        // 256.
        for (int i = 0; i < 256; ++i) b.push_back(static_cast<std::uint8_t>(i));
        return b;
    }();
    // Writing and reading back must be lossless for each of the 256 byte values, not just for the
    // few in the table.
    EXPECT_EQ(frame::FromHexText(frame::ToHexText(all)), all);
}

}  // namespace
