// The documents the real DTM gives its frame (information, parameters, functions), valid
// against the frame's FDT 1.2.1 schemas and reduced for an FDT 1.2 frame, and the parameter
// documents it takes from the frame or refuses without changing anything.
#include "dtm/xml/XMLUtilities.h"
#include "platform/com/Stream.h"
#include "frame/FdtDocuments.h"
#include "tests/dtm/services/RealDTMSupport.h"
#include "tests/dtm/xml/FdtDocumentTestSupport.h"

namespace servicetest {
namespace {

// Here the tests call Configure themselves, in place of a SetUp that does it, because the schema
// folder and the user level differ between them.
class ConfiguredDTM : public RealDTMTest {
protected:
    // A new DTM of the Quillon device type, configured, with a frame of the schema folder.
    void Configure(const char* schemaFolder = fdtdocs::kFdt121, const wchar_t* userLevel = L"maintenance")
    {
        // The path must be set before Environment brings DTM and frame together. The folder is the
        // only thing that tells an FDT 1.2.1 frame from an FDT 1.2 one in these tests.
        frame->schemaPath = Utf8ToWide(std::string(QUILLON_SOURCE_DIR "/frame/schemas/") + schemaFolder);
        dtm = CreateDTM();
        ASSERT_TRUE(dtm);
        ASSERT_EQ(PersistOf(dtm)->InitNew(), S_OK);
        ASSERT_TRUE(Environment(dtm));
        ASSERT_TRUE(InitNew(dtm, QuillonDeviceType()));
        ASSERT_TRUE(Config(dtm, userLevel));
        Save();
        frame->calls.clear();
    }
    // The frame stores the DTM: its data set counts as saved.
    void Save()
    {
        // Besides ending the setup, tests call this to complete a publication: the DTM keeps the
        // data-set lock after a change until it is saved. The stream's content is not used.
        ComPtr<IStream> stream;
        ASSERT_EQ(CreateMemoryStream(&stream), S_OK);
        ASSERT_EQ(PersistOf(dtm)->Save(stream, TRUE), S_OK);
    }
    void TearDown() override
    {
        // The pointer is empty if a test failed before Configure had created the DTM.
        if (dtm) Release(std::move(dtm));
        RealDTMTest::TearDown();
    }

    _bstr_t Text(const std::function<HRESULT(BSTR*)>& call)
    {
        BSTR text = nullptr;
        EXPECT_EQ(call(&text), S_OK);
        // The callee allocates the text and the caller owns it. Passing false makes the _bstr_t
        // take over that string instead of copying it, so it is freed exactly once.
        return _bstr_t(text, false);
    }
    _bstr_t Information() { return Text([&](BSTR* t) { return As<IDtmInformation>()->GetInformation(t); }); }
    _bstr_t Parameters() { return Text([&](BSTR* t) { return As<IDtmParameter>()->GetParameters(_bstr_t(L"FDT"), t); }); }
    _bstr_t Functions()
    {
        const _bstr_t phase = frame::OperationPhaseDocument(L"engineering").c_str();
        return Text([&](BSTR* t) { return dtm->GetFunctions(phase, t); });
    }
    bool SetParameters(const _bstr_t& document)
    {
        return Boolean([&](VARIANT_BOOL* r) { return As<IDtmParameter>()->SetParameters(_bstr_t(L"FDT"), document, r); });
    }
    // Reads a fresh parameter document each time, so the result is what the DTM holds now and not
    // what a test sent to it.
    std::wstring Tag() { return fdtdocs::Select(Parameters(), L"//DtmDevice/@fdt:tag"); }
    std::vector<std::wstring> ErrorMessages() const
    {
        std::vector<std::wstring> messages;
        // Cuts out the text between the first comma and the closing parenthesis. For
        // OnErrorMessage(T,abc) the comma is at 16 and the size is 21, so substr(17, 3) gives abc.
        // Commas inside the message survive, but a system tag must not contain one.
        for (const std::wstring& call : frame->CallsOf(L"OnErrorMessage"))
            messages.push_back(call.substr(call.find(L',') + 1, call.size() - call.find(L',') - 2));
        return messages;
    }
    // The DTM's text of an error code.
    std::wstring ErrorText(int code)
    {
        BSTR text = nullptr;
        // The text id is built by putting the prefix in front of the number: 525 becomes
        // ERROR_TEXT_525. The answer is in the language in force, so expected texts must be
        // fetched while the same language is set.
        EXPECT_EQ(ServicesOf(dtm)->GetText(_bstr_t(std::to_wstring(code).insert(0, L"ERROR_TEXT_").c_str()), &text),
                  S_OK);
        return _bstr_t(text, false).str();
    }
    template <class I>
    ComPtr<I> As()
    {
        // Returned by value, so in a call such as As<IDtmParameter>()->GetParameters(...) the
        // temporary keeps the interface alive until the whole expression is done.
        ComPtr<I> part;
        EXPECT_EQ(dtm.As(part), S_OK);
        return part;
    }

