// The framework hooks of the device DTM that run on the frame's thread: language, named items,
// device type, DTM information and identification, and the DTM parameter document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "dtm/core/QuillonModule.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/xml/DTMInformationDocument.h"
#include "dtm/xml/DTMParameterDocument.h"
#include "dtm/xml/DTMParameterDocumentImpl.h"
#include "dtm/xml/IDTMParameterDocumentOwner.h"
#include "platform/xml/XmlNodeList.h"
#include "tests/dtm/ExceptionTestSupport.h"
#include "tests/dtm/device/CoreTestFixture.h"

namespace devicetest {
namespace {

using dtmtest::Raised;

// The recording keeps adding events over a test, so a test that looks at one later step takes a
// count before it and compares the difference afterwards.
std::size_t Count(const std::vector<RaisedEvent>& events) { return events.size(); }

// ---- Language ----------------------------------------------------------------------------------

TEST_F(CoreTest, InitializeLoadsEnglishAndTellsTheFrameOnce)
{
    CreateInitialized();
    EXPECT_EQ(GetLanguageSupport()->GetLanguage(), _bstr_t(L"1033"));
    // Initialization raises this one event by itself. Tests that watch later language changes have
    // to start counting after it.
    EXPECT_EQ(Count(recording.Events(L"FunctionChanged")), 1u);
    EXPECT_EQ(recording.service.language, L"1033") << "the service object takes the language too";
}

TEST_F(CoreTest, LanguageIdsResolveToTheListedLanguage)
{
    // The cases build on each other in one DTM: the loaded language goes from 1033 to 1031, 7,
    // 1033 and 9. Each request must resolve to something other than the language loaded before it,
    // because asking for the loaded one raises no event. Reordering the rows can break the count.
    CreateInitialized();
    const struct {
        const wchar_t* requested;
        // Where the full id is not listed, the low ten bits give the primary language: 2055 is
        // 0x0807 and leaves 7, 2057 is 0x0809 and leaves 9. The table then reports that shorter
        // id, not the requested one.
        const wchar_t* loaded;
        const wchar_t* category;  // the text of ID_CATEGORY_OF_DEVICE afterwards
    } cases[] = {
        {L"1031", L"1031", L"Gaswarngerät"},
        {L"2055", L"7", L"Gaswarngerät"},  // German (Switzerland): its primary language
        {L"1033", L"1033", L"Gas detector"},
        {L"2057", L"9", L"Gas detector"},  // English (United Kingdom)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        const std::size_t before = Count(recording.Events(L"FunctionChanged"));
        dtm->Callback_SetLanguage(c.requested);
        EXPECT_EQ(GetLanguageSupport()->GetLanguage(), _bstr_t(c.loaded));
        EXPECT_EQ(GetLanguageText(L"ID_CATEGORY_OF_DEVICE"), _bstr_t(c.category));
        EXPECT_EQ(Count(recording.Events(L"FunctionChanged")), before + 1);
    }
}

TEST_F(CoreTest, TheLoadedLanguageAgainChangesNothing)
{
    CreateInitialized();
    recording.service.events.clear();
    const std::size_t before = Count(recording.Events(L"FunctionChanged"));
    dtm->Callback_SetLanguage(L"1033");
    EXPECT_EQ(Count(recording.Events(L"FunctionChanged")), before);
}

TEST_F(CoreTest, UnsupportedLanguageIsRefusedBeforeAnythingSwitches)
{
    CreateInitialized();
    // German is loaded first so that a refused id which dropped back to the initial 1033 would be
    // noticed.
    dtm->Callback_SetLanguage(L"1031");
    const std::size_t before = Count(recording.Events(L"FunctionChanged"));
    // Both ids have the primary language 10 (3082 is 0x0C0A, 1034 is 0x040A), so neither the exact
    // id nor the step to the primary language finds an entry.
    for (const wchar_t* id : {L"3082", L"1034"}) {
        SCOPED_TRACE(id);
        // Raised runs the call and hands back the exception it caught. The result tests false when
        // nothing was thrown, so it must be asserted before it is dereferenced.
        const auto raised = Raised([&] { dtm->Callback_SetLanguage(id); });
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->GetErrorCode(), 512);
        EXPECT_EQ(raised->GetDescription(), _bstr_t(L"Language ID not supported"));
        EXPECT_NE(raised->GetLocation().str().find(L"CDTMCoreImpl::Callback_SetLanguage"), std::wstring::npos);
        EXPECT_EQ(GetLanguageSupport()->GetLanguage(), _bstr_t(L"1031")) << "the table keeps its language";
    }
    EXPECT_EQ(Count(recording.Events(L"FunctionChanged")), before);
}

TEST_F(CoreTest, ALanguageAddedToTheFileIsAcceptedWithoutARestart)
{
    CreateInitialized();
    // The refusal comes first on purpose: the DTM has already looked for 3082 without finding it,
    // so accepting it later shows that the changed file was read again.
    ASSERT_TRUE(Raised([&] { dtm->Callback_SetLanguage(L"3082"); }));
    const std::string path = WideToUtf8(folder.Path()) + "NLS/Language.xml";
    std::ifstream in(path);
    // The empty braces stand for a default iterator, which marks the end of the stream, so the
    // whole file is read into the string.
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Replacing zero characters inserts the text in front of the marker. If the marker is not in
    // the file, find gives npos and replace throws std::out_of_range, so a changed language file
    // ends the test here instead of leaving the text unedited.
    text.replace(text.find("<language lcid=\"1033\""), 0, "<language lcid=\"3082\" code=\"es\"/>");
    // A language needs more than its entry in the list: the text of the category needs a locale
    // with the same code, here "es", for the lookup at the end to give Spanish.
    text.replace(text.find("<locale code=\"en\">Gas detector"), 0, "<locale code=\"es\">Detector de gas</locale>");
    folder.Write("NLS/Language.xml", text);
    dtm->Callback_SetLanguage(L"3082");
    EXPECT_EQ(GetLanguageSupport()->GetLanguage(), _bstr_t(L"3082"));
    EXPECT_EQ(GetLanguageText(L"ID_CATEGORY_OF_DEVICE"), _bstr_t(L"Detector de gas"));
}

TEST_F(CoreTest, LanguageIdThatIsNoNumberFallsBackToEnglish)
{
    CreateInitialized();
    dtm->Callback_SetLanguage(L"1031");
    dtm->Callback_SetLanguage(L"de-CH");
    // The fallback is the primary language 9, not the 1033 that initialization loads. German was
    // loaded in between, so the result cannot be a leftover of the start.
    EXPECT_EQ(GetLanguageSupport()->GetLanguage(), _bstr_t(L"9"));
}

TEST_F(CoreTest, FrameCallWithAnUnsupportedLanguageAnswersFalse)
{
    CreateInitialized();
    MoveTo(DTMState::Configured);
    // Starting from true makes sure that the false below was written by the call.
    VARIANT_BOOL result = VARIANT_TRUE;
    // A refused language is reported in the result alone while the call itself returns S_OK.
    // _SetItem differs: for an unknown name it returns a failing HRESULT as well.
    EXPECT_EQ(dtm->_SetLanguage(3082, &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    // The service object takes over the language only after the DTM has accepted it, so the
    // refused 3082 leaves the value from initialization.
    EXPECT_EQ(recording.service.language, L"1033");
    EXPECT_EQ(dtm->_SetLanguage(1031, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(recording.service.language, L"1031");
}

TEST_F(CoreTest, WithoutLanguageFileNoLanguageIsLoaded)
{
    // The file has to go before the DTM is created, since Initialize loads the language from it.
    // Initialize itself gets through without the file, and only a later explicit request throws.
    std::filesystem::remove(WideToUtf8(folder.Path()) + "NLS/Language.xml");
    Create();
    dtm->Initialize(nullptr, nullptr);
    EXPECT_EQ(GetLanguageSupport()->GetLanguage(), _bstr_t(L""));
    EXPECT_ANY_THROW(dtm->Callback_SetLanguage(L"1033"));
}

// ---- Named items -------------------------------------------------------------------------------

const std::string kBranding =
    "<DTMBrandingData>"
    "<CompanyLogo path='/opt/quillon/logo.png' homePage='https://dorwick.example/'/>"
    "<AboutFile path='/opt/quillon/about.htm'/>"
    "<DTMInformationXML><FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    "<DtmInfo><FDTVersion major='1' minor='2' release='1' build='0'/>"
    "<fdt:VersionInformation name='Quillon DTM' vendor='Dorwick' version='1.0.0' date='2025-01-15'/>"
    "<DtmDeviceTypes/></DtmInfo></FDT></DTMInformationXML>"
    "<SupportedDeviceTypes><DeviceType name='Quillon'>"
    "<DeviceIcon path='/opt/quillon/quillon.ico'/><DevicePicture path='/opt/quillon/quillon.png'/>"
    "<DTMDeviceIdentInfoXML protocolId='036D1498-387B-11D4-86E1-00E0987270B9'><FDT id='ident'/></DTMDeviceIdentInfoXML>"
    "<DeviceTypeInfoXML><fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' dtmDevTypeID='T' "
    "dtmDevTypeIDVersion='1'><fdt:VersionInformation name='Quillon' vendor='Dorwick' version='3' date='2025-01-15'/>"
    "</fdt:DtmDeviceType></DeviceTypeInfoXML>"
    "</DeviceType></SupportedDeviceTypes></DTMBrandingData>";

// Fixture for the named items. It supplies its own branding data and an accepted device type,
// because the items draw on both, and reads items through the callback that the frame call also
// ends in.
class ItemTest : public CoreTest {
protected:
    void SetUp() override
    {
        // The branding data must be in place before the DTM is initialized, so that the DTM works
        // with these values from the start.
        folder.Write("XML/DTMInfo.xml", kBranding);
        CreateInitialized();
        Accept();
        // The recording only borrows this pointer; the fixture goes on owning the device type.
        recording.deviceType = deviceType.get();
    }
    _variant_t Item(const wchar_t* name)
    {
        // The value starts as a string so that an item left untouched would show up as "stale". An
        // item reported as VT_EMPTY has therefore really been cleared by the callback.
        _variant_t value(L"stale");
        dtm->Callback_GetItem(name, value);
        return value;
    }
    std::wstring Text(const wchar_t* name)
    {
        const _variant_t value = Item(name);
        EXPECT_EQ(value.vt, VT_BSTR) << name;
        // bstrVal is read only when the variant holds a string, as the union member means nothing
        // for another type. On a mismatch the expectation above has already failed and the empty
        // text lets the remaining items still be checked.
        return value.vt == VT_BSTR ? std::wstring(value.bstrVal, SysStringLen(value.bstrVal)) : L"";
    }
};

// The branding data holds two versions: DTMVersion must give the 1.0.0 of the DTM information, not
// the 3 of the device type. DeviceCategory depends on the loaded language and is English here
// because no other was set.
TEST_F(ItemTest, TextItemsComeFromBrandingLanguageAndDeviceType)
{
    const struct {
        const wchar_t* item;
        const wchar_t* expected;
    } cases[] = {
        {L"CompanyLogoPath", L"/opt/quillon/logo.png"},
        {L"CompanyHomePageURL", L"https://dorwick.example/"},
        {L"DeviceImagePath", L"/opt/quillon/quillon.png"},
        {L"ABOUT_VIEW_URL", L"/opt/quillon/about.htm"},
        {L"DeviceCategory", L"Gas detector"},
        {L"Manufacturer", L"Dorwick"},
        {L"DTMVersion", L"1.0.0"},
        {L"LanguageCode", L"1033"},
        {L"IsIdentityCheckNeeded", L"1"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.item), c.expected) << c.item;
}

TEST_F(ItemTest, CyclicTimeIntervalIsAnUnsignedNumberFromTheSettings)
{
    _variant_t value = Item(L"CyclicTimeInterval");
    // The type is checked apart from the number: although the setting is text in the XML file, the
    // control gets an unsigned 32-bit value and not a string.
    EXPECT_EQ(value.vt, VT_UI4);
    EXPECT_EQ(value.ulVal, 10000u);

    folder.Write("XML/DTMSettings.xml",
                 "<configuration><add key='CyclicParameterReading' TimeInterval='2500'/></configuration>");
    // The old DTM is released and a new one initialized after the settings were written, so the
    // second reading belongs to a DTM that started with the 2500.
    dtm.reset();
    CreateInitialized();
    value = Item(L"CyclicTimeInterval");
    EXPECT_EQ(value.vt, VT_UI4);
    EXPECT_EQ(value.ulVal, 2500u);
}

TEST_F(ItemTest, UnknownItemsAndItemsOfTheDeviceModelStayEmpty)
{
    // Item names are compared with their case: "companylogopath" finds nothing although
    // CompanyLogoPath does. An unknown name gives an empty value and no error, unlike in
    // Callback_SetItem.
    for (const wchar_t* name : {L"NoSuchItem", L"companylogopath"}) EXPECT_EQ(Item(name).vt, VT_EMPTY) << name;
    // The offline control's view states come from the device model's menus.
    const _variant_t icons = Item(L"OfflineUIIcons");
    ASSERT_EQ(icons.vt, VT_BSTR);
    EXPECT_NE(std::wstring(icons.bstrVal).find(L"UILayoutDescription"), std::wstring::npos);
    // No online data set has been made consistent yet.
    EXPECT_EQ(_bstr_t(Item(L"IsConsistencyUploadNeeded")), _bstr_t(L"1"));
}

// Asking for this item has a side effect. A failed check answers "1" and falls back to NotChecked
// in the same call, so the failed state is gone for whoever asks next; the other two states
// survive the question.
TEST_F(ItemTest, IdentityCheckFailureIsToldOnce)
{
    const struct {
        LONG state;
        const wchar_t* answer;
        LONG after;
    } cases[] = {
        {CDTMCoreImpl::NotChecked, L"1", CDTMCoreImpl::NotChecked},
        {CDTMCoreImpl::IdentityConfirmed, L"0", CDTMCoreImpl::IdentityConfirmed},
        {CDTMCoreImpl::IdentityCheckFailed, L"1", CDTMCoreImpl::NotChecked},
    };
    for (const auto& c : cases) {
        dtm->SetIdentityCheckState(c.state);
        EXPECT_EQ(Text(L"IsIdentityCheckNeeded"), c.answer) << c.state;
        EXPECT_EQ(dtm->GetIdentityCheckState(), c.after) << c.state;
    }
}

TEST_F(ItemTest, FrameCallAnswersTheItem)
{
    VARIANT value;
    // A raw VARIANT starts with an undefined type and has to be initialized before it is passed
    // on.
    VariantInit(&value);
    EXPECT_EQ(dtm->_GetItem(_bstr_t(L"Manufacturer"), &value), S_OK);
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(std::wstring(value.bstrVal), L"Dorwick");
    // The string in the answer belongs to the caller, and VariantClear frees it.
    VariantClear(&value);
}

TEST_F(ItemTest, SetItemsConvertTheirValueToANumber)
{
    EXPECT_EQ(dtm->GetMaxNumberOfWorkerQueueItems(), 20);
    // Text and LONG are both accepted and end up as the same kind of number. Text that is no
    // number and negative numbers throw, as the loop below shows.
    EXPECT_TRUE(dtm->Callback_SetItem(L"MaxNumberOfWorkerQueueItems", _variant_t(L"35")));
    EXPECT_EQ(dtm->GetMaxNumberOfWorkerQueueItems(), 35);
    EXPECT_TRUE(dtm->Callback_SetItem(L"MaxNumberOfWorkerQueueItems", _variant_t(static_cast<LONG>(7))));
    EXPECT_EQ(dtm->GetMaxNumberOfWorkerQueueItems(), 7);
    EXPECT_TRUE(dtm->Callback_SetItem(L"PrintRequest", _variant_t(L"3")));

    for (const wchar_t* item : {L"MaxNumberOfWorkerQueueItems", L"PrintRequest"}) {
        EXPECT_ANY_THROW(dtm->Callback_SetItem(item, _variant_t(L"many"))) << item;
        EXPECT_ANY_THROW(dtm->Callback_SetItem(item, _variant_t(L"-1"))) << item;
    }
    EXPECT_EQ(dtm->GetMaxNumberOfWorkerQueueItems(), 7) << "a refused value changes nothing";
}

TEST_F(ItemTest, HelpWithoutPrivateDialogsIsDoneAtOnce)
{
    recording.service.privateDialog = false;
    // With private dialogs switched off at the service, the request still counts as handled: the
    // call returns true instead of failing.
    EXPECT_TRUE(dtm->Callback_SetItem(L"ShowHelp", _variant_t(static_cast<LONG>(12))));
}

TEST_F(ItemTest, UnknownSetItemFailsWith524)
{
    // CyclicTimeInterval is a good probe because it can be read but not set: the names known to
    // Callback_GetItem are not automatically known here.
    const auto raised = Raised([&] { dtm->Callback_SetItem(L"CyclicTimeInterval", _variant_t(L"1")); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), 524);
    EXPECT_NE(raised->GetLocation().str().find(L"CDTMCoreImpl::Callback_SetItem"), std::wstring::npos);

    VARIANT_BOOL result = VARIANT_TRUE;
    VARIANT value;
    VariantInit(&value);
    // The error number becomes the low part of a COM error code: 524 is 0x20C, which gives
    // 0x8004020C. The cast is needed because the literal is unsigned while HRESULT is signed.
    EXPECT_EQ(dtm->_SetItem(_bstr_t(L"NoSuchItem"), value, &result), static_cast<HRESULT>(0x80040000 | 524));
    EXPECT_EQ(result, VARIANT_FALSE);
}

// ---- Device type -------------------------------------------------------------------------------

TEST_F(CoreTest, DeviceTypesAreSupportedByTheirExactName)
{
    // Only the whole name decides. A different case, a longer name that starts the same and an
    // empty name are all turned down, while the unfamiliar second argument of the offered type
    // does no harm to the match.
    CreateInitialized();
    const struct {
        const wchar_t* name;
        bool supported;
    } cases[] = {{L"Quillon", true}, {L"quillon", false}, {L"Quillon2", false}, {L"", false}};
    for (const auto& c : cases) {
        CDeviceType offered(DeviceTypeText(c.name, L"Somebody else"), nullptr);
        EXPECT_EQ(dtm->Callback_IsDeviceTypeSupported(offered), c.supported) << c.name;
    }
}

TEST_F(CoreTest, WithoutBrandingDataNoDeviceTypeIsSupported)
{
    // The root element is not the expected one, so the DTM has no list of device types.
    // Initialization still succeeds and the question is answered with false, not with an
    // exception.
    folder.Write("XML/DTMInfo.xml", "<NotBranding/>");
    CreateInitialized();
    CDeviceType offered(DeviceTypeText(L"Quillon"), nullptr);
    EXPECT_FALSE(dtm->Callback_IsDeviceTypeSupported(offered));
}

TEST_F(CoreTest, InformationListsTheDeviceTypesWithTheirIcons)
{
    folder.Write("XML/DTMInfo.xml", kBranding);
    CreateInitialized();
    // The factory returns a plain pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<CDTMInformationDocument> document(CreateDTMInformationDocument());
    dtm->Callback_FillDTMInformation(*document);
    ASSERT_EQ(document->GetDeviceTypeCount(), 1);
    CDeviceType listed;
    ASSERT_TRUE(document->GetDeviceType(0, listed));
    EXPECT_EQ(listed.GetVerInfo_Name(), _bstr_t(L"Quillon"));
    EXPECT_EQ(listed.GetDeviceIcon(kDeviceIconWithoutState), _bstr_t(L"/opt/quillon/quillon.ico"));
}

TEST_F(CoreTest, IdentificationComesFromTheBrandingData)
{
    folder.Write("XML/DTMInfo.xml", kBranding);
    CreateInitialized();
    CDeviceType quillon(DeviceTypeText(L"Quillon"), nullptr);
    // The protocol id is asked for in lower case while the branding data has it in upper case, so
    // ids match regardless of case. The answer is the XML inside the matching element, written out
    // again with double quotes.
    EXPECT_EQ(dtm->Callback_GetDeviceIdentificationInformation(quillon, L"036d1498-387b-11d4-86e1-00e0987270b9"),
              _bstr_t(L"<FDT id=\"ident\"/>"));
    CDeviceType other(DeviceTypeText(L"Other"), nullptr);
    // A device type that is not listed gives an empty text even for a known protocol, not an
    // error.
    EXPECT_EQ(dtm->Callback_GetDeviceIdentificationInformation(other, L"036D1498-387B-11D4-86E1-00E0987270B9"),
              _bstr_t(L""));
}

TEST_F(CoreTest, ClassIdIsTheDTMsRegisteredClass)
{
    // The DTM is created but not initialized: both calls must work on an object in that state.
    Create();
    EXPECT_EQ(dtm->Callback_GetClassID(), CLSID_DTMCore);
    bool signalLater = true;
    _bstr_t text;
    EXPECT_FALSE(dtm->Callback_ExecuteFunction(2, L"1", text, signalLater));
}

// The tag starts as the device type's name, cut to the eight characters a tag may have: a name of
// exactly eight stays whole, one of eleven loses its last three. The address starts at 0.
TEST_F(CoreTest, AcceptedDeviceTypeGivesTagAndAddress)
{
    const struct {
        const wchar_t* name;
        const wchar_t* tag;
    } cases[] = {{L"Quillon", L"Quillon"}, {L"Quillon8", L"Quillon8"}, {L"QuillonGD10", L"QuillonG"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CreateInitialized();
        const std::size_t errorsBefore = Count(recording.Events(L"Error"));
        Accept(c.name);
        EXPECT_EQ(dtm->Callback_GetTag(), _bstr_t(c.tag));
        EXPECT_EQ(dtm->GetSlaveAddressInfo().GetSlaveAddressText(), _bstr_t(L"0"));
        // The device model is built: the frame hears of no error.
        EXPECT_EQ(recording.Events(L"Error").size(), errorsBefore);
        // The state machine belongs to the recording and outlives the DTM of each round, so the
        // triggers are taken out before the DTM goes and none is left for the next round.
        recording.service.machine.GetStateTracker().RemoveAllTriggers();
        dtm.reset();
    }
}

TEST_F(CoreTest, StateTriggersTellTheFrameThatTheFunctionsChanged)
{
    CreateInitialized();
    MoveTo(DTMState::NewCreated);
    Accept();
    // The moves run in this order, each starting from the state the one before it reached, and the
    // starting state matters as much as the target. CommunicationSet is told when it comes from
    // Configured but not from Online; Configured is told after CommunicationSet but not after
    // Running or ExistingCreated.
    const struct {
        LONG state;
        bool told;
    } moves[] = {
        {DTMState::Running, false},          {DTMState::Configured, false},
        {DTMState::CommunicationSet, true},  {DTMState::GoingOnline, false},
        {DTMState::Online, false},           {DTMState::CommunicationSet, false},
        {DTMState::Configured, true},        {DTMState::ExistingCreated, true},
        {DTMState::Configured, false},
    };
    for (const auto& move : moves) {
        const std::size_t before = Count(recording.Events(L"FunctionChanged"));
        MoveTo(move.state);
        EXPECT_EQ(Count(recording.Events(L"FunctionChanged")), before + (move.told ? 1 : 0))
            << CDTMStateMachine::GetStateName(move.state).str();
    }
}

// ---- DTM parameter document --------------------------------------------------------------------

std::wstring ParameterDocument(const std::wstring& tag, const std::wstring& address)
{
    // Tag and address are pasted in without escaping, so neither may contain a single quote, an
    // ampersand or a less-than sign, or the document is no longer well-formed.
    return L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
           L"<DtmDevice fdt:tag='" + tag + L"'><BusInformation><SlaveAddress slaveAddress='" + address +
           L"'/></BusInformation></DtmDevice></FDT>";
}

// The DTM's own parameter document reads the DTM it belongs to, as the service object's does.
class DocumentOwner : public IDTMParameterDocumentOwner {
public:
    // The owner binds to the caller's pointer variable and not to its present value. It can thus
    // be built while that pointer is still null and sees the DTM once the variable is assigned.
    explicit DocumentOwner(CDTMCoreImpl*& dtm) : m_dtm(dtm) {}
    IDTMStatus* GetDTMStatus() override { return m_dtm; }
    bool IsDataSetDirty() override { return false; }
    CDeviceType* GetDeviceType() override { return deviceType; }
    IFdtChannelCollection* GetChannelCollection() override { return nullptr; }
    void Callback_FillParameterDocument(CDTMParameterDocument& document) override
    {
        m_dtm->Callback_FillParameterDocument(document);
    }
    CDeviceType* deviceType = nullptr;

private:
    CDTMCoreImpl*& m_dtm;
};

// Fixture for the parameter document. The DTM begins each test with tag OLD and address 3, the
// values that a refused document has to leave in place.
class ParameterDocumentTest : public CoreTest {
protected:
    void SetUp() override
    {
        CreateInitialized();
        Accept();
        // The pointer and the device type must be set before the document is initialized, because
        // the document gets at the DTM through the owner, which reads both.
        self = dtm.get();
        owner.deviceType = deviceType.get();
        current.Initialize(&owner, ParameterDocument(L"", L"").c_str());
        recording.parameterDocument = &current;
        Apply(L"OLD", L"3");
    }
    // Gives the DTM a fresh document and returns whether tag or address changed. A refused
    // document shows as an exception, not as false.
    bool Apply(const std::wstring& tag, const std::wstring& address)
    {
        std::unique_ptr<CDTMParameterDocument> document(CreateDTMParameterDocument());
        document->LoadTemplate(ParameterDocument(tag, address).c_str());
        return dtm->Callback_SetParameterDocument(*document);
    }
    CDTMCoreImpl* self = nullptr;
    DocumentOwner owner{self};
    // Declared after the owner so that it is destroyed first, while the owner it was initialized
    // with still exists.
    CDTMParameterDocumentImpl current;
};

// The cases sit on the edges of the rules: eight characters pass and nine fail; the backquote
// (0x60) lies just below "a" and the opening brace (0x7B) just above "z", so lower-case letters
// pass and their neighbours do not.
TEST_F(ParameterDocumentTest, TagsFollowThePackedAsciiRules)
{
    const struct {
        std::wstring tag;
        const wchar_t* failure;  // null: accepted
    } cases[] = {
        {L"TT-101", nullptr},
        {L"AZ09 -/?", nullptr},
        {L"ab_yz", nullptr},
        {L"12345678", nullptr},
        {L"", nullptr},
        {L"123456789", L"The length of tag should not exceed 8 characters."},
        {L"A`B", L"The tag should only contain Packed ASCII characters."},
        {L"A{B", L"The tag should only contain Packed ASCII characters."},
        {L"A~", L"The tag should only contain Packed ASCII characters."},
        {L"M\u00dcLLER", L"The tag should only contain Packed ASCII characters."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // Read anew for every case since accepted tags replace it. The last accepted tag is the
        // empty one, so the refused cases after it must all leave the tag empty.
        const _bstr_t before = dtm->Callback_GetTag();
        const auto raised = Raised([&] { Apply(c.tag, L"3"); });
        if (!c.failure) {
            EXPECT_FALSE(raised);
            EXPECT_EQ(dtm->Callback_GetTag().str(), c.tag);
            continue;
        }
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->GetDescription(), _bstr_t(c.failure));
        EXPECT_NE(raised->GetLocation().str().find(L"CDTMCoreImpl::Callback_SetParameterDocument"), std::wstring::npos);
        EXPECT_EQ(dtm->Callback_GetTag().str(), before.str()) << "the tag stays";
    }
}

TEST_F(ParameterDocumentTest, ChangedOnlyWhenTagOrAddressChange)
{
    // The steps build on each other: the first repeats what SetUp applied, the next two change one
    // value each, and the last repeats the state just reached.
    EXPECT_FALSE(Apply(L"OLD", L"3"));
    EXPECT_TRUE(Apply(L"NEW", L"3"));
    EXPECT_TRUE(Apply(L"NEW", L"4"));
    EXPECT_EQ(dtm->GetSlaveAddressInfo().GetSlaveAddressText(), _bstr_t(L"4"));
    EXPECT_FALSE(Apply(L"NEW", L"4"));
}

TEST_F(ParameterDocumentTest, FailureAfterTheTagRestoresThePreviousDocument)
{
    // The tag NEW is valid, so the failure comes from the address, which is no number. Tag and
    // address must both be the old ones afterwards, not just the part that failed.
    const auto raised = Raised([&] { Apply(L"NEW", L"seven"); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), 550);
    EXPECT_EQ(dtm->Callback_GetTag(), _bstr_t(L"OLD"));
    EXPECT_EQ(dtm->GetSlaveAddressInfo().GetSlaveAddressText(), _bstr_t(L"3"));
}

// The stored form of a record without address does not read back: a DTM that took such a
// document would save a stream it cannot load.
TEST_F(ParameterDocumentTest, ADocumentWithoutSlaveAddressIsRefused)
{
    // Two ways to lack the address: no bus information at all, and bus information without a slave
    // address in it. The tag is valid in both, so only the missing address can cause the refusal.
    for (const wchar_t* device :
         {L"<DtmDevice fdt:tag='NEW'/>", L"<DtmDevice fdt:tag='NEW'><BusInformation/></DtmDevice>"}) {
        SCOPED_TRACE(device);
        std::unique_ptr<CDTMParameterDocument> document(CreateDTMParameterDocument());
        // The joined string is a temporary that lives until the end of this statement, so the
        // pointer from c_str stays valid during LoadTemplate.
        document->LoadTemplate((L"<FDT xmlns='x-schema:DTMParameterSchema.xml' "
                                L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>" +
                                std::wstring(device) + L"</FDT>")
                                   .c_str());
        const auto raised = Raised([&] { dtm->Callback_SetParameterDocument(*document); });
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->GetErrorCode(), 550);
        EXPECT_EQ(dtm->Callback_GetTag(), _bstr_t(L"OLD"));
        EXPECT_EQ(dtm->GetSlaveAddressInfo().GetSlaveAddressText(), _bstr_t(L"3"));
    }
}

TEST_F(ParameterDocumentTest, DocumentReceivesTheSlaveAddress)
{
    std::unique_ptr<CDTMParameterDocument> document(CreateDTMParameterDocument());
    // The document starts with address 99 and the DTM gets 12, so the check shows that filling
    // overwrites the existing value. The count at the end makes sure that no second BusInformation
    // element was added.
    document->LoadTemplate(ParameterDocument(L"X", L"99").c_str());
    dtm->GetSlaveAddressInfo().SetSlaveAddress(12);
    dtm->Callback_FillParameterDocument(*document);
    XmlNode address = document->GetDOMDocument().selectSingleNode(L"//BusInformation/SlaveAddress/@slaveAddress");
    ASSERT_TRUE(address);
    EXPECT_EQ(address.text(), L"12");
    EXPECT_EQ(document->GetDOMDocument().selectNodes(L"//BusInformation").length(), 1);
}

}  // namespace
}  // namespace devicetest

namespace devicetest {
namespace {

// ---- Logger ------------------------------------------------------------------------------------

class LoggerTest : public CoreTest {
protected:
    // The variable applies to the whole process and must be set before a test creates its DTM.
    // TearDown removes it again so that later tests do not point to this fixture's temporary
    // folder.
    void SetUp() override { ::setenv("XDG_DATA_HOME", appData.Path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }
    std::string LogFolder() const { return appData.File("Dorwick/DTMlogging"); }
    frametest::TempFolder appData;
};

TEST_F(LoggerTest, LoggerWritesBelowTheApplicationDataFolder)
{
    folder.Write("XML/DTMSettings.xml",
                 "<configuration><add key='Logger' LogLevel='5' LogFilename='Logs/quillon.log'/></configuration>");
    CreateInitialized();
    // The folder part of the configured name is dropped: "Logs/quillon.log" ends up as quillon.log
    // directly in the log folder.
    EXPECT_TRUE(std::filesystem::exists(LogFolder() + "/quillon.log"));
}

TEST_F(LoggerTest, LevelZeroLeavesLoggingOff)
{
    folder.Write("XML/DTMSettings.xml",
                 "<configuration><add key='Logger' LogLevel='0' LogFilename='quillon.log'/></configuration>");
    CreateInitialized();
    // With level 0 not even the folder is created, which is a stronger check than looking for the
    // file.
    EXPECT_FALSE(std::filesystem::exists(LogFolder()));
}

}  // namespace
}  // namespace devicetest
