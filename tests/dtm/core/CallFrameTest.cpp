/*
 * Checks what the COM methods of CDTMBase return and log when a device hook throws, an out pointer
 * is null, the state machine refuses the call or the service object is gone. Each test creates the
 * object through the fixture, sets a state or arms a failure, calls through a COM interface and
 * reads the log entries back. The expected result depends on the method's convention: S_OK with
 * VARIANT_FALSE, S_OK with an empty text, E_FAIL, or an HRESULT built from the error code together
 * with an IErrorInfo object. Entry counts are exact, so the log has to be cleared before a call
 * whenever earlier calls have written to it.
 */
#include <functional>
#include <string>
#include <vector>

#include "tests/dtm/core/DTMObjectFixture.h"

namespace {

// Picks refusals by the state machine out of the other errors, since an allowed call may log an
// error of its own.
bool Refused(const LogEntry& e) { return e.description == L"Operation rejected by the state machine"; }

// Takes over the BSTR and frees it, so the caller must not use the pointer again. A null pointer
// becomes <null>, which keeps a missing text apart from an empty one, and SysStringLen keeps
// characters behind an embedded zero.
std::wstring Take(BSTR text)
{
    std::wstring result = text ? std::wstring(text, SysStringLen(text)) : L"<null>";
    SysFreeString(text);
    return result;
}

// How each kind of exception reaches the log through the frame's handlers, and what it becomes
// under the error-information convention.
struct KindCase {
    Thrown kind;
    std::wstring locationName;  // the function the entry's location names; "" for the handler's own line
    // This description and the text below belong to the entry written under the boolean, stream
    // and value conventions. Under the error-information convention the entry carries
    // errorDescription instead.
    std::wstring description;
    std::wstring text;
    // Becomes the low word of the returned HRESULT under the error-information convention.
    WORD errorCode;
    std::wstring errorDescription;
};

std::vector<KindCase> KindCases()
{
    // Only the base exception and the adapter bring a location of their own, so the other kinds
    // expect the handler's line. The COM error text is built with the same FormatComErrorReport
    // call instead of a literal, so the test does not depend on the language of the system
    // messages.
    return {
        {Thrown::BaseException, L"Device::Hook", L"Internal implementation error", L"hook failed", 517,
         L"Internal implementation error"},
        {Thrown::ComError, L"", L"COM exception", FormatComErrorReport(_com_error(E_ACCESSDENIED)).str(), 549,
         L"Caught COM wrapper exception"},
        {Thrown::Text, L"", L"thrown text", L"", 512, L"thrown text"},
        {Thrown::StdException, L"", L"C++ Exception", L"standard failure", 550, L"Caught standard C++ exception"},
        {Thrown::Adapter, L"OtherModule::Work", L"IBaseExceptionAdapter Exception, ErrorCode=560", L"adapter detail",
         560, L"Unknown Parameter"},
        {Thrown::Other, L"", L"Unhandled Exception", L"", 516, L"Unknown error"},
    };
}

void ExpectHandlerEntry(const LogEntry& e, const KindCase& c, const char* call)
{
    EXPECT_EQ(e.level, LOG_LEVEL_ERROR) << call;
    EXPECT_EQ(e.context, L"TT-101") << call;
    EXPECT_EQ(e.description, c.description) << call;
    EXPECT_EQ(e.text, c.text) << call;
    if (c.locationName.empty()) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // starts-with test. A location without a function name begins directly with the bracket.
        EXPECT_EQ(e.location.rfind(L" (", 0), 0u) << call << ": " << e.location;
        EXPECT_NE(e.location.find(L"DTMBase.cpp"), std::wstring::npos) << call;
    } else {
        EXPECT_TRUE(LocationNames(e.location, c.locationName)) << call << ": " << e.location;
    }
}

}  // namespace

