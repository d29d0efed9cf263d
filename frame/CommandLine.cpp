/*
 * Turns the command line into a FrameOptions, or throws UsageError when it cannot be run.
 * ParseCommandLine looks each name up in the table from Options and calls its setter, which checks
 * that one value and stores it; GivenOptions notes beside it what the user wrote. Rules between
 * options are checked after the loop, since options may come in any order. ChosenLanguage and
 * RefuseWaitingBeyondTheStage work on the finished options, the first falling back on the
 * environment's locale, the second needing to know which changes would wait for a download.
 */
#include "frame/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>

#include "frame/PathText.h"
#include "frame/Text.h"
#include "platform/com/Bstr.h"
#include "platform/win32/Library.h"

namespace frame {

namespace {

// Takes a whole decimal number and nothing else, with both limits included: for --address, 0 and
// 63 pass and 64 is refused. The name is given without its dashes and serves the message alone.
long ParseNumber(const std::string& name, const std::string& text, long minimum, long maximum)
{
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars skips no blanks, takes no plus sign and reports a number too large for long as an
    // error. It stops at the first character that is no digit, so comparing end with the end of
    // the text is what refuses "12x".
    if (error != std::errc() || end != text.data() + text.size() || value < minimum || value > maximum)
        throw UsageError("--" + name + " takes a number from " + std::to_string(minimum) + " to " +
                         std::to_string(maximum) + ", not '" + PrintableText(text) + "'");
    return value;
}

std::chrono::milliseconds ParseMilliseconds(const std::string& name, const std::string& text)
{
    // From one millisecond to one hour. 0 is refused, so no option read through here can mean "do
    // not wait" or "wait for ever".
    return std::chrono::milliseconds(ParseNumber(name, text, 1, 3'600'000));
}

// The characters of the DTM's parameter and method names.
bool IsNameCharacter(char c)
{
    // Spelled out as ASCII ranges, so the answer does not hang on the locale as that of isalnum
    // would, and the bytes of a letter such as a German umlaut are refused.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A value is one line of text: a tab or a line break would split the lines that show it (a
// job's lines, the project's list of DTMs), and bytes that are no UTF-8 name no character.
void RequireOneLine(const std::string& option, const std::string& value)
{
    // The unsigned parameter matters: as signed char, the bytes of UTF-8 letters from 0x80 up
    // would be negative, fall below 0x20 and be refused as control characters.
    if (std::any_of(value.begin(), value.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
        throw UsageError(option + " takes a value of one line, without tabs or other control characters");
    // Converts the value to wide characters and back; a value that does not come back byte for
    // byte is refused.
    if (WideToUtf8(Utf8ToWide(value)) != value)
        throw UsageError(option + " takes a value in UTF-8, the encoding of the command line");
}

// A path names the file its bytes name, or the job does not start (PathText.h).
const std::string& RequirePath(const std::string& option, const std::string& path)
{
    // An empty refusal means the path is accepted. The returned reference is the argument itself,
    // so that a setter can check and store in one expression; it must not outlive that string.
    if (const std::string refusal = PathTextRefusal(option, path); !refusal.empty()) throw UsageError(refusal);
    return path;
}

using Setter = std::function<void(FrameOptions&, const std::string&)>;

// One row of the option table. A flag's setter is called too, with an empty text it ignores; a
// setter refuses a value by throwing UsageError.
struct Option {
    bool takesValue;
    Setter set;
};

// The table by option name without dashes, built at the first call and shared from then on.
// Options with one value overwrite it, so the last one given wins; --register, --answer,
// --device-fault, --documentation, --set and --method append and keep the order of the command
// line. The short form -h is not in here: ParseCommandLine handles it.
const std::map<std::string, Option>& Options()
{
    static const std::map<std::string, Option> options{
        {"help", {false, [](FrameOptions& o, const std::string&) { o.help = true; }}},
        {"register",
         {true,
          [](FrameOptions& o, const std::string& v) { o.registerLibraries.push_back(RequirePath("--register", v)); }}},
        {"registry",
         {true, [](FrameOptions& o, const std::string& v) { o.registryFile = RequirePath("--registry", v); }}},
        {"progid", {true, [](FrameOptions& o, const std::string& v) { o.progId = v; }}},
        {"tag",
         {true,
          [](FrameOptions& o, const std::string& v) {
              RequireOneLine("--tag", v);
              o.tag = v;
          }}},
        {"project", {true, [](FrameOptions& o, const std::string& v) { o.projectFile = RequirePath("--project", v); }}},
        {"project-wait",
         {true,
          [](FrameOptions& o, const std::string& v) { o.projectWait = ParseMilliseconds("project-wait", v); }}},
        {"schemas",
         {true, [](FrameOptions& o, const std::string& v) { o.schemaFolder = RequirePath("--schemas", v); }}},
        {"fdt",
         {true,
          [](FrameOptions& o, const std::string& v) {
              // Compared as text, so "1.20" is refused although it reads like the number 1.2.
              if (v != "1.2" && v != "1.2.1")
                  throw UsageError("--fdt takes 1.2 or 1.2.1, not '" + PrintableText(v) + "'");
              o.fdtVersion = v;
          }}},
        {"answer",
         {true,
          [](FrameOptions& o, const std::string& v) {
              // The name must match exactly, case included: buttonOk passes, buttonok does not.
              // Repeated options add up to a list in the order given.
              const auto& buttons = DialogButtons();
              if (std::find(buttons.begin(), buttons.end(), v) == buttons.end())
                  throw UsageError("--answer takes a button name such as buttonOk, not '" + PrintableText(v) + "'");
              o.dialogAnswers.push_back(v);
          }}},
        {"ask", {false, [](FrameOptions& o, const std::string&) { o.askDialogs = true; }}},
        {"address",
         {true,
          [](FrameOptions& o, const std::string& v) {
              // The range is checked as long before the cast, so nothing is lost in the narrowing
              // to int.
              o.shortAddress = static_cast<int>(ParseNumber("address", v, 0, 63));
          }}},
        {"wire-time", {false, [](FrameOptions& o, const std::string&) { o.wireTime = true; }}},
        {"timeout",
         {true, [](FrameOptions& o, const std::string& v) { o.timeout = ParseMilliseconds("timeout", v); }}},
        {"no-answer-timeout",
         {true,
          [](FrameOptions& o, const std::string& v) {
              o.noAnswerTimeout = ParseMilliseconds("no-answer-timeout", v);
          }}},
        {"job-timeout",
         {true, [](FrameOptions& o, const std::string& v) { o.jobTimeout = ParseMilliseconds("job-timeout", v); }}},
        {"user-level",
         {true,
          [](FrameOptions& o, const std::string& v) {
              // The message below spells the levels out, so a level added to UserLevels has to be
              // added there and in UsageText as well.
              const auto& levels = UserLevels();
              if (std::find(levels.begin(), levels.end(), v) == levels.end())
                  throw UsageError("--user-level takes observer, operator, maintenance or planningEngineer, not '" +
                                   PrintableText(v) + "'");
              o.userLevel = v;
          }}},
        {"until",
         {true,
          [](FrameOptions& o, const std::string& v) {
              // The name becomes a JobStage here, so that later checks can compare stages by their
              // order instead of by text. The names in the message are written by hand and have to
              // follow JobStages.
              const auto& stages = JobStages();
              auto it = std::find_if(stages.begin(), stages.end(), [&](const auto& s) { return s.first == v; });
              if (it == stages.end())
                  throw UsageError(
                      "--until takes class, create, environment, device-type, config, "
                      "communication or project, not '" +
                      PrintableText(v) + "'");
              o.until = it->second;
          }}},
        {"language",
         {true,
          [](FrameOptions& o, const std::string& v) {
              if (v != "en" && v != "de") throw UsageError("--language takes en or de, not '" + PrintableText(v) + "'");
              // ChosenLanguage asks the environment only while this is empty, so a language stored
              // here wins over the locale.
              o.language = v;
          }}},
        {"quiet", {false, [](FrameOptions& o, const std::string&) { o.quiet = true; }}},
        {"online", {false, [](FrameOptions& o, const std::string&) { o.waitOnline = true; }}},
        {"device-type",
         {true,
          [](FrameOptions& o, const std::string& v) {
              // Two bytes' worth, 0 to 65535, in decimal: ParseNumber reads no 0x form.
              o.deviceType = static_cast<int>(ParseNumber("device-type", v, 0, 0xFFFF));
          }}},
        {"device-fault",
         {true,
          [](FrameOptions& o, const std::string& v) {
              // Splits at the first colon: 42:6 gives command 42 and code 6. With 42:6:1 the
              // code's text is "6:1", which ParseNumber refuses, as it does an empty half such as
              // in "42:".
              const std::size_t colon = v.find(':');
              if (colon == std::string::npos)
                  throw UsageError("--device-fault takes COMMAND:CODE (e.g. 42:6), not '" + PrintableText(v) + "'");
              // 0 is no refusal; 1 to 127 are the codes a HART device answers a command with.
              o.deviceFaults.emplace_back(static_cast<int>(ParseNumber("device-fault", v.substr(0, colon), 0, 255)),
                                          static_cast<int>(ParseNumber("device-fault", v.substr(colon + 1), 1, 127)));
          }}},
        {"documentation",
         {true,
          [](FrameOptions& o, const std::string& v) { o.documentation.push_back(ParseNumber("documentation", v, 0, 0x7FFFFFFF)); }}},
        {"upload", {false, [](FrameOptions& o, const std::string&) { o.upload = true; }}},
        {"download", {false, [](FrameOptions& o, const std::string&) { o.download = true; }}},
        {"set",
         {true,
          [](FrameOptions& o, const std::string& v) {
              // Splits at the first equals sign, so the value may hold more of them: NAME=a=b sets
              // NAME to "a=b". Without one, substr takes the whole text as the name and the check
              // below refuses it.
              const std::size_t equals = v.find('=');
              const std::string name = v.substr(0, equals);
              // Which names the DTM has is the DTM's to say once it is up (--list lists them).
              if (equals == std::string::npos || name.empty() || !std::all_of(name.begin(), name.end(), IsNameCharacter))
                  throw UsageError(
                      "--set takes tag=VALUE or a device parameter's NAME=VALUE (--list lists the "
                      "names), not '" +
                      PrintableText(v) + "'");
              const std::string value = v.substr(equals + 1);
              // The name holds only letters, digits and underscores by now, so it can stand in the
              // message as it is; the value could not.
              RequireOneLine("--set " + name, value);
              // A device parameter's value is the DTM's to judge; only an empty one is no change.
              if (name != "tag") {
                  if (value.empty()) throw UsageError("--set " + name + " takes a value");
                  // Device parameters and the tag share one list in the order given. A name given
                  // twice is kept twice, as no check here looks for duplicates.
                  o.changes.emplace_back(name, value);
                  return;
              }
              // A DTM's tag is at most eight characters of packed ASCII: upper-case letters,
              // digits, blanks and a few signs.
              if (value.empty() || value.size() > 8 ||
                  !std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c <= 0x5F; }))
                  throw UsageError(
                      "--set tag takes one to eight packed-ASCII characters (A-Z, 0-9, space and "
                      "signs), not '" +
                      PrintableText(value) + "'");
              // What got this far is one to eight characters from 0x20 to 0x5F: PT-101 is stored
              // as it is, while pt-101 was refused above and not turned into upper case.
              o.changes.emplace_back(name, value);
          }}},
        {"method",
         {true,
          [](FrameOptions& o, const std::string& v) {
              // A method's name as the device model names it: the DTM judges whether it has one.
              if (!std::all_of(v.begin(), v.end(), IsNameCharacter))
                  throw UsageError("--method takes a method's name (letters, digits, _), not '" + PrintableText(v) +
                                   "'");
              // An empty name gets past the check above, since all_of holds for no characters at
              // all; ParseCommandLine refuses it once the setter has returned.
              o.methods.push_back(v);
              // A method runs on an online DTM, so --method brings the wait of --online with it.
              // GivenOptions still notes --method alone, and a refusal names what the user typed.
              o.waitOnline = true;
          }}},
        {"day",
         {false,
          [](FrameOptions& o, const std::string&) {
              // Sets the parts of the day as if each had been given. GivenOptions does not learn
              // of them, so a refusal speaks of --day and not of an --upload the user never wrote.
              o.day = o.waitOnline = o.upload = o.download = true;
          }}},
        {"cancel-transfers", {false, [](FrameOptions& o, const std::string&) { o.cancelTransfers = true; }}},
        {"gui", {false, [](FrameOptions& o, const std::string&) { o.gui = true; }}},
        {"screenshot",
         {true, [](FrameOptions& o, const std::string& v) { o.screenshotFolder = RequirePath("--screenshot", v); }}},
        {"output",
         {true, [](FrameOptions& o, const std::string& v) { o.documentationOutput = RequirePath("--output", v); }}},
        {"list", {false, [](FrameOptions& o, const std::string&) { o.list = true; }}},
    };
    return options;
}

// The stage by its command-line name.
std::string JobStageName(JobStage stage)
{
    // Reads the table from stage to name. The result is used without a check for the end, so each
    // JobStage value needs its row in JobStages.
    return std::find_if(JobStages().begin(), JobStages().end(), [&](const auto& s) { return s.second == stage; })
        ->first;
}

// "--a", "--a and --b", "--a, --b and --c".
std::string OptionList(const std::vector<std::string>& names)
{
    std::string text;
    // The separator goes in front of a name: nothing before the first, " and " before the last, a
    // comma before those between. The first is tested first, so a single name gets no " and ".
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

// The options of the command line in the order first given, as the user wrote them ("--set tag" for
// a change of the DTM's tag, "--set" for the others).
class GivenOptions {
public:
    // Expects the name as the table has it, without dashes, and the value as given, which for
    // --set decides between the two spellings.
    void Add(const std::string& name, const std::string& value)
    {
        std::string given = "--" + name;
        // rfind from position 0 tests the beginning only: "tag=PT-1" is noted as "--set tag", but
        // "tagged=5" as plain "--set", because the equals sign belongs to the test.
        if (name == "set") given += value.rfind("tag=", 0) == 0 ? " tag" : "";
        // Each spelling is kept once, so three --set of device parameters show up as one "--set"
        // in a message.
        if (std::find(names_.begin(), names_.end(), given) == names_.end()) names_.push_back(given);
    }
    // Those of the names given, in the order given.
    std::vector<std::string> Of(std::initializer_list<const char*> names) const
    {
        // Walks the given names and not the argument, which is what keeps the user's order. The
        // names asked for need their dashes and must match whole: "--set" does not find "--set
        // tag". Comparing with a std::string compares the text and not the pointers.
        std::vector<std::string> found;
        for (const std::string& given : names_)
            if (std::find(names.begin(), names.end(), given) != names.end()) found.push_back(given);
        return found;
    }

private:
    std::vector<std::string> names_;
};

// The window opens the DTM on the device as the options describe them, shows its functions and
// saves it: a step of the job given with it would be left undone without a word.
void RefuseWhatTheWindowDoesNotRun(const GivenOptions& given)
{
    // Steps are named one by one, so a new option that stands for a job step has to be added here,
    // or --gui would accept it and leave it undone. Both spellings of --set are needed, as Of
    // matches them separately.
    const std::vector<std::string> steps =
        given.Of({"--set", "--set tag", "--upload", "--download", "--day", "--method", "--list", "--online",
                  "--documentation", "--output", "--cancel-transfers", "--until", "--ask"});
    if (steps.empty()) return;
    throw UsageError("--gui opens the frame's window and runs no job step: it does not run " + OptionList(steps) +
                     " (the window's controls do what they do; leave " + (steps.size() == 1 ? "it" : "them") +
                     " out, or run " + (steps.size() == 1 ? "it" : "them") + " without --gui)");
}

// --until stops the job at a stage: a step that comes later would be left undone without a word.
void RefuseStepsBeyondTheStage(const FrameOptions& options, const GivenOptions& given)
{
    // The last stage reaches every step, so nothing is left to refuse.
    if (options.until == JobStage::Project) return;
    const std::string stage = JobStageName(options.until);
    // The three checks below add to one text and the throw comes at the end, so the user learns of
    // all refused options at once.
    std::string refused;
    // Adds one clause, or nothing for an empty list. With --until config --upload --day the text
    // becomes "--day needs the project saved, ...; --upload needs the DTM online, ...", in the
    // order of the checks and not of the command line.
    const auto refuse = [&](const std::vector<std::string>& names, const std::string& why) {
        if (!names.empty())
            refused +=
                (refused.empty() ? "" : "; ") + OptionList(names) + (names.size() == 1 ? " needs " : " need ") + why;
    };
    // The DTM's tag and the day's last steps live in the project, which only the last stage saves.
    refuse(given.Of({"--day", "--set tag"}), "the project saved, which --until " + stage + " stops before");
    // Relies on the JobStage values rising in the order of the job. "--set" means device
    // parameters here; --day and --set tag are left out because the check above has refused them
    // for every stage short of the project.
    if (options.until < JobStage::Communication)
        refuse(given.Of({"--set", "--upload", "--download", "--method", "--list", "--online", "--cancel-transfers"}),
               "the DTM online, which --until " + stage + " stops before (--until communication goes online)");
    // A stage this early has failed the check before as well, so --until create with --upload and
    // --documentation gets a clause for each.
    if (options.until < JobStage::Config)
        refuse(given.Of({"--documentation", "--output"}),
               "the DTM configured, which --until " + stage + " stops before (--until config configures it)");
    if (!refused.empty()) throw UsageError(refused + "; leave them out or name a later stage");
}

// The simulated device refuses a command with one response code: a second one for the same command
// would be printed and never given.
void RefuseTwoFaultsForOneCommand(const FrameOptions& options)
{
    // Compares each fault with those after it and throws at the first pair found. The same code
    // given twice, as 42:6 and 42:6, is refused too, since only the command is compared.
    for (auto first = options.deviceFaults.begin(); first != options.deviceFaults.end(); ++first) {
        const auto second = std::find_if(first + 1, options.deviceFaults.end(),
                                         [&](const auto& fault) { return fault.first == first->first; });
        if (second == options.deviceFaults.end()) continue;
        const std::string command = std::to_string(first->first);
        throw UsageError("--device-fault gives command " + command + " twice (" + command + ":" +
                         std::to_string(first->second) + " and " + command + ":" + std::to_string(second->second) +
                         "): the device refuses a command with one response code");
    }
}

}  // namespace

// The button names --answer is checked against. The message there gives just one as an example,
// but UsageText lists them all and has to follow a change here.
const std::vector<std::string>& DialogButtons()
{
    static const std::vector<std::string> buttons{"buttonOk",    "buttonCancel", "buttonYes",   "buttonNo",
                                                  "buttonAbort", "buttonRetry",  "buttonIgnore"};
    return buttons;
}

// The stages in job order, each beside its command-line name. --until reads the table from name to
// stage and JobStageName from stage to name, so neither may occur twice.
const std::vector<std::pair<std::string, JobStage>>& JobStages()
{
    static const std::vector<std::pair<std::string, JobStage>> stages{
        {"class", JobStage::Class},             {"create", JobStage::Create},
        {"environment", JobStage::Environment},
        {"device-type", JobStage::DeviceType},  {"config", JobStage::Config},
        {"communication", JobStage::Communication}, {"project", JobStage::Project}};
    return stages;
}

const std::vector<std::string>& UserLevels()
{
    static const std::vector<std::string> levels{"observer", "operator", "maintenance", "planningEngineer"};
    return levels;
}

// Reads the environment through the given function, for which an empty text means "not set". The
// result is "en" or "de", whatever the locale says.
std::string LanguageOfLocale(const std::function<std::string(const char*)>& variable)
{
    std::string locale;
    // The order is that of POSIX: LC_ALL overrides LC_MESSAGES, which overrides LANG. A variable
    // that is set but empty counts as not set and the next one is asked.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (locale = variable(name); !locale.empty()) break;
    // These locales ask for untranslated texts, so LANGUAGE is not even looked at: LANG=C with
    // LANGUAGE=de gives English, as it does with GNU gettext.
    if (locale.empty() || locale == "C" || locale.rfind("C.", 0) == 0 || locale == "POSIX") return "en";
    // LANGUAGE may list several languages divided by colons, and only the first one counts here:
    // de:en gives German, en:de gives English although German is in the list.
    if (const std::string preferred = variable("LANGUAGE"); !preferred.empty()) locale = preferred;
    // "de" must be the whole language code: de, de_DE.UTF-8, de@euro and de:en match, while "den"
    // does not. The length is tested first, so locale[2] is read only when there is a third
    // character.
    return locale.rfind("de", 0) == 0 && (locale.size() == 2 || std::string("_.@:").find(locale[2]) != std::string::npos)
               ? "de"
               : "en";
}

std::string ChosenLanguage(const FrameOptions& options)
{
    if (!options.language.empty()) return options.language;
    return LanguageOfLocale([](const char* name) {
        wchar_t value[256] = {};
        const DWORD length = GetEnvironmentVariableW(Utf8ToWide(name).c_str(), value, 256);
        // The call returns 0 for a variable that is unset or empty, and the size it would need
        // when the buffer is too small. A value of 256 characters or more therefore counts as not
        // set instead of being read from a buffer that does not hold it.
        return length > 0 && length < 256 ? WideToUtf8(value) : std::string();
    });
}

// The Windows language identifiers of German (Germany), 0x0407, and English (United States),
// 0x0409. Any text but "de" gets the English one.
long LanguageId(const std::string& language) { return language == "de" ? 1031 : 1033; }

// Expects the names of the device parameters whose new values would wait, without "--set". The
// command line alone does not tell which those are, so this is no part of ParseCommandLine and
// throws FrameError, not UsageError. Its message says that nothing changed, so it has to be called
// before any change is applied.
void RefuseWaitingBeyondTheStage(const FrameOptions& options, const std::vector<std::string>& waiting)
{
    if (waiting.empty() || options.until == JobStage::Project) return;
    std::vector<std::string> names;
    for (const std::string& name : waiting) names.push_back("--set " + name);
    throw FrameError(OptionList(names) + " would wait in the offline data set for a download, and --until " +
                     JobStageName(options.until) + " stops before the project that keeps " +
                     (names.size() == 1 ? "it" : "them") +
                     " is saved: nothing changed (add --download, or leave --until out)");
}

// Expects the arguments without the program's name, as the first one is read like the rest. The
// first refusal ends the parsing, and the options read so far are lost with it.
FrameOptions ParseCommandLine(const std::vector<std::string>& arguments)
{
    FrameOptions options;
    GivenOptions given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The one short form, taken before the test for two dashes that would refuse it. Parsing
        // goes on, so an unknown option after -h is still an error.
        if (argument == "-h") {
            options.help = true;
            continue;
        }
        if (argument.rfind("--", 0) != 0) throw UsageError("unexpected argument '" + PrintableText(argument) + "'");
        const std::size_t equals = argument.find('=');
        // In --tag=PT-1 the equals sign stands at 5, so 5 - 2 = 3 characters from position 2 give
        // "tag". Without an equals sign everything after the dashes is the name.
        const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        auto option = Options().find(name);
        if (option == Options().end()) throw UsageError("unknown option --" + PrintableText(name));
        std::string value;
        if (equals != std::string::npos) {
            // Even an empty value is refused for a flag: --quiet= is an error, not the same as
            // --quiet.
            if (!option->second.takesValue) throw UsageError("--" + name + " takes no value");
            // Only the first equals sign divides, so --set=NAME=5 hands NAME=5 to the setter, just
            // as --set NAME=5 does.
            value = argument.substr(equals + 1);
        } else if (option->second.takesValue) {
            if (i + 1 >= arguments.size()) throw UsageError("--" + name + " needs a value");
            // Takes the next argument whatever it looks like: --tag --quiet makes "--quiet" the
            // tag. Stepping i on keeps it from being read as an option as well.
            value = arguments[++i];
        }
        option->second.set(options, value);
        // Comes after the setter, so a setter with a rule of its own words the refusal: an empty
        // --address is told the range of numbers. This catches those that let an empty text
        // through, such as --tag or --progid.
        if (option->second.takesValue && value.empty()) throw UsageError("--" + name + " needs a value, not an empty one");
        // The value goes along because it tells --set tag from the other changes.
        given.Add(name, value);
    }
    // This rule and the next need the whole command line, as either option of the pair may come
    // first. They stand before the return for --help and so hold with it too.
    if (!options.screenshotFolder.empty() && !options.gui) throw UsageError("--screenshot goes with --gui");
    // One file takes one document, so both no --documentation and two of them are refused. The
    // count is of the options given, even if they name the same ID.
    if (!options.documentationOutput.empty() && options.documentation.size() != 1)
        throw UsageError("--output takes the document of one --documentation ID");
    // Help is given without asking whether the job makes sense: --help --gui --upload returns
    // here, while without --help the window would refuse --upload.
    if (options.help) return options;
    RefuseTwoFaultsForOneCommand(options);
    // Comes before the check of the stage, so --gui --until config --upload is told what the
    // window does not run and not what the stage stops before.
    if (options.gui) RefuseWhatTheWindowDoesNotRun(given);
    RefuseStepsBeyondTheStage(options, given);
    return options;
}

std::string UsageText()
{
    // A raw string, printed as it stands: the text begins right after the bracket to avoid a blank
    // first line, and indenting it with the code would show in the output. Names, ranges, defaults
    // and the lists of refused steps are written by hand, so a change to Options, to the stages or
    // levels, or to one of the refusals has to be made here too.
    return R"(Usage: quillon-frame [OPTION]...

An FDT frame application for the Quillon HART gas detector's DTM. It creates a DTM object
through the class registry and takes it through its lifecycle: environment, device type,
configuration, the HART channel to a simulated Quillon device, and release. On the way it
prints the DTM's information and function list, shows the DTM's progress, errors and
messages, saves the DTM into a project file and loads it back from there.

Options:
  --register LIBRARY      register a DTM or control library (its DllRegisterServer) before
                          the run; may be given more than once
  --registry FILE         the class registry (default: $QUILLON_CLASS_REGISTRY, else
                          quillon/classes.reg in the user's configuration folder)
  --progid PROGID         the DTM class to create (default: Quillon.DTMCore)
  --tag TAG               the DTM's system tag in the project (default: QUILLON-1)
  --project FILE          the project file: its other DTMs are kept, a file that is not a
                          project is refused and left as it is, a symbolic link's target
                          is the file written (default: quillon.qfp)
  --project-wait MS       how long to wait for a project or a class registry another job
                          holds (default: 30000)
  --schemas FOLDER        the FDT schema folder (default: schemas/FDT<version> beside the
                          program, or in its share/quillon-frame folder)
  --fdt 1.2|1.2.1         the FDT version of the schema folder (default: 1.2.1)
  --answer BUTTON         answer the next user dialog with BUTTON: buttonOk, buttonCancel,
                          buttonYes, buttonNo, buttonAbort, buttonRetry or buttonIgnore;
                          repeat for later dialogs
  --ask                   ask user dialogs on the terminal once the --answer list is used up
                          (otherwise a dialog gets its default button)
  --address N             the device's HART short address, 0 to 63 (default: 0)
  --wire-time             let every HART transaction take the time it takes on the wire
                          (1200 bit/s, preambles, 11 bits per byte)
  --timeout MS            the longest wait for any answer or event of the DTM (default: 10000)
  --no-answer-timeout MS  how long the channel waits for a device that does not answer
                          (default: 1000)
  --job-timeout MS        the longest time the whole job may take (default: 300000)
  --user-level LEVEL      the user the frame reports to the DTM: observer, operator,
                          maintenance or planningEngineer (default: planningEngineer); as the
                          DTM's controls do, an observer changes nothing: --set, --download
                          (and so --day) and --method are refused naming the level, before the
                          DTM goes online
  --until STAGE           take the DTM only this far, then release it: class (the class
                          is registered and its library gives its class factory), create
                          (the object and IPersistStreamInit::InitNew), environment (IDtm::Environment
                          and the DTM information), device-type (IDtm::InitNew), config
                          (IDtm::Config and the function list), communication (the HART
                          channel given and taken back) or project (saved, reloaded; the
                          default). A step the stage does not reach is refused: --set,
                          --upload, --download, --method, --list, --online, --cancel-transfers
                          before communication, --documentation before config, --day and --set
                          tag before project, and a --set value that would wait for a download
                          (the job stops before the project keeps it)
  --language en|de        the language of the DTM's texts, told to the DTM as FDT frames do
                          (IDtm::SetLanguage; default: the environment's locale, German for
                          de_*, else English)
  --quiet                 print only errors (and the dialogs --ask asks)
  --online                after handing over the HART channel, wait (up to --timeout) until the DTM
                          has gone online before taking the channel back; a DTM that sends the
                          channel nothing within 2 s is not waited for, one that tries and stays
                          offline (no device it serves answers) fails the job
  --device-type NUMBER    the expanded device type the simulated device reports (default its own,
                          the Quillon's); another one is a device the DTM does not serve
  --device-fault COMMAND:CODE
                          the simulated device refuses every request of HART command COMMAND
                          (0 to 255) with response code CODE (1 to 127) and leaves it undone,
                          to try the DTM's error paths (e.g. 42:6 for a refused device reset);
                          a warning code (8, 14, 24 to 27, 30, 31, 96 to 111) comes instead with
                          the command carried out and its data; may be given more than once, once
                          per command; a fault on a command the device never received is said at
                          the end
  --documentation ID      once the DTM is online (configured, with --until config), ask it for the
                          documentation of the function with that id (IDtmDocumentation) and
                          check it against the FDT schemas; may be given more than once
  --output FILE           write the document --documentation asks for to FILE (replaced whole;
                          never the job's project, class registry or their lock files)
  --list                  list the DTM's parameters as the user's views show them: each
                          value read from the device first, the offline data set's value (a
                          choice's text beside its number, each value in the unit of its own
                          data set, the device's value where it or its unit differs, "not read
                          from the device" where no read brought it), what --set does
                          with it (download, single write, only a named device method,
                          read-only, or nothing at the user level) and its choices; then the
                          device methods the online control offers (the names --method takes).
                          A job that only lists leaves the project file as it was
  --upload                once the DTM is online, upload its data set from the device
                          (IDtmOnlineParameter::UploadRequest) and wait for OnUploadFinished
  --download              then download the data set to the device and wait for
                          OnDownloadFinished; where a value it would write was never read from
                          the device nor given with --set (the DTM's initial value), it lists
                          those values and asks first (Cancel, the default, fails the job)
  --cancel-transfers      cancel each transfer asked for once, as soon as it shows progress, and
                          then run it again whole
  --set tag=VALUE         once the DTM is online (after any upload, before any download),
                          change the DTM device's tag in its parameter document
                          (IDtmParameter::SetParameters): one to eight packed-ASCII characters;
                          this is the DTM's own tag, which no download writes to the device
  --set NAME=VALUE        a device parameter named as the DTM names it (--list; any other name
                          is refused; the name tag always means the DTM's tag above): what --set
                          does with it is what --list says of it. The frame, as the DTM's
                          control, sets the value from its text on the offline data set
                          (IParameterAccess) and applies it; a value of the offline views goes
                          with a download (without one it waits in the offline data set), any
                          other is written in the same job, whatever else is asked, by the online
                          control's single write and read back. A value is one line (no tab or
                          line break). A value only a device method writes, or one the device
                          reports, is refused naming the method or as read-only; at user level
                          observer every change is refused; a value the DTM refuses (out of
                          range, not one of the choices) stops the job with the DTM's reason.
                          Nothing is set while any change is refused; a write the device refuses
                          fails the job, saying what the device now holds, and the project is
                          not saved
  --method NAME           once online and after any transfers, run the device method NAME
                          (e.g. clear_config_chg_flag; --list names them) as the DTM's online
                          control (IMethodInteraction), answer each of its pages with OK and no
                          value, print each page with the answer and say whether the method did
                          its work, as the DTM tells its control at the end. A method that did
                          not (it failed, with its own message; or it needed a value, which
                          --method does not give) or that reports an error fails the job;
                          may be given more than once. A method silent for --timeout is
                          cancelled (saying so, and that the device answered busy where it
                          did), as is one still running when --job-timeout is nearly out
  --day                   the user's day in one run: --online, --upload, the parameter document
                          with its values and states (IDtmParameter::GetParameters), the --set
                          changes, the parameters of the offline views, one line each with
                          value, unit and states (IParameterAccess view data), --download, the
                          device read back and compared, any --method, the
                          documentation of the first function (unless --documentation names
                          others), and the reloaded data set compared with the saved one; a
                          step the DTM offers no interface for is said and left out
  --gui                   instead of the job: open the project's DTM (or a new one) on the
                          simulated device and show a window that lists its user-interface
                          functions; choosing one opens its control in the window, closing the
                          window asks the control to let go; the DTM's questions are message boxes.
                          The device and the user are as --device-fault, --device-type,
                          --address, --user-level and --language describe them; a job step
                          (--set, --upload, --download, --day, --method, --list, --online,
                          --documentation, --output, --cancel-transfers, --until, --ask) is
                          refused
  --screenshot FOLDER     with --gui: open each user-interface function in turn, write the
                          window with it as FOLDER/function-ID.png, and exit
  -h, --help              print this text and exit

Exit status: 0 when every step succeeded, 1 when a step failed or the job ran out of time
(the message names the step), 2 for a command line that cannot be run.
)";
}

}  // namespace frame