    ComPtr<IDtm> dtm;
};

// ---- Documents for the frame ------------------------------------------------------------------

TEST_F(ConfiguredDTM, DocumentsAreValidAgainstTheFdt121Schemas)
{
    Configure();
    EXPECT_TRUE(fdtdocs::IsValidAgainst(Information(), fdtdocs::kFdt121));
    EXPECT_TRUE(fdtdocs::IsValidAgainst(Parameters(), fdtdocs::kFdt121));
    EXPECT_TRUE(fdtdocs::IsValidAgainst(Functions(), fdtdocs::kFdt121));
    // This tag comes with a new data set. The tests of refused documents compare with it to show
    // that nothing was applied.
    EXPECT_EQ(Tag(), L"Quillon");
}

TEST_F(ConfiguredDTM, AnFdt12FrameGetsDocumentsReducedToItsSchemas)
{
    Configure(fdtdocs::kFdt12);
    const _bstr_t information = Information();
    const _bstr_t parameters = Parameters();
    EXPECT_TRUE(fdtdocs::IsValidAgainst(information, fdtdocs::kFdt12));
    EXPECT_TRUE(fdtdocs::IsValidAgainst(parameters, fdtdocs::kFdt12));
    EXPECT_TRUE(fdtdocs::IsValidAgainst(Functions(), fdtdocs::kFdt12));
}

TEST_F(ConfiguredDTM, TheControlsStatusDocumentDescribesTheDTM)
{
    Configure();
    // These are the values of a DTM just configured: dataSetState stays default until a parameter
    // changes, and userLevel is the one Configure passes when a test names none.
    const std::pair<const wchar_t*, const wchar_t*> expected[] = {
        {L"state", L"Configured"},     {L"dataSetState", L"default"}, {L"tag", L"Quillon"},
        {L"deviceDescription", L""},   {L"name", L"Quillon"},         {L"userLevel", L"maintenance"},
        {L"isPrivateDialogEnabled", L"0"}, {L"modifiedInDevice", L"0"},
    };
    for (const auto& [attribute, value] : expected) EXPECT_EQ(DTMInfo(dtm, attribute), value) << WideToUtf8(attribute);
}

TEST_F(ConfiguredDTM, EveryParameterPathGivesTheWholeDocument)
{
    Configure();
    BSTR text = nullptr;
    // A null path must give the same text as the path FDT that Parameters uses.
    ASSERT_EQ(As<IDtmParameter>()->GetParameters(nullptr, &text), S_OK);
    EXPECT_EQ(_bstr_t(text, false), Parameters());
}

// The DTM's own parameter document with another tag.
_bstr_t WithTag(const _bstr_t& parameters, const wchar_t* tag)
{
    XmlDocument document = fdtdocs::Parse(parameters);
    // Only the tag is replaced, so the result differs from the DTM's own document in that single
    // value and any effect can be put down to it.
    CXMLUtilities::SetNodeValue(document, L"//DtmDevice/@fdt:tag", tag);
    return document.xml().c_str();
}

// ---- Device identification ----------------------------------------------------------------------

// A Quillon device type offered by the frame with one bus category.
std::wstring DeviceTypeWithBus(const std::wstring& busCategory)
{
    // The category is placed in the attribute as it stands, without escaping, so callers may pass
    // only text that is valid there.
    return L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
           L"<fdt:VersionInformation name='Quillon' vendor='Dorwick' version='1' date='2025-01-15'/>"
           L"<fdt:BusCategories><fdt:BusCategory busCategory='" + busCategory +
           L"'><fdt:CommunicationTypeEntry communicationType='required'/></fdt:BusCategory></fdt:BusCategories>"
           L"</fdt:DtmDeviceType>";
}

// The device type offers a single bus category, so comparing it with protocol tells whether the
// two match in that case.
struct IdentificationCase {
    const char* name;
    const wchar_t* busCategory;  // of the offered device type
    const wchar_t* protocol;     // asked for
    int error;                   // of the one error message
};

class DeviceIdentification : public ConfiguredDTM, public ::testing::WithParamInterface<IdentificationCase> {};

TEST_P(DeviceIdentification, AnswersOnlyForAProtocolOfTheDeviceType)
{
    Configure();
    ComPtr<IDtmInformation2> information = As<IDtmInformation2>();
    BSTR answer = nullptr;
    const std::wstring deviceType = DeviceTypeWithBus(GetParam().busCategory);
    // Having no identification is not a failed call: the method returns S_OK with an empty text,
    // and the reason goes to the frame as an error message.
    EXPECT_EQ(information->GetDeviceIdentificationInformation(_bstr_t(deviceType.c_str()),
                                                              _bstr_t(GetParam().protocol), &answer),
              S_OK);
    EXPECT_NE(answer, nullptr) << "an empty text, not none";
    SysFreeString(answer);
    // The whole list is compared, so a second message would fail the test as well. The expected
    // text is taken from the DTM by its number.
    EXPECT_EQ(ErrorMessages(), std::vector<std::wstring>{ErrorText(GetParam().error)});
}

// In the first row protocol and category agree, so the request gets as far as looking for the
// schema file and ends with 574. In the second they differ, which gives 557 earlier. The path rows
// agree too and still end with 557, so a match alone is not enough.
const IdentificationCase kIdentificationCases[] = {
    // The frame's schema folder holds no file named after the protocol.
    {"ProtocolWithoutSchemaFile", L"036D1498-387B-11D4-86E1-00E0987270B9", L"036D1498-387B-11D4-86E1-00E0987270B9",
     574},
    {"ProtocolNotOfTheDeviceType", L"036D1498-387B-11D4-86E1-00E0987270B9", L"11111111-2222-3333-4444-555555555555",
     557},
    // A protocol written as a path never reaches the file system, even where it would name a
    // schema file of another folder.
    {"ProtocolWrittenAsAPath", L"../FDT1.2/DTMParameterSchema.xml", L"../FDT1.2/DTMParameterSchema.xml", 557},
    {"ParentFolder", L"..", L"..", 557},
};
INSTANTIATE_TEST_SUITE_P(Protocols, DeviceIdentification, ::testing::ValuesIn(kIdentificationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfiguredDTM, ADeviceTypeTheDTMDoesNotServeHasNoIdentification)
{
    Configure();
    // The asked protocol does match the offered bus category here. What does not fit is the
    // version information, so error 575 concerns the device type and not the protocol.
    const std::wstring other = L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
                               L"<fdt:VersionInformation name='Other' vendor='Else' version='1' date='2025-01-15'/>"
                               L"<fdt:BusCategories><fdt:BusCategory busCategory='HART'/></fdt:BusCategories>"
                               L"</fdt:DtmDeviceType>";
    BSTR answer = nullptr;
    EXPECT_EQ(As<IDtmInformation2>()->GetDeviceIdentificationInformation(_bstr_t(other.c_str()), _bstr_t(L"HART"),
                                                                         &answer),
              S_OK);
    // Wrapping the answer also takes over the string and frees it.
    EXPECT_EQ(_bstr_t(answer, false).length(), 0u);
    EXPECT_EQ(ErrorMessages(), std::vector<std::wstring>{ErrorText(575)});
}

// ---- Language ---------------------------------------------------------------------------------

TEST_F(ConfiguredDTM, ANewLanguageIsTakenOnceAndAnUnknownOneChangesNothing)
{
    Configure();
    const auto setLanguage = [&](LONG language) {
        return Boolean([&](VARIANT_BOOL* r) { return dtm->SetLanguage(language, r); });
    };
    // Choosing the language already set succeeds without any effect, so the frame is not told to
    // read its function list again.
    EXPECT_TRUE(setLanguage(1033)) << "the language in force";
    EXPECT_TRUE(frame->CallsOf(L"OnFunctionChanged").empty());
    EXPECT_TRUE(setLanguage(1031));
    // The first real change may cause more than one notification, so the number is kept and later
    // compared for equality: neither repeating 1031 nor the refused 1049 may add to it.
    const size_t changes = frame->CallsOf(L"OnFunctionChanged").size();
    EXPECT_GE(changes, 1u) << "the frame reads the function list again";
    // The text of error 525 serves as the probe for the language in force: German after 1031,
    // English again after 1033.
    EXPECT_EQ(ErrorText(525), L"Vorgang vom Zustandsautomaten abgelehnt");
    EXPECT_TRUE(setLanguage(1031));
    EXPECT_EQ(frame->CallsOf(L"OnFunctionChanged").size(), changes);
    EXPECT_FALSE(setLanguage(1049)) << "a language the DTM has no texts for";
    EXPECT_EQ(ErrorText(525), L"Vorgang vom Zustandsautomaten abgelehnt") << "the texts stay";
    EXPECT_EQ(frame->CallsOf(L"OnFunctionChanged").size(), changes);
    EXPECT_TRUE(setLanguage(1033));
    EXPECT_EQ(ErrorText(525), L"Operation rejected by the state machine");
}

// ---- The frame's locks ------------------------------------------------------------------------

TEST_F(ConfiguredDTM, OnlyTheFramesLockOfThisDTMsDataSetHoldsItsPublication)
{
    Configure();
    // Through this interface the test plays the frame that announces locks. The DTM has to compare
    // the announced system tag with its own before it reacts.
    ComPtr<IFdtEvents> events = As<IFdtEvents>();
    EXPECT_EQ(events->OnLockDataSet(_bstr_t(L"PLANT/OTHER"), _bstr_t(L"")), S_OK);
    ASSERT_TRUE(SetParameters(WithTag(Parameters(), L"FIRST")));
    EXPECT_FALSE(frame->CallsOf(L"SaveRequest").empty()) << "another DTM's lock says nothing about this one";
    // The first change has to be saved, which also gives its lock back, so that the next part
    // starts from a saved data set. Clearing the calls then keeps the first SaveRequest out of the
    // next check.
    Save();
    frame->calls.clear();

    EXPECT_EQ(events->OnLockDataSet(_bstr_t(L"PLANT/QUILLON-1"), _bstr_t(L"")), S_OK);
    // The new tag is still accepted by the DTM; the foreign lock holds back only the request to
    // save.
    ASSERT_TRUE(SetParameters(WithTag(Parameters(), L"SECOND")));
    EXPECT_TRUE(frame->CallsOf(L"SaveRequest").empty()) << "locked elsewhere: nothing is published";
    // Starts as VARIANT_TRUE so that the VARIANT_FALSE expected below must have been written by
    // the call.
    VARIANT_BOOL answer = VARIANT_TRUE;
    EXPECT_EQ(events->OnUnlockDataSet(_bstr_t(L"PLANT/QUILLON-1"), _bstr_t(L""), &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_EQ(events->OnUnlockDataSet(_bstr_t(L"PLANT/QUILLON-1"), _bstr_t(L""), nullptr), E_POINTER);
    ASSERT_TRUE(SetParameters(WithTag(Parameters(), L"THIRD")));
    EXPECT_FALSE(frame->CallsOf(L"SaveRequest").empty());
    // Leaves no unsaved change and no held lock for the release in TearDown.
    Save();
}

// ---- Parameters from the frame ----------------------------------------------------------------

TEST_F(ConfiguredDTM, ANewTagFromTheFrameIsAppliedAndPublished)
{
    Configure();
    // The order the DTM keeps for an accepted change: it locks the data set, applies the document,
    // asks the frame to save, and unlocks only when the save has happened.
    ASSERT_TRUE(SetParameters(WithTag(Parameters(), L"NEWTAG")));
    EXPECT_EQ(Tag(), L"NEWTAG");
    EXPECT_EQ(DTMInfo(dtm, L"dataSetState"), L"validModified");
    EXPECT_EQ(frame->CallsOf(L"LockDataSet").size(), 1u);
    EXPECT_FALSE(frame->CallsOf(L"SaveRequest").empty()) << "the changed data set is to be saved";
    EXPECT_TRUE(frame->CallsOf(L"UnlockDataSet").empty()) << "the lock waits for the save";
    Save();
    EXPECT_EQ(frame->CallsOf(L"UnlockDataSet").size(), 1u);
    EXPECT_TRUE(ErrorMessages().empty());
}

TEST_F(ConfiguredDTM, TheSameDocumentAgainChangesNothing)
{
    Configure();
    // The lock is taken before the document is compared with the data set. As no value differs,
    // there is no save to wait for and the lock goes back within the call.
    ASSERT_TRUE(SetParameters(Parameters()));
    EXPECT_EQ(DTMInfo(dtm, L"dataSetState"), L"default");
    EXPECT_TRUE(frame->CallsOf(L"SaveRequest").empty());
    EXPECT_EQ(frame->CallsOf(L"UnlockDataSet").size(), 1u) << "the lock goes back";
}

// One document that must be turned down. It is built by a function because a row may need the
// DTM's current document, as TagTooLong does; the other rows ignore the argument.
struct RefusedDocument {
    const char* name;
    std::function<_bstr_t(const _bstr_t& parameters)> document;
    const wchar_t* firstMessage;  // the second is always the document's refusal
    bool locked;                  // the data-set lock was taken (and given back)
};

class RefusedParameters : public ConfiguredDTM, public ::testing::WithParamInterface<RefusedDocument> {};

TEST_P(RefusedParameters, ChangeNothingAndTellTheFrameWhy)
{
    Configure();
    const _bstr_t before = Parameters();
    // Drops the calls made so far, so the lock counts and messages below belong to SetParameters
    // alone.
    frame->calls.clear();
    EXPECT_FALSE(SetParameters(GetParam().document(before)));
    EXPECT_EQ(ErrorMessages(), (std::vector<std::wstring>{GetParam().firstMessage,
                                                          L"The parameter document was not accepted"}));
    // Both counts follow the same flag: a lock that was taken must be given back although nothing
    // is saved.
    EXPECT_EQ(frame->CallsOf(L"LockDataSet").size(), GetParam().locked ? 1u : 0u);
    EXPECT_EQ(frame->CallsOf(L"UnlockDataSet").size(), GetParam().locked ? 1u : 0u);
    EXPECT_EQ(Tag(), L"Quillon");
    EXPECT_EQ(DTMInfo(dtm, L"dataSetState"), L"default");
}

// NotXml cannot even be parsed and is refused before the lock. The others are well-formed, so they
// are refused with the lock held. TOOLONGTAG has 10 characters where 8 are allowed, in a document
// that is otherwise the DTM's own.
const RefusedDocument kRefusedDocuments[] = {
    {"NotXml", [](const _bstr_t&) { return _bstr_t(L"<FDT xmlns='x-schema:DTMParameterSchema.xml'"); },
     L"Invalid XML format", false},
    {"NotAParameterDocument",
     [](const _bstr_t&) {
         return _bstr_t(L"<FDT xmlns='x-schema:DTMStateSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
                        L"<DtmStateTransition><PreviousState fdt:dtmStateMachine='online'/>"
                        L"<CurrentState fdt:dtmStateMachine='communicationSet'/></DtmStateTransition></FDT>");
     },
     L"Invalid XML format", true},
    {"InvalidAgainstTheSchema",
     [](const _bstr_t&) { return _bstr_t(L"<FDT xmlns='x-schema:DTMParameterSchema.xml'><Nonsense/></FDT>"); },
     L"Invalid XML format", true},
    {"TagTooLong", [](const _bstr_t& parameters) { return WithTag(parameters, L"TOOLONGTAG"); },
     L"The length of tag should not exceed 8 characters.", true},
};
INSTANTIATE_TEST_SUITE_P(Documents, RefusedParameters, ::testing::ValuesIn(kRefusedDocuments),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfiguredDTM, AnObserverMayNotSetParameters)
{
    Configure(fdtdocs::kFdt121, L"observer");
    EXPECT_FALSE(SetParameters(WithTag(Parameters(), L"NEWTAG")));
    const auto messages = ErrorMessages();
    // The number of messages and the closing one are fixed, while the wording of the first is left
    // open here.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], L"The parameter document was not accepted");
    // The user level is checked before the frame is asked for anything, so unlike most refused
    // documents this one never takes the lock.
    EXPECT_TRUE(frame->CallsOf(L"LockDataSet").empty());
    EXPECT_EQ(Tag(), L"Quillon");
}

TEST_F(ConfiguredDTM, AFrameThatRefusesTheLockGetsNoAnswerAndNoMessage)
{
    Configure();
    // A refused lock ends the attempt before the document is applied. The frame gets only the
    // false answer, with no message, and no unlock follows because no lock was obtained.
    frame->answers[L"LockDataSet"] = VARIANT_FALSE;
    EXPECT_FALSE(SetParameters(WithTag(Parameters(), L"NEWTAG")));
    EXPECT_TRUE(ErrorMessages().empty());
    EXPECT_TRUE(frame->CallsOf(L"UnlockDataSet").empty());
    EXPECT_EQ(Tag(), L"Quillon");
}

}  // namespace
}  // namespace servicetest