class CallFrameTest : public DTMObjectTest {
protected:
    // Arms one hook to throw and empties the log, so the entries counted afterwards come from the
    // next call alone. The hook stays armed until another Fail or a direct change of the script
    // replaces it.
    void Fail(const char* hook, Thrown kind)
    {
        device.failingHook = hook;
        device.failure = kind;
        log.Clear();
    }
};

// ---- Exceptions become results ---------------------------------------------------------------

TEST_F(CallFrameTest, EveryKindOfExceptionIsLoggedAndTurnedIntoTheResultOfItsConvention)
{
    Create();
    for (const KindCase& c : KindCases()) {
        // Boolean convention.
        Force(DTMState::CommunicationSet);
        // The state forced above has to allow ReleaseCommunication, otherwise the call would be
        // refused before it reached the hook and the log would show the refusal instead.
        Fail("ReleaseCommunication", c.kind);
        // Starting with VARIANT_TRUE shows that the failing call really writes VARIANT_FALSE and
        // does not just leave the variable alone.
        VARIANT_BOOL answer = VARIANT_TRUE;
        EXPECT_EQ(dtm->ReleaseCommunication(&answer), S_OK);
        EXPECT_EQ(answer, VARIANT_FALSE);
        EXPECT_EQ(State(), DTMState::CommunicationSet);
        auto errors = log.EntriesAt(LOG_LEVEL_ERROR);
        // An assertion that stops the test, because the next line reads the first entry.
        ASSERT_EQ(errors.size(), 1u);
        ExpectHandlerEntry(errors[0], c, "ReleaseCommunication");

        // Stream convention.
        Fail("GetClassID", c.kind);
        CLSID classId{};
        EXPECT_EQ(As<IPersistStreamInit>()->GetClassID(&classId), E_FAIL);
        errors = log.EntriesAt(LOG_LEVEL_ERROR);
        ASSERT_EQ(errors.size(), 1u);
        ExpectHandlerEntry(errors[0], c, "GetClassID");

        // Value convention: the text produced so far (none).
        Fail("GetVersionInfo", c.kind);
        BSTR version = nullptr;
        EXPECT_EQ(As<IDTMBaseServices>()->GetVersionInfo(&version), S_OK);
        // Take would return <null> for an untouched pointer, so this also requires the call to
        // hand out a real, empty BSTR.
        EXPECT_EQ(Take(version), L"");
        errors = log.EntriesAt(LOG_LEVEL_ERROR);
        ASSERT_EQ(errors.size(), 1u);
        ExpectHandlerEntry(errors[0], c, "GetVersionInfo");

        // Error-information convention.
        const HRESULT expected = static_cast<HRESULT>(0x80040000u | c.errorCode);
        // The expected result places the error code in the low word of 0x80040000. For the COM
        // error, 549 is 0x225, which gives 0x80040225.
        for (const char* hook : {"GetItem", "SetItem"}) {
            Fail(hook, c.kind);
            // Removes any error object left on this thread, so the one fetched below can only come
            // from this call.
            SetErrorInfo(0, nullptr);
            _variant_t value;
            VARIANT_BOOL accepted = VARIANT_TRUE;
            const HRESULT hr = std::string(hook) == "GetItem"
                                   ? As<IDTMBaseServices>()->GetItem(_bstr_t(L"Manufacturer"), &value)
                                   : As<IDTMBaseServices>()->SetItem(_bstr_t(L"PrintRequest"), _variant_t(3L), &accepted);
            EXPECT_EQ(hr, expected) << hook << " " << c.errorCode;
            EXPECT_EQ(value.vt, VT_EMPTY);
            // GetItem never receives this variable, so it keeps its starting VARIANT_TRUE; SetItem
            // must overwrite it with VARIANT_FALSE.
            EXPECT_EQ(accepted, std::string(hook) == "GetItem" ? VARIANT_TRUE : VARIANT_FALSE);
            ComPtr<IErrorInfo> info;
            ASSERT_EQ(GetErrorInfo(0, &info), S_OK) << hook;
            BSTR description = nullptr;
            info->GetDescription(&description);
            EXPECT_EQ(Take(description), c.errorDescription) << hook;
            errors = log.EntriesAt(LOG_LEVEL_ERROR);
            ASSERT_EQ(errors.size(), 1u) << hook;
            // Only the first line of the location names the frame's own method, as further lines
            // may hold the trace of the original exception. Without a line break, find returns
            // npos and substr yields the whole text.
            EXPECT_TRUE(LocationNames(errors[0].location.substr(0, errors[0].location.find(L'\n')),
                                      std::wstring(L"CDTMBase::_") + Utf8ToWide(hook)))
                << errors[0].location;
            EXPECT_EQ(errors[0].description, c.errorDescription);
            EXPECT_TRUE(log.EntriesAt(LOG_LEVEL_LIBRARY_TRACE).empty()) << hook << " writes no entry log";
        }
    }
}

