// User message dialogs: the document sent to the frame (validated against the frame's schemas
// and compared attribute by attribute), the pressed button read back from the frame's answer,
// and what a failure of either side gives.
#include "dtm/runtime/xml/UserDialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dtm/interfaces/IContainerServices.h"
#include "dtm/runtime/text/XMLComparer.h"
#include "dtm/xml/FdtEnumerations.h"
#include "dtm/xml/XMLLoader.h"
#include "frame/FdtDocuments.h"
#include "frame/UserDialogs.h"
#include "platform/xml/Xml.h"
#include "tests/dtm/ExceptionTestSupport.h"
#include "tests/dtm/runtime/FakeContainer.h"
#include "tests/dtm/runtime/RecordingLog.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// The frame's own dialog handling, answering from a script of pressed buttons.
class ScriptedFrame {
public:
    // An empty script leaves the choice to the responder, which then presses the request's default
    // button.
    explicit ScriptedFrame(std::deque<std::wstring> script) : responder_(std::move(script), nullptr, &report_) {}

    // The request goes through the frame's own reader and writer, so a test using this covers both
    // sides of the exchange: the request is parsed, the responder picks a button, and the answer
    // is built from the same request text.
    _bstr_t operator()(const _bstr_t& request)
    {
        frame::UserMessage message = frame::ReadUserMessage(request.str());
        return _bstr_t(frame::AnswerUserMessage(request.str(), responder_.Answer(L"GAS-01", message)).c_str());
    }

private:
    // Declared before the responder, which is given its address: members are constructed in this
    // order and destroyed in reverse, so the stream outlives its user.
    std::ostringstream report_;
    frame::DialogResponder responder_;
};

// The loader validates against the frame's FDT 1.2.1 schemas while a test runs.
class FrameSchemas : public testing::Test {
protected:
    // The log is cleared after the schemas are loaded, so that the tests count only the entries
    // their own dialog calls make.
    void SetUp() override
    {
        const std::string folder = std::string(QUILLON_SOURCE_DIR) + "/frame/schemas/FDT1.2.1";
        ASSERT_TRUE(GetXMLLoader()->AddSchemas(_bstr_t(folder.c_str()), true));
        quillon::test::ClearLog();
    }
    // The loader is shared through GetXMLLoader, so the schemas are released here to keep them
    // from staying in force for later tests.
    void TearDown() override { GetXMLLoader()->ReleaseSchemaCache(); }

    std::vector<quillon::test::LogEntry> Log() const { return quillon::test::LoggedEntries(); }

    // Must stay ahead of the dialog, whose initializer takes its address.
    FakeContainer container;
    CUserDialog dialog{&container};
};

// A text that does not parse is recorded as a failure with the text itself, but the document is
// still returned, so the calling test goes on.
XmlDocument Load(const std::wstring& text)
{
    XmlDocument document = XmlDocument::Create();
    EXPECT_TRUE(document.loadXML(_bstr_t(text.c_str()))) << _bstr_t(text.c_str()).utf8();
    return document;
}

// The arguments are pasted into single-quoted attributes without escaping, so they must hold no
// apostrophe, ampersand or less-than sign. Texts with markup are checked by reading the request
// back instead.
std::wstring Expected(const std::wstring& type, const std::wstring& buttons, const std::wstring& defaultButton,
                      const std::wstring& title, const std::wstring& text)
{
    return L"<FDT xmlns='x-schema:FDTUserMessageSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
           L"<FDTUserMessage messageType='" + type + L"' messageButtons='" + buttons + L"' messageDefault='" +
           defaultButton + L"' title='" + title + L"'><TextLine fdt:string='" + text +
           L"'/></FDTUserMessage></FDT>";
}

// Both texts are parsed before they are compared, so differences of mere notation, such as the
// kind of quotes, do not matter. The validation needs the schemas loaded by FrameSchemas, so call
// this only from tests on that fixture.
void ExpectSent(const std::wstring& sent, const std::wstring& expected)
{
    EXPECT_TRUE(CXMLComparer().Compare(Load(sent), Load(expected))) << _bstr_t(sent.c_str()).utf8();
    EXPECT_FALSE(dtmtest::Raised([&] { GetXMLLoader()->Validate(L"test", _bstr_t(sent.c_str()), true); }));
}

// ---- The message form ---------------------------------------------------------------------

struct TypeCase {
    // A plain number rather than a MessageType, so that the table can also hold values outside the
    // enumeration, such as 7 and -1.
    std::int32_t number;
    const wchar_t* text;
};

