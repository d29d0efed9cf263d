// The built-ins and their method pages: value assignment, dictionary texts, message expansion,
// the answers' buttons, the page shapes, the choices, the entered values, the delay's count-down
// and the transmitter status display.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "DeviceModel/methods/BuiltInAcknowledge.h"
#include "DeviceModel/methods/BuiltInDisplayXmtrStatus.h"
#include "DeviceModel/methods/BuiltInPutMessage.h"
#include "DeviceModel/methods/BuiltInSelectFromList.h"
#include "DeviceModel/methods/BuiltInValueAssign.h"
#include "DeviceModel/methods/HARTBuiltInMasks.h"
#include "DeviceModel/model/MethodExceptions.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/MethodVariableVM.h"
#include "DeviceModel/parameters/NumericParameters.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/StringParameters.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"
#include "tests/DeviceModel/methods/MethodTestSupport.h"

namespace {

using namespace methodtest;

// Run() counts up before it uses an id, so the first method of a test gets 20001.
constexpr std::int32_t kMethod = 20000;
const std::wstring kKey = L"QuillonOnline.UICtrl";

// A text that does not parse is reported, but the test goes on with the document as it is, so
// look-ups in it may fail as well.
XmlDocument Parse(const std::wstring& text)
{
    XmlDocument document = XmlDocument::Create();
    EXPECT_TRUE(document.loadXML(text.c_str())) << text;
    return document;
}

std::wstring Attribute(const std::wstring& page, const wchar_t* path)
{
    const XmlNode node = Parse(page).selectSingleNode(path);
    return node ? node.text() : L"<none>";
}

class BuiltIns : public testing::Test {
protected:
    // The dictionary is shared and tests overwrite texts, so the keys they rely on are set again
    // before each test.
    void SetUp() override
    {
        GetLanguageSupport()->SetText(L"UNIT_B", L"Unit B");
        GetLanguageSupport()->SetText(L"METHOD_DELAY_UPDATE_IN", L"Update in");
        GetLanguageSupport()->SetText(L"ALARM_LOW", L"Low alarm");
        GetLanguageSupport()->SetText(L"ALARM_FAULT", L"Fault");
        GetLanguageSupport()->SetText(L"SHORT_TEXT", L"abc");
        GetLanguageSupport()->SetText(L"LONG_TEXT", L"abcdefgh");
        // In UTF-8 this takes five bytes, one for the a and two for each é, so a short buffer can
        // end inside a character.
        GetLanguageSupport()->SetText(L"UNICODE_TEXT", L"a\u00e9\u00e9");
    }

    // Runs the body as a method without start screen, for the control, answering its pages.
    void Run(TestMethod::Body body, std::vector<std::wstring> answers = {})
    {
        // The answers are queued before the method starts, in the order of its pages. RunMethod
        // works through the method before it returns, so a test can check the results right after
        // Run().
        rig.control.Answer(std::move(answers));
        ++nextId;
        rig.AddMethod(nextId, L"m" + std::to_wstring(nextId), std::move(body))->SetShowStartScreen(false);
        rig.operations->RunMethod(nextId, kKey);
    }