TEST_F(CallFrameTest, ABaseExceptionKeepsItsTraceUnderTheErrorInformationConvention)
{
    Create();
    Fail("GetItem", Thrown::BaseException);
    _variant_t value;
    // The hook raises code 517, which is 0x205, hence 0x80040205.
    EXPECT_EQ(As<IDTMBaseServices>()->GetItem(_bstr_t(L"x"), &value), static_cast<HRESULT>(0x80040205u));
    const auto errors = log.EntriesAt(LOG_LEVEL_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    const std::wstring& trace = errors[0].location;
    const std::size_t newline = trace.find(L'\n');
    // Has to stop the test: with npos, newline + 1 would wrap to 0 and the second check would
    // search the whole trace instead of the inner part.
    ASSERT_NE(newline, std::wstring::npos);
    EXPECT_TRUE(LocationNames(trace.substr(0, newline), L"CDTMBase::_GetItem"));
    // The frame's method stands on the first line and the place of the throw after it, so the
    // trace reads from the outside in.
    EXPECT_TRUE(LocationNames(trace.substr(newline + 1), L"Device::Hook"));
    EXPECT_EQ(errors[0].text, L"hook failed");
}

// ---- Entry log and pointers ------------------------------------------------------------------

TEST_F(CallFrameTest, EveryNullOutPointerAnswersEPointerAndDoesNothingElse)
{
    Create();
    Force(DTMState::Running);
    struct Case {
        const char* call;
        std::function<HRESULT()> invoke;
        // False for GetText, GetItem and SetItem, which write no entry log and must therefore
        // leave the log empty here.
        bool entryLogged;
    };
    // The call names serve twice: as failure messages and, behind CDTMBase::_, as the method name
    // expected in the entry log. Config, for example, must be logged as CDTMBase::_Config.
    const std::vector<Case> cases = {
        {"Environment", [&] { return dtm->Environment(nullptr, nullptr, nullptr); }, true},
        {"InitNew", [&] { return dtm->InitNew(nullptr, nullptr); }, true},
        {"Config", [&] { return dtm->Config(nullptr, nullptr); }, true},
        {"SetCommunication", [&] { return dtm->SetCommunication(nullptr, nullptr); }, true},
        {"PrepareToRelease", [&] { return dtm->PrepareToRelease(nullptr); }, true},
        {"PrepareToReleaseCommunication", [&] { return dtm->PrepareToReleaseCommunication(nullptr); }, true},
        {"ReleaseCommunication", [&] { return dtm->ReleaseCommunication(nullptr); }, true},
        {"PrepareToDelete", [&] { return dtm->PrepareToDelete(nullptr); }, true},
        {"SetLanguage", [&] { return dtm->SetLanguage(1031, nullptr); }, true},
        {"GetFunctions", [&] { return dtm->GetFunctions(nullptr, nullptr); }, true},
        {"InvokeFunctionRequest", [&] { return dtm->InvokeFunctionRequest(nullptr, nullptr, nullptr); }, true},
        {"PrivateDialogEnabled", [&] { return dtm->PrivateDialogEnabled(VARIANT_TRUE, nullptr); }, true},
        {"GetActiveXGuid", [&] { return As<IDtmActiveXInformation>()->GetActiveXGuid(nullptr, nullptr); }, true},
        {"GetActiveXProgId", [&] { return As<IDtmActiveXInformation>()->GetActiveXProgId(nullptr, nullptr); }, true},
        {"GetText", [&] { return As<IDTMBaseServices>()->GetText(nullptr, nullptr); }, false},
        {"LockDataSet", [&] { return As<IDTMBaseServices>()->LockDataSet(nullptr); }, true},
        {"UnlockDataSet", [&] { return As<IDTMBaseServices>()->UnlockDataSet(nullptr); }, true},
        {"GetVersionInfo", [&] { return As<IDTMBaseServices>()->GetVersionInfo(nullptr); }, true},
        {"GetDTMInfo", [&] { return As<IDTMBaseServices>()->GetDTMInfo(nullptr); }, true},
        {"GetItem", [&] { return As<IDTMBaseServices>()->GetItem(nullptr, nullptr); }, false},
        {"SetItem", [&] { return As<IDTMBaseServices>()->SetItem(nullptr, _variant_t(), nullptr); }, false},
        {"RegisterActiveXControl",
         [&] { return As<IDTMBaseServices>()->RegisterActiveXControl(nullptr, nullptr, nullptr, 0, nullptr); }, true},
        {"UnregisterActiveXControl",
         [&] { return As<IDTMBaseServices>()->UnregisterActiveXControl(nullptr, 0, nullptr); }, true},
        {"GetInformation", [&] { return As<IDtmInformation>()->GetInformation(nullptr); }, true},
        {"GetDeviceIdentificationInformation",
         [&] { return As<IDtmInformation2>()->GetDeviceIdentificationInformation(nullptr, nullptr, nullptr); }, true},
        {"GetParameters", [&] { return As<IDtmParameter>()->GetParameters(nullptr, nullptr); }, true},
        {"SetParameters", [&] { return As<IDtmParameter>()->SetParameters(nullptr, nullptr, nullptr); }, true},
        {"GetChannels", [&] { return As<IDtmChannel>()->GetChannels(nullptr); }, true},
        {"OnUnlockDataSet", [&] { return As<IFdtEvents>()->OnUnlockDataSet(nullptr, nullptr, nullptr); }, true},
        {"GetClassID", [&] { return As<IPersistStreamInit>()->GetClassID(nullptr); }, true},
        {"GetSizeMax", [&] { return As<IPersistStreamInit>()->GetSizeMax(nullptr); }, true},
    };
    for (const Case& c : cases) {
        log.Clear();
        // The script appends each hook name to this list, so it is emptied per case to show that
        // this call reached no hook.
        device.hooks.clear();
        EXPECT_EQ(c.invoke(), E_POINTER) << c.call;
        const auto entries = log.Entries();
        // One entry, checked below to be the library trace, means that the call logged no error
        // and no refusal before answering E_POINTER.
        EXPECT_EQ(entries.size(), c.entryLogged ? 1u : 0u) << c.call;
        // The count above does not stop the test on failure, so an empty list must be ruled out
        // before the first entry is read.
        if (c.entryLogged && !entries.empty()) {
            EXPECT_EQ(entries[0].level, LOG_LEVEL_LIBRARY_TRACE) << c.call;
            EXPECT_TRUE(LocationNames(entries[0].location, L"CDTMBase::_" + Utf8ToWide(c.call)))
                << entries[0].location;
        }
        EXPECT_TRUE(device.hooks.empty()) << c.call;
        EXPECT_EQ(State(), DTMState::Running) << c.call;
    }
    // Checked once after the loop, so it covers the whole list of calls: none of them may reach
    // the service object.
    EXPECT_TRUE(service.events.empty());
}

TEST_F(CallFrameTest, TheEntryLogCarriesTheDeviceTagAsContextOrNoneWhileItIsEmpty)
{
    Create();
    VARIANT_BOOL answer = VARIANT_TRUE;
    EXPECT_EQ(dtm->Config(_bstr_t(L"<UserInfo/>"), &answer), S_OK);  // refused in Up
    EXPECT_EQ(answer, VARIANT_FALSE);
    auto entries = log.Entries();
    // The first entry is the trace on entering Config, the second the refusal; both must carry the
    // tag.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, LOG_LEVEL_LIBRARY_TRACE);
    EXPECT_TRUE(LocationNames(entries[0].location, L"CDTMBase::_Config"));
    EXPECT_TRUE(entries[0].description.empty() && entries[0].text.empty());
    EXPECT_EQ(entries[0].context, L"TT-101");
    EXPECT_EQ(entries[1].context, L"TT-101");

    // The tag changes after the object was created, so the context has to be taken from the device
    // again for later calls and not kept from the start.
    device.tag = L"";
    log.Clear();
    dtm->Config(_bstr_t(L"<UserInfo/>"), &answer);
    for (const LogEntry& e : log.Entries()) EXPECT_TRUE(e.context.empty());
}

TEST_F(CallFrameTest, TheInitNewOfIPersistStreamInitLogsUnderItsOwnName)
{
    Create();
    // IDtm has an InitNew too, so the suffix in the logged name is what tells the two apart.
    EXPECT_EQ(As<IPersistStreamInit>()->InitNew(), S_OK);
    const auto entries = log.EntriesAt(LOG_LEVEL_LIBRARY_TRACE);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(LocationNames(entries[0].location, L"CDTMBase::_InitNew (IPersistInit)")) << entries[0].location;
}

// ---- The state machine guards every call that has a condition --------------------------------

TEST_F(CallFrameTest, EveryCallIsRefusedWith525ExactlyInTheStatesItsConditionForbids)
{
    Create();
    ComPtr<IStream> stream;  // empty: an allowed load fails on its content, not on its pointer
    ASSERT_EQ(CreateMemoryStream(&stream), S_OK);
    enum class Convention { Boolean, Text, Stream, Channels, None };
    struct Case {
        const char* conditionName;  // null: the call has no condition
        // The number handed to IsConditionAllowed, while the name above is the text a refusal
        // shows. Two methods can share one condition, as GetParameters and SetParameters do with
        // 24.
        DWORD condition;
        Convention convention;
        std::function<HRESULT(VARIANT_BOOL*, BSTR*)> invoke;
    };
    // Out pointers are real here, because a null one would be answered with E_POINTER and not with
    // the result of a refusal. Each lambda receives both out variables and uses the one that its
    // method fills, if any.
    const std::vector<Case> cases = {
        {"IDtm::Environment", 3, Convention::Boolean, [&](VARIANT_BOOL* r, BSTR*) { return dtm->Environment(nullptr, nullptr, r); }},
        {"IDtm::InitNew", 4, Convention::Boolean, [&](VARIANT_BOOL* r, BSTR*) { return dtm->InitNew(nullptr, r); }},
        {"IDtm::Config", 5, Convention::Boolean, [&](VARIANT_BOOL* r, BSTR*) { return dtm->Config(nullptr, r); }},
        {"IDtm::SetCommunication", 6, Convention::Boolean, [&](VARIANT_BOOL* r, BSTR*) { return dtm->SetCommunication(nullptr, r); }},
        {"IDtm::ReleaseCommunication", 7, Convention::Boolean, [&](VARIANT_BOOL* r, BSTR*) { return dtm->ReleaseCommunication(r); }},
        {"IDtm::PreparedToDelete", 8, Convention::Boolean, [&](VARIANT_BOOL* r, BSTR*) { return dtm->PrepareToDelete(r); }},
        {"IDtm::PrepareToRelease", 9, Convention::Boolean, [&](VARIANT_BOOL* r, BSTR*) { return dtm->PrepareToRelease(r); }},
        {"IDtm::SetLanguage", 10, Convention::Boolean, [&](VARIANT_BOOL* r, BSTR*) { return dtm->SetLanguage(1033, r); }},
        {"IDtm::InvokeFunctionRequest", 11, Convention::Boolean,
         [&](VARIANT_BOOL* r, BSTR*) { return dtm->InvokeFunctionRequest(nullptr, nullptr, r); }},
        {"IDtm::PrepareToReleaseCommunication", 12, Convention::Boolean,
         [&](VARIANT_BOOL* r, BSTR*) { return dtm->PrepareToReleaseCommunication(r); }},
        {"IDtm::PrivateDialogEnabled", 13, Convention::Boolean,
         [&](VARIANT_BOOL* r, BSTR*) { return dtm->PrivateDialogEnabled(VARIANT_FALSE, r); }},
        {"IDtm::GetFunctions", 14, Convention::Text, [&](VARIANT_BOOL*, BSTR* t) { return dtm->GetFunctions(nullptr, t); }},
        {"IDtmActiveXInformation", 15, Convention::Text,
         [&](VARIANT_BOOL*, BSTR* t) { return As<IDtmActiveXInformation>()->GetActiveXGuid(nullptr, t); }},
        {"IDtmActiveXInformation", 15, Convention::Text,
         [&](VARIANT_BOOL*, BSTR* t) { return As<IDtmActiveXInformation>()->GetActiveXProgId(nullptr, t); }},
        {"IDtmChannel", 17, Convention::Channels, [&](VARIANT_BOOL*, BSTR*) {
             IFdtChannelCollection* channels = nullptr;
             return As<IDtmChannel>()->GetChannels(&channels);
         }},
        {"IDtmInformation", 20, Convention::Text, [&](VARIANT_BOOL*, BSTR* t) { return As<IDtmInformation>()->GetInformation(t); }},
        {"IDtmParameter", 24, Convention::Text, [&](VARIANT_BOOL*, BSTR* t) { return As<IDtmParameter>()->GetParameters(nullptr, t); }},
        {"IDtmParameter", 24, Convention::Boolean,
         [&](VARIANT_BOOL* r, BSTR*) { return As<IDtmParameter>()->SetParameters(nullptr, nullptr, r); }},
        {"IDtmInformation2", 45, Convention::Text,
         [&](VARIANT_BOOL*, BSTR* t) { return As<IDtmInformation2>()->GetDeviceIdentificationInformation(nullptr, nullptr, t); }},
        {"IPersistXXX::InitNew", 0, Convention::Stream, [&](VARIANT_BOOL*, BSTR*) { return As<IPersistStreamInit>()->InitNew(); }},
        {"IPersistXXX::Load", 1, Convention::Stream, [&](VARIANT_BOOL*, BSTR*) { return As<IPersistStreamInit>()->Load(stream); }},
        {"IPersistXXX::Save", 2, Convention::Stream, [&](VARIANT_BOOL*, BSTR*) { return As<IPersistStreamInit>()->Save(stream, TRUE); }},
        // Calls without a condition work in every state, Zombie included.
        {nullptr, 0, Convention::None, [&](VARIANT_BOOL*, BSTR* t) { return As<IDTMBaseServices>()->GetVersionInfo(t); }},
        {nullptr, 0, Convention::None, [&](VARIANT_BOOL* r, BSTR*) { return As<IDTMBaseServices>()->LockDataSet(r); }},
        {nullptr, 0, Convention::None, [&](VARIANT_BOOL*, BSTR*) { return As<IDTMBaseServices>()->CloseRequest(nullptr); }},
        {nullptr, 0, Convention::None, [&](VARIANT_BOOL*, BSTR*) {
             _variant_t value;
             return As<IDTMBaseServices>()->GetItem(nullptr, &value);
         }},
        {nullptr, 0, Convention::None, [&](VARIANT_BOOL*, BSTR*) { return As<IFdtEvents>()->OnChildParameterChanged(nullptr); }},
        {nullptr, 0, Convention::None, [&](VARIANT_BOOL*, BSTR*) { return As<IFdtEvents>()->OnParameterChanged(nullptr, nullptr); }},
        {nullptr, 0, Convention::None, [&](VARIANT_BOOL*, BSTR*) { return As<IFdtEvents>()->OnLockDataSet(nullptr, nullptr); }},
        {nullptr, 0, Convention::None, [&](VARIANT_BOOL*, BSTR*) {
             CLSID classId;
             return As<IPersistStreamInit>()->GetClassID(&classId);
         }},
        {nullptr, 0, Convention::None, [&](VARIANT_BOOL*, BSTR*) { return As<IPersistStreamInit>()->IsDirty(); }},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Runs each call in every state from 0 to Count - 1 on the same object. Forcing the state
        // and clearing the log each time undoes whatever an allowed call changed in the previous
        // round.
        for (LONG state = 0; state < DTMState::Count; ++state) {
            Force(state);
            log.Clear();
            VARIANT_BOOL answer = VARIANT_TRUE;
            BSTR text = nullptr;
            const HRESULT hr = c.invoke(&answer, &text);
            // Frees the returned text in every round, including those where the call is allowed
            // and the text is not looked at.
            const std::wstring returned = text ? Take(text) : L"";
            std::vector<LogEntry> refusals;
            for (const LogEntry& e : log.EntriesAt(LOG_LEVEL_ERROR))
                if (Refused(e)) refusals.push_back(e);
            // The expectation comes from the state machine's own table. The test therefore proves
            // that each method asks for the right condition, not that the table itself is right.
            const bool allowed = !c.conditionName || CDTMStateMachine::IsConditionAllowed(c.condition, state);
            const std::string where = "case " + std::to_string(i) + " in " + std::to_string(state);
            if (allowed) {
                // An allowed call may still fail for another reason, such as loading from the
                // empty stream, so only the absence of a refusal is required.
                EXPECT_TRUE(refusals.empty()) << where;
                continue;
            }
            ASSERT_EQ(refusals.size(), 1u) << where;
            // For Config the text is IDtm::Config followed by the state name in the form
            // [State:...].
            EXPECT_EQ(refusals[0].text,
                      Utf8ToWide(c.conditionName) + L" [State:" +
                          StateName(state) + L"]")
                << where;
            EXPECT_TRUE(LocationNames(refusals[0].location, L"CDTMBaseImpl::VerifyCondition")) << where;
            EXPECT_EQ(refusals[0].context, L"TT-101");
            // Compares with the forced state, so a method that moved the machine before checking
            // its condition would be caught here.
            EXPECT_EQ(State(), state) << where << ": a refused call changes no state";
            switch (c.convention) {
            case Convention::Boolean:
                EXPECT_EQ(hr, S_OK) << where;
                EXPECT_EQ(answer, VARIANT_FALSE) << where;
                break;
            case Convention::Text:
                EXPECT_EQ(hr, S_OK) << where;
                EXPECT_EQ(returned, L"") << where;
                break;
            case Convention::Stream:
                EXPECT_EQ(hr, E_FAIL) << where;
                break;
            // A refused GetChannels still answers S_OK. None stands here only to complete the
            // switch, since calls without a condition have left the loop body above.
            case Convention::Channels:
            case Convention::None:
                EXPECT_EQ(hr, S_OK) << where;
                break;
            }
        }
    }
}

TEST_F(CallFrameTest, ACallWithoutServiceObjectFailsCleanly)
{
    Create();
    CloseWindow();  // the decoupled release has terminated the services
    EXPECT_EQ(service.destroyed, 1);
    VARIANT_BOOL answer = VARIANT_TRUE;
    // The missing service object is reported in each method's usual way: S_OK with VARIANT_FALSE
    // for Config, E_FAIL for the stream's InitNew.
    EXPECT_EQ(dtm->Config(nullptr, &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_EQ(As<IPersistStreamInit>()->InitNew(), E_FAIL);
    const auto errors = log.EntriesAt(LOG_LEVEL_ERROR);
    // One error for each of the two calls, so closing the window must not have logged an error
    // itself.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].description, L"Class is not initialized");
}