class MessageForm : public FrameSchemas, public testing::WithParamInterface<TypeCase> {};

// The container answers with something that is no XML at all. Since nothing is raised and the log
// stays empty, the test shows that this form of ShowDialog ignores the answer.
TEST_P(MessageForm, SendsTheTypeWithAnOkButtonAndReadsNoAnswer)
{
    container.answer = [](const _bstr_t&) { return _bstr_t(L"not even XML"); };
    dialog.ShowDialog(static_cast<MessageType>(GetParam().number), L"Quillon", L"Calibration finished.");
    ASSERT_EQ(container.requests.size(), 1u);
    ExpectSent(container.requests[0],
               Expected(GetParam().text, L"buttonsOk", L"buttonOk", L"Quillon", L"Calibration finished."));
    EXPECT_TRUE(Log().empty());
}

// Numbers 0 to 3 each have their own text; 7 and -1, above and below that range, both fall back to
// messageInformation.
INSTANTIATE_TEST_SUITE_P(Types, MessageForm,
                         testing::Values(TypeCase{0, L"messageExclamation"}, TypeCase{1, L"messageInformation"},
                                         TypeCase{2, L"messageQuestion"}, TypeCase{3, L"messageStop"},
                                         TypeCase{7, L"messageInformation"}, TypeCase{-1, L"messageInformation"}),
                         [](const testing::TestParamInfo<TypeCase>& row) {
                             // GoogleTest does not accept a minus sign in a test name, so -1
                             // becomes TypeMinus1 while 7 becomes Type7.
                             return row.param.number < 0 ? "TypeMinus" + std::to_string(-row.param.number)
                                                         : "Type" + std::to_string(row.param.number);
                         });

// Quotes, ampersands and angle brackets would break an attribute if they were pasted in raw.
// Reading the request with the frame's own reader shows that they were escaped on the way out and
// come back as they were.
TEST_F(FrameSchemas, MarkupInTitleAndTextReachesTheFrameUnchanged)
{
    std::wstring seenTitle, seenLine;
    container.answer = [&](const _bstr_t& request) {
        frame::UserMessage message = frame::ReadUserMessage(request.str());
        seenTitle = message.title;
        seenLine = message.lines.at(0);
        // An empty answer is enough here, because the message form does not read it.
        return _bstr_t();
    };
    dialog.ShowDialog(MessageType::Stop, L"<Alarm & \"Fault\">", L"Level > 'high' & rising");
    EXPECT_EQ(seenTitle, L"<Alarm & \"Fault\">");
    EXPECT_EQ(seenLine, L"Level > 'high' & rising");
}

// The message form has no result that could report a failure, so errors leave ShowDialog: the
// container's exception arrives with its type kept, and a null container raises a COM error with
// E_POINTER. Neither is logged, in contrast to the question form.
TEST_F(FrameSchemas, TheMessageFormPassesEveryFailureOn)
{
    container.answer = [](const _bstr_t&) -> _bstr_t { throw std::runtime_error("frame gone"); };
    EXPECT_THROW(dialog.ShowDialog(MessageType::Information, L"t", L"x"), std::runtime_error);
    CUserDialog withoutContainer(nullptr);
    EXPECT_EQ(dtmtest::ComErrorOf([&] { withoutContainer.ShowDialog(MessageType::Information, L"t", L"x"); }),
              E_POINTER);
    EXPECT_TRUE(Log().empty());
}

// ---- The question form --------------------------------------------------------------------

struct QuestionCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    MessageType type;
    MessageButtons buttons;
    DefaultButton defaultButton;
    const wchar_t *typeText, *buttonsText, *defaultText;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.name; }

class QuestionForm : public FrameSchemas, public testing::WithParamInterface<QuestionCase> {};

TEST_P(QuestionForm, SendsTypeButtonsAndDefault)
{
    const QuestionCase& c = GetParam();
    ScriptedFrame frame({});  // the frame presses the default button
    // Passed by reference because std::function needs a copyable target and the frame holds a
    // string stream, which cannot be copied. The frame must therefore outlive the calls of
    // ShowDialog.
    container.answer = std::ref(frame);
    const MessageAnswer answer =
        dialog.ShowDialog(c.type, L"Download", L"Apply the changed data?", c.buttons, c.defaultButton);
    ASSERT_EQ(container.requests.size(), 1u);
    ExpectSent(container.requests[0],
               Expected(c.typeText, c.buttonsText, c.defaultText, L"Download", L"Apply the changed data?"));
    // Answer codes lie one above the codes of the default buttons, so a default button with code 2
    // must come back as answer 3.
    EXPECT_EQ(DialogCode(answer), DialogCode(c.defaultButton) + 1);
    EXPECT_TRUE(Log().empty());
}