    TestContent content;
    // Built from content, which therefore has to be declared before it.
    MethodRig rig{content};
    std::int32_t nextId = kMethod;
};

TEST_F(BuiltIns, AssignChecksTypeAndRangeInsteadOfCuttingBits)
{
    // The rows depend on their order: the first stores 44, and the refused rows for the same
    // parameter check that 44 is still there. 300 cut to eight bits would also be 44, so for that
    // row the result 0 is what shows the refusal. A null stored skips the look at the store.
    struct Case {
        std::int32_t id;
        double value;
        std::int32_t result;
        const wchar_t* stored;
    } cases[] = {
        {kByte, 44.9, 1, L"44"},     // truncated toward zero
        {kByte, 300.7, 0, L"44"},    // beyond the type: refused, nothing written
        {kByte, -1.5, 0, L"44"},
        {kByte, 201, 0, L"44"},      // beyond the parameter's range
        {kText, 3, 0, nullptr},      // not numeric
        {kUnits, 2, 0, L"1"},        // an enumeration is refused, not reported as written
        {4711, 3, 0, nullptr},       // missing
        {kFloat, 2.5, 1, L"2.50"},
    };
    // The library belongs to a running method, so the checks are made inside its body.
    Run([&](TestMethod& m) {
        for (const Case& c : cases) {
            EXPECT_EQ(m.Library().AssignDouble(c.id, c.value), c.result) << c.id << " " << c.value;
            if (c.stored) {
                EXPECT_EQ(rig.Online().GetPrimitiveParameter(c.id)->GetEngineeringValue(), c.stored);
            }
        }
        // The integer assignment reaches a float parameter too, and the value is read back through
        // the typed getter instead of its text.
        EXPECT_EQ(m.Library().AssignInt(kFloat, 7), 1);
        EXPECT_EQ(static_cast<CFloatParameter*>(rig.Online().GetPrimitiveParameter(kFloat))->GetValue(), 7.0f);
        return std::wstring();
    });
}

TEST_F(BuiltIns, DictionaryStringIsAlwaysTerminatedAndCutBetweenCharacters)
{
    // The length includes the terminator: with 5 there is room for four bytes, so abcdefgh becomes
    // abcd, and with 9 it fits whole. From the text with the accents a and one é take three bytes,
    // and the one byte left cannot hold the second é.
    struct Case {
        const wchar_t* key;
        std::int32_t length;
        const char* expected;
        bool known;
    } cases[] = {
        {L"LONG_TEXT", 5, "abcd", true},
        {L"SHORT_TEXT", 5, "abc", true},
        {L"LONG_TEXT", 9, "abcdefgh", true},
        {L"UNICODE_TEXT", 5, "a\xc3\xa9", true},  // the second é does not fit whole
        {L"NO_SUCH_KEY_AT_ALL", 60, nullptr, false},
    };
    for (const Case& c : cases) {
        char buffer[64];
        // The filler shows what was written. The last byte within the length has to be zero even
        // for a shorter text or an unknown key, and the byte behind it has to stay x. The longest
        // length, 60, keeps that look inside the 64 bytes.
        std::memset(buffer, 'x', sizeof buffer);
        CHARTBuiltInLibrary library(L"", rig.environment.get());
        EXPECT_EQ(library.GetDictionaryString(c.key, buffer, c.length), c.known) << c.key;
        if (c.expected) {
            EXPECT_STREQ(buffer, c.expected);
        }
        EXPECT_EQ(buffer[c.length - 1], '\0');
        EXPECT_EQ(buffer[c.length], 'x');
    }
}

TEST_F(BuiltIns, ExpandMessage)
{
    {
        // The values are set under the registry's lock, and the block ends before the expansion so
        // that the lock is free again by then.
        CAutoLock lock(rig.registry.GetLock());
        static_cast<CUInt8Parameter*>(rig.Online().GetPrimitiveParameter(kByte))->SetValue(42);
        static_cast<CEnum8Parameter*>(rig.Online().GetPrimitiveParameter(kUnits))->SetValue(2);
    }
    CBinaryBuffer buffer;
    CMethodVariableVM locals(&buffer, &rig.services);
    CParameterFactory(&locals, nullptr).CreateNumericParameter(1, L"count", EUInt8);
    static_cast<CUInt8Parameter*>(locals.GetPrimitiveParameter(1))->SetValue(7);
    // A number in a placeholder is an index into this list, not a parameter id: {0} is the byte
    // with 42, {1} the enumeration, whose value 2 reads Unit B.
    const VariableIds ids{kByte, kUnits};
    const CBuiltInEmbedVarBase expander(rig.environment.get(), &locals, ids);
    // A percent sign without a placeholder behind it stays as text, also when a real placeholder
    // follows later in the message. A name in the braces is looked up in the local variables.
    const std::pair<const wchar_t*, const wchar_t*> expanded[] = {
        {L"value %{0} in %[4.1f]{1}", L"value 42 in Unit B"},
        {L"100% sure", L"100% sure"},
        {L"50% of %{0}", L"50% of 42"},
        {L"count=%{count}.", L"count=7."},
        {L"no placeholder", L"no placeholder"},
    };
    for (const auto& [message, text] : expanded) EXPECT_EQ(expander.ExpandMessage(message), text) << message;
    // With two ids the valid indexes are 0 and 1, so {2} is just past the end. The long number
    // does not fit an integer and has to be refused instead of wrapping round to some index.
    for (const wchar_t* invalid : {L"%{-1}", L"%{}", L"%{2}", L"%{99999999999999999999}", L"%{nobody}"})
        EXPECT_THROW(expander.ExpandMessage(invalid), invalid_message_exception) << invalid;
    EXPECT_THROW(CBuiltInEmbedVarBase(rig.environment.get(), &locals, {}).ExpandMessage(L"%{0}"),
                 invalid_message_exception);
}

// What the built-ins need and do not find makes them fail their own way, never reach through a
// null pointer.
TEST_F(BuiltIns, AMissingStoreOrParameterFailsTheBuiltInInsteadOfCrashing)
{
    // Without a store there is nothing to assign to; Execute() returns normally and the result 0
    // reports the failure.
    CBuiltInValueAssign storeless(nullptr, kByte, 3);
    storeless.Execute();
    EXPECT_EQ(storeless.GetResult(), 0);

    CBinaryBuffer buffer;
    CMethodVariableVM locals(&buffer, &rig.services);
    // The index 0 is valid here, but the id behind it is in no store, so the failure comes from
    // the parameter look-up and not from the range check.
    const VariableIds missing{4711};
    EXPECT_THROW(CBuiltInEmbedVarBase(rig.environment.get(), &locals, missing).ExpandMessage(L"%{0}"),
                 invalid_message_exception);
    EXPECT_THROW(CBuiltInEmbedVarBase(nullptr, &locals, VariableIds{kByte}).ExpandMessage(L"%{0}"),
                 invalid_message_exception);
}

TEST_F(BuiltIns, AnswerCodesAreComparedExactly)
{
    // Case counts: cancel gives 0 while Cancel gives 4, and No gives 3 while no gives 4. The code
    // 4 stands for a button that is not recognised, an empty one included.
    const std::pair<const wchar_t*, std::int32_t> cases[] = {
        {L"cancel", 0}, {L"Cancel", 4}, {L"ok", 1}, {L"yes", 2}, {L"No", 3}, {L"no", 4}, {L"", 4}};
    for (const auto& [clicked, code] : cases) {
        CBuiltInPutMessage page(L"", rig.environment.get(), nullptr, L"m", {});
        page.TakeAnswer(AnswerText(clicked).c_str());
        EXPECT_EQ(page.GetAnswerCode(), code) << clicked;
    }
    CBuiltInPutMessage page(L"", rig.environment.get(), nullptr, L"m", {});
    // An answer that is not well-formed throws, and the page can still be built afterwards.
    EXPECT_ANY_THROW(page.TakeAnswer(L"<broken"));
    EXPECT_NE(page.GetPageXml().str().find(L"static_control"), std::wstring::npos);  // the page stays
}

TEST_F(BuiltIns, MessagePages)
{
    // The blanks and the line break around the title have to be gone in the caption.
    GetLanguageSupport()->SetText(L"TITLE_KEY", L"  Zero trim\n");
    GetLanguageSupport()->SetText(L"METHOD_LABEL_OK", L"OK");
    // One leading line break is dropped from the message, so this shows Hello. Of two, the second
    // stays, as the page with Two checks further down.
    const CBuiltInPutMessage put(L"TITLE_KEY", rig.environment.get(), nullptr, L"\nHello", {});
    const std::wstring page = put.GetPageXml().str();
    EXPECT_EQ(Attribute(page, L"//FdtCaptionControl/@label"), L"Zero trim");
    EXPECT_EQ(Attribute(page, L"//ControlData/@label"), L"Hello");
    EXPECT_EQ(Attribute(page, L"//FdtButtonControl[@tag='ok']/@label"), L"OK");
    EXPECT_EQ(Attribute(page, L"//FdtButtonControl/@groupType"), L"1");
    EXPECT_EQ(Attribute(page, L"//OverwriteSize/@controlWidth"), L"400");
    EXPECT_EQ(Attribute(page, L"//Response/@clicked"), L"ok");
    EXPECT_EQ(Attribute(CBuiltInPutMessage(L"", rig.environment.get(), nullptr, L"\n\nTwo", {}).GetPageXml().str(),
                        L"//ControlData/@label"),
              L"\nTwo");

    // Seven lines give 112, which is 16 for each line. Six would come to 96 but get 100, so the
    // height does not fall below 100 here.
    const std::pair<const wchar_t*, const wchar_t*> heights[] = {{L"1\n2\n3\n4\n5\n6\n7", L"112"},
                                                                 {L"1\n2\n3\n4\n5\n6", L"100"}};
    for (const auto& [text, height] : heights) {
        const CBuiltInAcknowledge ack(L"", rig.environment.get(), nullptr, text, {});
        const std::wstring xml = ack.GetPageXml().str();
        EXPECT_EQ(Attribute(xml, L"//FdtStaticTextControl[@tag='static_control']/OverwriteSize/@controlHeight"),
                  height);
        EXPECT_EQ(Attribute(xml, L"//FdtButtonControl[@tag='cancel']/@controlId"), L"4");
    }
}

TEST_F(BuiltIns, SelectFromListSkipsEmptyChoicesAndReturnsTheChosenIndex)
{
    // The empty entries between and after the separators make no choice, so a and b are left. Tags
    // number the choices that remain: b gets 1, although it stands third in the text.
    const CBuiltInSelectFromList list(L"", rig.environment.get(), nullptr, L"Pick", {}, L"a;;b;");
    const XmlDocument page = Parse(list.GetPageXml().str());
    EXPECT_EQ(page.selectNodes(L"//Choice").length(), 2);
    // These paths count nodes from zero, so Choice[1] is the second choice.
    EXPECT_EQ(Attribute(list.GetPageXml().str(), L"//Choice[1]/@caption"), L"b");
    EXPECT_EQ(Attribute(list.GetPageXml().str(), L"//Choice[1]/@tag"), L"1");

    // Starts at a value that no choice has, so a method that ended early would not look like a
    // selection.
    std::int32_t chosen = -1;
    Run([&](TestMethod& m) {
        chosen = m.Library().SelectFromList(L"Pick", {}, L"a;b;c");
        return std::wstring();
    }, {AnswerText(L"ok", L"2", true)});
    EXPECT_EQ(chosen, 2);
    // A cancel ends the run whatever value the answer carries; no value fails it.
    for (const std::wstring& answer : {AnswerText(L"cancel", L"1", true), AnswerText(L"ok")}) {
        // Stays false when SelectFromList does not come back to the body, which is how both a
        // cancel and an answer without a value end the method.
        bool returned = false;
        Run([&](TestMethod& m) {
            m.Library().SelectFromList(L"Pick", {}, L"a;b");
            returned = true;
            return std::wstring();
        }, {answer});
        EXPECT_FALSE(returned);
    }
}

TEST_F(BuiltIns, EnteredValuesGoIntoTheStoreOrTheLocalVariable)
{
    // The four results start at -1, which tells a call that was not made from the codes 0 for
    // taken and 3 for refused.
    std::int32_t accepted = -1;
    std::int32_t refused = -1;
    std::int32_t local = -1;
    std::int32_t missing = -1;
    std::wstring localValue;
    Run([&](TestMethod& m) {
        accepted = m.Library().GetDevVarValue(L"Value?", {}, kByte);
        refused = m.Library().GetDevVarValue(L"Value?", {}, kByte);
        // The local variable has to exist before GetLocalVarValue asks for it by name; the call
        // for nobody shows what happens otherwise.
        CParameterFactory(m.GetLocalVariables(), nullptr).CreateNumericParameter(1, L"count", EUInt8);
        local = m.Library().GetLocalVarValue(L"Count?", {}, L"count");
        // Copied out while the method is still running, since the variable belongs to the method
        // and the check comes after Run().
        localValue = m.GetLocalVariables()->GetLocalParameter(L"count")->GetEngineeringValue();
        missing = m.Library().GetLocalVarValue(L"Nothing?", {}, L"nobody");
        return std::wstring();
    }, {AnswerText(L"ok", L"120", true), AnswerText(L"ok", L"250", true), AnswerText(L"ok", L"9", true),
        AnswerText(L"ok", L"1", true)});
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(rig.Online().GetPrimitiveParameter(kByte)->GetEngineeringValue(), L"120");
    EXPECT_EQ(local, 0);
    EXPECT_EQ(localValue, L"9");
    // The page for the missing variable is still shown and takes the fourth answer; the code 3
    // comes after it.
    EXPECT_EQ(missing, 3);

    const auto pages = rig.control.Pages();
    // The checks below index the pages, so a wrong count has to stop the test here.
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(Attribute(pages[0], L"//FdtNumericControl/@tag"), L"10");
    EXPECT_EQ(Attribute(pages[0], L"/MethodPage/ControlData/@label"), L"Value?");
    EXPECT_EQ(Attribute(pages[0], L"/MethodPage/ControlData/@max"), L"200");
    EXPECT_EQ(Attribute(pages[0], L"//Response/Value/@tag"), L"10");
    // The second page offers the 120 that the first answer stored. The 250 then given exceeds the
    // maximum of 200 and is refused, which leaves 120 in the store.
    EXPECT_EQ(Attribute(pages[1], L"//Response/Value/@value"), L"120");
    EXPECT_EQ(Attribute(pages[2], L"//FdtNumericControl/@controlId"), L"3");
    // Without the variable: only the caption and the two buttons.
    EXPECT_EQ(Parse(pages[3]).selectNodes(L"//GenericView/*").length(), 3);
}

// An answer whose value the parameter refuses (emptied, no number) leaves the value as it was, and
// the next page that asks for it, in the same run and in the next, opens as the first did: without
// the refusal's error. A value then given goes in.
TEST_F(BuiltIns, ARefusedAnswerLeavesTheNextPageAsAFreshOne)
{
    std::vector<std::int32_t> results;
    // The body asks twice for the same parameter and is run twice, so the refusals cover the next
    // page of the same run and the first page of the next.
    const TestMethod::Body ask = [&](TestMethod& m) {
        results.push_back(m.Library().GetDevVarValue(L"Value?", {}, kByte));
        results.push_back(m.Library().GetDevVarValue(L"Value?", {}, kByte));
        return std::wstring();
    };
    Run(ask, {AnswerText(L"ok", L"", true), AnswerText(L"ok", L"abc", true)});
    Run(ask, {AnswerText(L"ok", L"120", true), AnswerText(L"ok", L"", true)});
    // In order: the empty text and abc are refused with 3, 120 is taken with 0, and the last empty
    // text is refused and leaves 120 in place.
    EXPECT_EQ(results, (std::vector<std::int32_t>{3, 3, 0, 3}));
    EXPECT_EQ(rig.Online().GetPrimitiveParameter(kByte)->GetEngineeringValue(), L"120");
    const auto pages = rig.control.Pages();
    ASSERT_EQ(pages.size(), 4u);
    for (std::size_t k = 0; k < pages.size(); ++k)
        EXPECT_EQ(Attribute(pages[k], L"/MethodPage/ControlData/@semanticError"), L"<none>") << "page " << k;
}

TEST_F(BuiltIns, DelayCountsDownAndEndsEarlyOnCancel)
{
    // The countdown is said in the user's language.
    GetLanguageSupport()->SetText(L"METHOD_DELAY_UPDATE_IN", L"Aktualisierung in");
    // Zero and negative seconds send one page each and do not wait. Two seconds send a page at 2 s
    // and one at 1 s, with none for 0 s, which makes four pages in all.
    Run([](TestMethod& m) {
        m.Library().Delay(0, L"none");
        m.Library().Delay(-2, L"none");
        m.Library().Delay(2, L"Waiting");
        return std::wstring();
    });
    const auto pages = rig.control.Pages();
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(Attribute(pages[2], L"//ControlData/@label"), L"Waiting\nAktualisierung in 2 s");
    EXPECT_EQ(Attribute(pages[3], L"//ControlData/@label"), L"Waiting\nAktualisierung in 1 s");
    // The page's preset answer is cancel, the one button that ends a delay.
    EXPECT_EQ(Attribute(pages[3], L"//Response/@clicked"), L"cancel");

    // A cancel of the method ends a long delay.
    bool returned = false;
    // Set up without Run(), because the method has to run on a thread of its own while this one
    // cancels it.
    rig.AddMethod(++nextId, L"long", [&](TestMethod& m) {
        m.Library().Delay(3600, L"Long");
        returned = true;
        return std::wstring();
    })->SetShowStartScreen(false);
    std::thread runner([&] { rig.operations->RunMethod(nextId, kKey); });
    // Four pages came from the run above, so the fifth is the long delay's first. Waiting for it
    // makes sure that the cancel finds the delay under way.
    ASSERT_TRUE(rig.control.WaitForPages(5));
    rig.operations->Cancel();
    runner.join();
    // The cancel leaves Delay() without returning to the body, so the line after it is not
    // reached.
    EXPECT_FALSE(returned);
}

// The control may answer a delay page with any button while the count-down runs: only a cancel
// ends it, any other answer leaves the page the delay keeps refreshing.
TEST_F(BuiltIns, DelayIgnoresAnswersOtherThanCancel)
{
    // Whether the delay returned, and how many pages it sent.
    const auto runDelay = [&](std::int32_t seconds, std::vector<std::wstring> answers) {
        bool returned = false;
        // The control keeps the pages of earlier runs, so the lambda reports the difference.
        const std::size_t before = rig.control.Pages().size();
        Run(
            [&](TestMethod& m) {
                m.Library().Delay(seconds, L"Waiting");
                returned = true;
                return std::wstring();
            },
            std::move(answers));
        return std::make_pair(returned, rig.control.Pages().size() - before);
    };
    // Cancel with a capital is not the cancel code, as the comparison is exact, so it is ignored
    // just like ok. Both delays run their full three seconds and send pages for 3, 2 and 1 s.
    for (const wchar_t* clicked : {L"ok", L"Cancel"}) {
        EXPECT_EQ(runDelay(3, {AnswerText(clicked)}), std::make_pair(true, std::size_t{3})) << clicked;
        EXPECT_EQ(Attribute(rig.control.Pages().back(), L"//ControlData/@label"), L"Waiting\nUpdate in 1 s") << clicked;
    }
    // A cancel after an ignored answer still ends the delay early.
    EXPECT_EQ(runDelay(3600, {AnswerText(L"ok"), AnswerText(L"cancel")}), std::make_pair(false, std::size_t{2}));

    // A refresh the control refuses on the timer's thread is logged; the count-down goes on.
    rig.control.RefusePage(2);
    // The refresh at 2 s is the one refused and is not counted, so 3 s and 1 s remain, and the
    // delay still returns to the body.
    EXPECT_EQ(runDelay(3, {}), std::make_pair(true, std::size_t{2}));
    EXPECT_EQ(Attribute(rig.control.Pages().back(), L"//ControlData/@label"), L"Waiting\nUpdate in 1 s");
    rig.control.RefusePage(0);
}

// A control may answer again before the next page comes (a double click, a key held down, a
// frame that repeats its answer): an answer that finds a waiting page answers it, one that finds
// none is dropped, and the method reads each page's answer without a later one changing it.
TEST_F(BuiltIns, AnswersFasterThanThePagesComeLeaveEachPageItsOwn)
{
    // Many pages in a row give an answer the chance to arrive before, during and after each change
    // of page.
    constexpr int kPages = 40;
    int acknowledged = 0;
    // Written by this thread and read by the clicker, so it has to be atomic.
    std::atomic<bool> clicking{true};
    std::thread clicker([&] {
        while (clicking) rig.operations->Response(AnswerText(L"ok"));
    });
    // No answers are queued, so the method moves on only through the clicker. It waits in
    // Acknowledge() until an answer finds the page.
    Run([&](TestMethod& m) {
        for (int page = 0; page < kPages; ++page) {
            m.Library().Acknowledge(L"Next");
            ++acknowledged;
        }
        return std::wstring();
    });
    // The clicker uses locals of this test, so it is stopped and joined before the results are
    // read and the test ends.
    clicking = false;
    clicker.join();
    // Equal counts show that no acknowledgement was skipped and that no page was sent twice.
    EXPECT_EQ(acknowledged, kPages);
    EXPECT_EQ(rig.control.Pages().size(), static_cast<std::size_t>(kPages));
}

TEST_F(BuiltIns, TransmitterStatusTexts)
{
    // 0x81 has two bits set, and each gives a text with its own line end; 0 gives an empty label.
    // A parameter that is no enumeration and an id that does not exist both fall back to the same
    // message.
    const struct {
        std::int32_t id;
        std::int32_t value;
        const wchar_t* text;
    } cases[] = {
        {kAlarms, 0x81, L"Low alarm\r\nFault\r\n"},
        {kAlarms, 0, L""},
        {kByte, 1, L"Failed to get description.\r\n"},
        {4711, 1, L"Failed to get description.\r\n"},
    };
    for (const auto& c : cases) {
        const CBuiltInDisplayXmtrStatus status(L"", &rig.Online(), c.id, c.value);
        EXPECT_EQ(Attribute(status.GetPageXml().str(), L"//ControlData/@label"), c.text) << c.id;
    }
}

TEST(HARTBuiltInMasks, DefaultsAndSetters)
{
    CHARTBuiltInMasks masks;
    EXPECT_EQ(masks.GetRetryLimit(), 3);
    // The defaults are checked before the setters run; otherwise the later checks for false could
    // pass with masks that had been empty from the start.
    EXPECT_TRUE(masks.Matches(CHARTBuiltInMasks::ResponseCodeAbort, 0x10));
    EXPECT_FALSE(masks.Matches(CHARTBuiltInMasks::ResponseCodeAbort, 0x20));  // busy does not abort
    EXPECT_TRUE(masks.Matches(CHARTBuiltInMasks::DeviceStatusAbort, 0x80));
    EXPECT_TRUE(masks.Matches(CHARTBuiltInMasks::CommunicationStatusAbort, 0x01));
    masks.IgnoreAllResponseCodes();
    masks.IgnoreAllDeviceStatus();
    masks.ClearMaskBytes6And11();
    masks.SetMaskByte13();
    EXPECT_FALSE(masks.Matches(CHARTBuiltInMasks::ResponseCodeAbort, 0x10));
    EXPECT_FALSE(masks.Matches(CHARTBuiltInMasks::DeviceStatusAbort, 0x80));
    EXPECT_EQ(masks.GetByte(6), 0);
    EXPECT_EQ(masks.GetByte(11), 0);
    EXPECT_EQ(masks.GetByte(13), 0xFF);
    // Restoring the defaults undoes the setters in both directions: byte 13, which was just filled
    // to 0xFF, goes back to 0.
    masks.SetDefaults();
    EXPECT_EQ(masks.GetByte(0), 0x50);
    EXPECT_EQ(masks.GetByte(13), 0);
}

}  // namespace