// The rows pair different types, button sets and defaults. The last one casts 7 and 9, which have
// no text of their own, and expects the fallbacks messageInformation and buttonsOk.
INSTANTIATE_TEST_SUITE_P(
    Questions, QuestionForm,
    testing::Values(QuestionCase{"OkCancel", MessageType::Question, MessageButtons::OkCancel, DefaultButton::Cancel,
                                 L"messageQuestion", L"buttonsOkCancel", L"buttonCancel"},
                    QuestionCase{"YesNo", MessageType::Exclamation, MessageButtons::YesNo, DefaultButton::Yes,
                                 L"messageExclamation", L"buttonsYesNo", L"buttonYes"},
                    QuestionCase{"YesNoCancel", MessageType::Information, MessageButtons::YesNoCancel,
                                 DefaultButton::No, L"messageInformation", L"buttonsYesNoCancel", L"buttonNo"},
                    QuestionCase{"AbortRetryIgnore", MessageType::Stop, MessageButtons::AbortRetryIgnore,
                                 DefaultButton::Ignore, L"messageStop", L"buttonsAbortRetryIgnore", L"buttonIgnore"},
                    QuestionCase{"RetryCancel", MessageType::Stop, MessageButtons::RetryCancel, DefaultButton::Retry,
                                 L"messageStop", L"buttonsRetryCancel", L"buttonRetry"},
                    QuestionCase{"UnknownTypeAndButtons", static_cast<MessageType>(7), static_cast<MessageButtons>(9),
                                 DefaultButton::Ok, L"messageInformation", L"buttonsOk", L"buttonOk"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameSchemas, ThePressedButtonComesBackFromTheScriptedFrame)
{
    // One entry is used up by each call, in order. The default button is Yes in all three calls,
    // so No and Cancel can only have come from the script.
    ScriptedFrame frame({L"buttonYes", L"buttonNo", L"buttonCancel"});
    container.answer = std::ref(frame);
    const std::vector<MessageAnswer> expected = {MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Cancel};
    for (MessageAnswer want : expected)
        EXPECT_EQ(dialog.ShowDialog(MessageType::Question, L"t", L"x", MessageButtons::YesNoCancel, DefaultButton::Yes),
                  want);
    EXPECT_TRUE(Log().empty());
}

struct AnswerCase {
    const char* name;
    const wchar_t* answer;
    MessageAnswer result;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class Answers : public FrameSchemas, public testing::WithParamInterface<AnswerCase> {};

// The default button is No, so the Yes row proves that the answer is read and not assumed. The
// empty log separates an unknown button text, which is a valid answer meaning NoButton, from the
// failures tested below.
TEST_P(Answers, AreReadFromAnyElementCarryingResultMessage)
{
    container.answer = [](const _bstr_t&) { return _bstr_t(GetParam().answer); };
    EXPECT_EQ(dialog.ShowDialog(MessageType::Question, L"t", L"x", MessageButtons::YesNo, DefaultButton::No),
              GetParam().result);
    EXPECT_TRUE(Log().empty());
}

// The attribute is found on the root, on a child or deeper down, whatever the element is called.
// Its value is compared with case: ButtonYes is as unknown as buttonMaybe, and both give NoButton.
INSTANTIATE_TEST_SUITE_P(
    Frame, Answers,
    testing::Values(AnswerCase{"Yes", L"<FDT><FDTUserMessage resultMessage='buttonYes'/></FDT>", MessageAnswer::Yes},
                    AnswerCase{"No", L"<FDT><Other><Deeper resultMessage='buttonNo'/></Other></FDT>",
                               MessageAnswer::No},
                    AnswerCase{"NoButton", L"<FDT resultMessage='nobutton'/>", MessageAnswer::NoButton},
                    AnswerCase{"UnknownText", L"<FDT resultMessage='buttonMaybe'/>", MessageAnswer::NoButton},
                    AnswerCase{"OtherCase", L"<FDT resultMessage='ButtonYes'/>", MessageAnswer::NoButton}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Failures of the question form: logged once, answered with "nobutton" -------------------

struct FailureCase {
    const char* name;
    // A function rather than a fixed text, so that a case can throw as well as answer.
    std::function<_bstr_t(const _bstr_t&)> frame;  // what the frame does with the request
    DefaultButton defaultButton;
    // False where the dialog fails before it calls the container, which must then have seen no
    // request.
    bool reachesFrame;
    std::wstring location;  // empty: the dialog's own handler line
    std::wstring description;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class Failures : public FrameSchemas, public testing::WithParamInterface<FailureCase> {};

// NoButton alone could also be an ordinary answer, so the single log entry is what proves the
// failure. Its location tells which layer reported it, and the number of requests tells whether
// the frame was asked at all.
TEST_P(Failures, AreLoggedOnceAndAnswerNoButton)
{
    const FailureCase& c = GetParam();
    container.answer = c.frame;
    EXPECT_EQ(dialog.ShowDialog(MessageType::Question, L"t", L"x", MessageButtons::OkCancel, c.defaultButton),
              MessageAnswer::NoButton);
    EXPECT_EQ(container.requests.size(), c.reachesFrame ? 1u : 0u);
    std::vector<quillon::test::LogEntry> log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].level, 1);
    // Only the beginning is compared, because the line number that follows the colon changes
    // whenever the dialog's source is edited.
    if (c.location.empty())
        EXPECT_THAT(log[0].location, StartsWith(L" (./UserDialog.cpp:"));
    else
        EXPECT_THAT(log[0].location, StartsWith(c.location));
    EXPECT_THAT(log[0].description, HasSubstr(c.description));
}

const std::wstring kLoaderLocation = L"CXMLLoaderImpl::";
const std::wstring kInvalidXml = L"Invalid XML format";

// An empty or unclosed answer is reported by the loader, and a well-formed one without
// resultMessage by the XPath lookup. A default button of 7 fails in the loader before anything is
// sent, although the scripted answer would have been good. The last four cases throw a COM error,
// a standard exception, a wide text and an int, which must each be caught and described in their
// own way.
INSTANTIATE_TEST_SUITE_P(
    Question, Failures,
    testing::Values(
        FailureCase{"FrameWithoutDialog", [](const _bstr_t&) { return _bstr_t(); }, DefaultButton::Ok, true,
                    kLoaderLocation, kInvalidXml},
        FailureCase{"MalformedAnswer", [](const _bstr_t&) { return _bstr_t(L"<FDT resultMessage='buttonOk'>"); },
                    DefaultButton::Ok, true, kLoaderLocation, kInvalidXml},
        FailureCase{"AnswerWithoutResult", [](const _bstr_t&) { return _bstr_t(L"<FDT><FDTUserMessage/></FDT>"); },
                    DefaultButton::Ok, true, L"CXMLUtilities::", L"Invalid XPath"},
        FailureCase{"DefaultButtonOutOfRange",
                    [](const _bstr_t&) { return _bstr_t(L"<FDT resultMessage='buttonOk'/>"); },
                    static_cast<DefaultButton>(7), false, kLoaderLocation, kInvalidXml},
        FailureCase{"FrameRaisesComError", [](const _bstr_t&) -> _bstr_t { throw _com_error(E_FAIL); },
                    DefaultButton::Ok, true, L"", L"COM exception"},
        FailureCase{"FrameRaisesStandardException", [](const _bstr_t&) -> _bstr_t { throw std::runtime_error("lost"); },
                    DefaultButton::Ok, true, L"", L"C++ Exception"},
        FailureCase{"FrameRaisesText", [](const _bstr_t&) -> _bstr_t { throw L"no frame"; }, DefaultButton::Ok, true,
                    L"", L"no frame"},
        FailureCase{"FrameRaisesAnythingElse", [](const _bstr_t&) -> _bstr_t { throw 3; }, DefaultButton::Ok, true, L"",
                    L"Unhandled Exception"}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain test without the fixture, so it clears the log itself. The same null container that
// makes the message form raise E_POINTER gives the question form NoButton and one log entry.
TEST(UserDialog, AQuestionWithoutContainerAnswersNoButton)
{
    quillon::test::ClearLog();
    CUserDialog dialog(nullptr);
    EXPECT_EQ(dialog.ShowDialog(MessageType::Question, L"t", L"x", MessageButtons::YesNo, DefaultButton::Yes),
              MessageAnswer::NoButton);
    EXPECT_EQ(quillon::test::LoggedEntries().size(), 1u);
}

}  // namespace
