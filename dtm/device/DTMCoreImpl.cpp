#include "dtm/device/DTMCoreImpl.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "DeviceModel/parameters/IParameterBufferAdministration.h"
#include "DeviceModel/parameters/IParameters.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/parameters/ValueWrapper.h"
#include "dtm/core/DTMStateMachine.h"
#include "dtm/core/PersistenceManager.h"
#include "dtm/core/QuillonModule.h"
#include "dtm/functions/FunctionManagerImpl.h"
#include "dtm/functions/UIManager.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/services/DTMBaseImpl.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/environment/DirectoryHelper.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/threading/MessageLoop.h"
#include "dtm/runtime/threading/ProgressTicker.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "dtm/runtime/threading/ThreadRunner.h"
#include "dtm/runtime/environment/FileCache.h"
#include "dtm/xml/DTMInformationDocument.h"
#include "dtm/xml/DTMParameterDocument.h"
#include "dtm/xml/DeviceType.h"
#include "dtm/xml/DocumentErrors.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"
#include "platform/fdt/IFdtCommunication.h"
#include "platform/xml/XmlNodeList.h"

namespace {

constexpr std::int32_t kPollingAddress = 1;
constexpr std::int32_t kTag = 2;
constexpr std::int32_t kOfflineStore = 1;
constexpr std::int32_t kOnlineStore = 2;
constexpr LONG kDTMInfoNotice = 1;
constexpr LONG kFdtOfflineParameterize = 10;
constexpr LONG kFdtOnlineParameterize = 12;
constexpr wchar_t kSettingsFile[] = L"XML/DTMSettings.xml";
constexpr wchar_t kBrandingFile[] = L"XML/DTMInfo.xml";
constexpr wchar_t kLanguageFile[] = L"NLS/Language.xml";
constexpr wchar_t kEnglish[] = L"9";

}  // namespace

// ---- Life of the device DTM ------------------------------------------------------------------

CDTMCoreImpl::CDTMCoreImpl()
    : m_workerQueue(true, Threading::kSingleThreadedApartment), m_shutdownIdle(true, true)
{
    // The device model is not built yet: until it is, the DTM has none.
}

CDTMCoreImpl::~CDTMCoreImpl() { EndThreads(true); }

_bstr_t CDTMCoreImpl::FindModuleFolder(HINSTANCE module) { return GetModuleDirectory(module); }

IParameters* CDTMCoreImpl::GetParameterStores()
{
    // The stores belong to the device model, which is not built yet.
    return nullptr;
}

IDTMServiceObject* CDTMCoreImpl::CreateServiceObject() { return new CDTMBaseImpl(); }

BOOL CDTMCoreImpl::Initialize(HINSTANCE module, IDtm* self)
{
    m_moduleFolder = FindModuleFolder(module);
    ReadSettings();
    m_brandingManager.Initialize(CombinePath(m_moduleFolder, kBrandingFile));
    return CDTMBase::Initialize(module, self);
}

void CDTMCoreImpl::Terminate()
{
    EndThreads(true);
    CDTMBase::Terminate();
}

void CDTMCoreImpl::EndThreads(bool joinShutdownThreads)
{
    // A running shutdown stops the worker itself: its work ends first, so that one stop is made
    // at a time.
    WaitForShutdownWork();
    if (joinShutdownThreads) JoinShutdownThreads();
    StopWorker(true);
}

void CDTMCoreImpl::ReadSettings()
{
    static CFileCache<CDTMSettings> settings;
    m_settings = *settings.Get(CombinePath(m_moduleFolder, kSettingsFile).str(), [](const std::wstring& path) {
        CDTMSettings read;
        read.Read(path.c_str());
        return read;
    });
}

void CDTMCoreImpl::LogCaught(const wchar_t* operation) { LogCaughtException(LOG_LEVEL_ERROR, LogContext(), operation); }

// ---- Logger and language ---------------------------------------------------------------------

void CDTMCoreImpl::Callback_ConfigureLogger()
{
    try {
        const _bstr_t appData = CDirectoryHelper::GetAppDataFolder();
        const _bstr_t configuration = m_settings.BuildLoggerConfiguration(appData);
        if (!configuration.length()) return;
        CDirectoryHelper::CreateDirectory(m_settings.GetLogFolder(appData));  // an existing folder is fine
        GetLogger()->Configure(configuration);
    } catch (...) {
        // Logging stays as it was.
    }
}

_bstr_t CDTMCoreImpl::ResolveLanguage(const _bstr_t& path, const _bstr_t& languageId, bool& supported)
{
    supported = true;
    try {
        // The listed LCIDs are compared as texts: the id never becomes part of a query.
        static CFileCache<std::vector<std::wstring>> listedLanguages;
        const auto listed = listedLanguages.Get(path.str(), [](const std::wstring& name) {
            XmlDocument file = GetXMLLoader()->LoadFromFile(name.c_str(), false, GetNullNamespaceManager());
            std::vector<std::wstring> lcids;
            XmlNodeList languages = file.selectNodes(L"//languages/language/@lcid");
            for (XmlNode lcid = languages.nextNode(); lcid; lcid = languages.nextNode()) lcids.push_back(lcid.text());
            return lcids;
        });
        const auto isListed = [&](const _bstr_t& id) {
            return std::find(listed->begin(), listed->end(), id.str()) != listed->end();
        };
        if (isListed(languageId)) return languageId;
        const _bstr_t primary = CConversions::to_string(CConversions::to_unsigned_long(languageId) & 0x3FFu);
        if (isListed(primary)) return primary;
        supported = false;
    } catch (...) {
        LogCaught(L"CDTMCoreImpl::ResolveLanguage");
    }
    return kEnglish;
}

void CDTMCoreImpl::Callback_SetLanguage(const _bstr_t& languageId)
{
    const wchar_t* const location = L"CDTMCoreImpl::Callback_SetLanguage";
    bool changed = false;
    try {
        const _bstr_t path = CombinePath(m_moduleFolder, kLanguageFile);
        bool supported = true;
        const _bstr_t language = ResolveLanguage(path, languageId, supported);
        // An unsupported language is refused before the table changes.
        if (!supported) throw CBaseException(FormatLocation(location), L"Language ID not supported", L"");
        CLanguageSupport& table = *GetLanguageSupport();
        if (!CStringUtilities::Compare(table.GetLanguage(), language, false)) {
            table.SetLanguageFromFile(path, language, true);
            changed = true;
        }
    } catch (...) {
        LogCaught(location);
        throw ConvertCurrentException(FormatLocation(location));
    }
    if (!changed) return;
    if (CUIManager* controls = GetUIManager()) controls->NotifyAll(kDTMInfoNotice, L"<DTMInfo languageChanged='1'/>");
    SignalFunctionChanged();
}

// ---- Named items -----------------------------------------------------------------------------

_bstr_t CDTMCoreImpl::GetDTMVersion()
{
    XmlNode information = m_brandingManager.GetDTMInformation();
    if (!information) return L"";
    return CXMLUtilities::GetAttributeValue(information, L"./DtmInfo/fdt:VersionInformation", L"version", false);
}

_bstr_t CDTMCoreImpl::GetIdentityCheckNeeded()
{
    const LONG state = m_identityCheckState.load();
    LONG failed = IdentityCheckFailed;
    m_identityCheckState.compare_exchange_strong(failed, NotChecked);  // a failure is told once
    return state == IdentityConfirmed ? L"0" : L"1";
}

_variant_t CDTMCoreImpl::ItemValue(const _bstr_t& name)
{
    using Text = _bstr_t (*)(CDTMCoreImpl&);
    static const std::pair<const wchar_t*, Text> texts[] = {
        {L"CompanyLogoPath", [](CDTMCoreImpl& d) { return d.m_brandingManager.GetCompanyLogoPath(); }},
        {L"CompanyHomePageURL", [](CDTMCoreImpl& d) { return d.m_brandingManager.GetCompanyHomePageURL(); }},
        {L"DeviceImagePath",
         [](CDTMCoreImpl& d) { return d.m_brandingManager.GetDevicePicturePath(d.m_deviceTypeName); }},
        {L"ABOUT_VIEW_URL", [](CDTMCoreImpl& d) { return d.m_brandingManager.GetAboutFilePath(); }},
        {L"DeviceCategory", [](CDTMCoreImpl&) { return GetLanguageText(L"ID_CATEGORY_OF_DEVICE"); }},
        {L"Manufacturer",
         [](CDTMCoreImpl& d) {
             CDeviceType* deviceType = d.GetDeviceType();
             return deviceType ? deviceType->GetVerInfo_Vendor() : _bstr_t(L"");
         }},
        {L"DTMVersion", [](CDTMCoreImpl& d) { return d.GetDTMVersion(); }},
        {L"IsIdentityCheckNeeded", [](CDTMCoreImpl& d) { return d.GetIdentityCheckNeeded(); }},
        {L"LanguageCode", [](CDTMCoreImpl&) { return GetLanguageSupport()->GetLanguage(); }},
    };
    for (const auto& [item, text] : texts)
        if (CStringUtilities::Compare(name, item, false)) return _variant_t(text(*this));
    if (CStringUtilities::Compare(name, L"CyclicTimeInterval", false))
        return _variant_t(static_cast<ULONG>(m_settings.CyclicTimeInterval));
    // "OfflineUIIcons" (the user-interface service's view states) and "IsConsistencyUploadNeeded"
    // (the online-consistency service) come from the device model, which is not built yet:
    // they stay empty, as every unknown item does.
    return _variant_t();
}

void CDTMCoreImpl::Callback_GetItem(const _bstr_t& name, VARIANT& value)
{
    VariantClear(&value);
    _variant_t answer = ItemValue(name);
    value = answer.Detach();
}

bool CDTMCoreImpl::Callback_SetItem(const _bstr_t& name, const VARIANT& value)
{
    const _variant_t item(value);
    if (CStringUtilities::Compare(name, L"MaxNumberOfWorkerQueueItems", false)) {
        m_maxNumberOfWorkerQueueItems = CConversions::to_unsigned_long(static_cast<_bstr_t>(item));
        return true;
    }
    if (CStringUtilities::Compare(name, L"PrintRequest", false)) {
        CConversions::to_unsigned_long(static_cast<_bstr_t>(item));
        // The print request goes to the device model's documentation service, not built yet.
        return true;
    }
    if (CStringUtilities::Compare(name, L"ShowHelp", false)) {
        if (!IsPrivateDialogEnabled()) return true;
        // The help window of the user-interface management is not built yet: no help opens.
        return false;
    }
    throw CBaseException(FormatLocation(L"CDTMCoreImpl::Callback_SetItem"), ErrorCode::ItemNotFound, L"");
}

// ---- Device type -----------------------------------------------------------------------------

bool CDTMCoreImpl::Callback_IsDeviceTypeSupported(CDeviceType& deviceType)
{
    const _bstr_t information = m_brandingManager.GetDTMInformationXML();
    if (!information.length()) return false;
    std::unique_ptr<CDTMInformationDocument> document(CreateDTMInformationDocument());
    document->LoadTemplate(information);
    return IsDeviceTypeSupported(*document, deviceType);
}

void CDTMCoreImpl::Callback_FillDTMInformation(CDTMInformationDocument& document)
{
    document.LoadTemplate(m_brandingManager.GetDTMInformationXML());
    for (LONG index = 0; index < document.GetDeviceTypeCount(); ++index) {
        CDeviceType deviceType;
        if (!document.GetDeviceType(index, deviceType)) continue;
        const _bstr_t icon = m_brandingManager.GetDeviceIconPath(deviceType.GetVerInfo_Name());
        if (icon.length()) deviceType.AddDeviceIcon(kDeviceIconWithoutState, icon);
    }
}

CLSID CDTMCoreImpl::Callback_GetClassID() { return CLSID_DTMCore; }

_bstr_t CDTMCoreImpl::Callback_GetDeviceIdentificationInformation(CDeviceType& deviceType, const _bstr_t& protocolId)
{
    XmlNode identification = m_brandingManager.GetDeviceIdentInformation(deviceType.GetVerInfo_Name(), protocolId);
    return identification ? _bstr_t(identification.xml().c_str()) : _bstr_t(L"");
}

bool CDTMCoreImpl::Callback_ExecuteFunction(LONG, const _bstr_t&, _bstr_t&, bool&)
{
    // Every function of this DTM has a command of its own.
    return false;
}

_bstr_t CDTMCoreImpl::GetDefaultTag() const
{
    return CStringUtilities::Mid(m_deviceTypeName, 0, kMaxTagLength);
}

void CDTMCoreImpl::Callback_SetDeviceType(CDeviceType& deviceType)
{
    AddFunctions();
    m_deviceTypeName = deviceType.GetVerInfo_Name();
    m_tag.Update(m_deviceTypeName.length() > kMaxTagLength ? GetDefaultTag() : m_deviceTypeName);
    m_slaveAddress.SetSlaveAddress(0);
    InitializeDeviceModel(deviceType);
    LinkSlaveAddressWithDeviceModel();
    if (IParameters* stores = GetParameterStores()) {
        for (const std::int32_t storeId : {kOnlineStore, kOfflineStore})
            stores->GetVirtualMemory(storeId)->GetPrimitiveParameter(kTag)->AddParameterObserver(this);
    }
    if (CPersistenceManager* persistence = GetPersistenceManager()) {
        persistence->RegisterParticipant(&m_tag);
        persistence->RegisterParticipant(&m_slaveAddress);
        // The device model's persistence service follows once the device model is built.
    }
    if (CDTMStateMachine* machine = GetStateMachine()) {
        CStateTracker& tracker = machine->GetStateTracker();
        tracker.AddTrigger(DTMState::CommunicationSet, DTMState::Configured, this);
        tracker.AddTrigger(DTMState::Configured, DTMState::CommunicationSet, this);
        tracker.AddTrigger(DTMState::ExistingCreated, this);
    }
}

void CDTMCoreImpl::AddFunctions()
{
    CFunctionManagerImpl* functions = GetFunctionManager();
    if (!functions) return;
    // The standard functions of offline and online parameterisation, then the about function.
    struct Entry {
        LONG functionId;
        LONG applicationId;  // 0: a function with a label of its own
        const wchar_t* progId;
        const wchar_t* label;
        LONG availabilityMode;
        bool printable;
    };
    static const Entry entries[] = {
        {2, kFdtOfflineParameterize, L"QuillonOffline.UICtrl", nullptr, 2, true},
        {3, kFdtOnlineParameterize, L"QuillonOnline.UICtrl", nullptr, 0, true},
        {10, 0, L"Orrick.UICtrl", L"{DTMCOREIMPL_ABOUTDTM_FUNCTION_LABEL}", 2, false},
    };
    for (const Entry& e : entries) {
        if (e.applicationId)
            functions->AddStandardFunction(e.functionId, e.applicationId, e.progId, e.availabilityMode, e.printable);
        else
            functions->AddUIFunction(e.functionId, e.label, e.progId, e.availabilityMode, e.printable);
    }
}

void CDTMCoreImpl::InitializeDeviceModel(CDeviceType&)
{
    // The device model is not built yet; the DTM says so, as it does for any device model it
    // cannot initialise.
    SignalError(L"No Device Model available. DTM won't work.");
}

// ---- Tag and bus address ---------------------------------------------------------------------

bool CDTMCoreImpl::IsPackedAscii(wchar_t character)
{
    return (character >= 32 && character <= 95) || (character >= 97 && character <= 122);
}

_bstr_t CDTMCoreImpl::Callback_GetTag() { return m_tag.WriteToXML(); }

void CDTMCoreImpl::Callback_FillParameterDocument(CDTMParameterDocument& document)
{
    document.MergeBusInformation(m_slaveAddress);
    // The device model's export service adds its DTM variables once the device model is built.
}

bool CDTMCoreImpl::ApplyParameterDocument(CDTMParameterDocument& document)
{
    const wchar_t* const location = L"CDTMCoreImpl::Callback_SetParameterDocument";
    const _bstr_t tag = document.GetTag();
    if (tag.length() > kMaxTagLength)
        throw CBaseException(FormatLocation(location), L"The length of tag should not exceed 8 characters.", L"");
    for (unsigned i = 0; i < tag.length(); ++i)
        if (!IsPackedAscii(tag.GetBSTR()[i]))
            throw CBaseException(FormatLocation(location), L"The tag should only contain Packed ASCII characters.", L"");

    bool changed = !CStringUtilities::Compare(tag, m_tag.WriteToXML(), false);
    m_tag.Update(tag);
    const _bstr_t address = m_slaveAddress.GetSlaveAddressText();
    document.ApplyTo(m_slaveAddress);
    if (!CStringUtilities::Compare(address, m_slaveAddress.GetSlaveAddressText(), false)) changed = true;
    LinkSlaveAddressWithDeviceModel();
    // The device model's export service takes its DTM variables once the device model is built.
    return changed;
}

bool CDTMCoreImpl::Callback_SetParameterDocument(CDTMParameterDocument& document)
{
    const wchar_t* const location = L"CDTMCoreImpl::Callback_SetParameterDocument";
    CDTMParameterDocument* current = GetParameterDocument();
    const _bstr_t previous = current ? current->GetParameters() : _bstr_t(L"");
    try {
        return ApplyParameterDocument(document);
    } catch (...) {
        const CBaseException held = ConvertCurrentException(FormatLocation(location));
        // The previous tag, address and variables come back before the failure is reported.
        try {
            std::unique_ptr<CDTMParameterDocument> restore(CreateDTMParameterDocument());
            restore->LoadTemplate(previous);
            ApplyParameterDocument(*restore);
        } catch (...) {
            LogCaught(location);
        }
        throw held;
    }
}

void CDTMCoreImpl::WriteSlaveAddress(IVirtualMemory& store, BYTE address)
{
    CValueWrapper& value = *store.GetNumericParameter(kPollingAddress)->GetValueWrapper();
    if (value.GetUInt8() != address) value.SetUInt8(address);
    store.GetAdministration()->Apply();
}

void CDTMCoreImpl::LinkSlaveAddressWithDeviceModel()
{
    IParameters* stores = GetParameterStores();
    if (!stores) return;
    try {
        const BYTE address = m_slaveAddress.GetSlaveAddress();
        CAutoLock lock(stores->GetLock());
        WriteSlaveAddress(*stores->GetVirtualMemory(kOfflineStore), address);
        IVirtualMemory& online = *stores->GetVirtualMemory(kOnlineStore);
        auto* polling = dynamic_cast<CPrimitiveParameter*>(online.LookupParameter(kPollingAddress));
        if (polling && polling->GetValueWrapper() && polling->GetValueWrapper()->IsNumeric())
            WriteSlaveAddress(online, address);
    } catch (...) {
        LogCaught(L"CDTMCoreImpl::LinkSlaveAddressWithDeviceModel");
    }
}

_bstr_t CDTMCoreImpl::StoreTagText(std::int32_t storeId)
{
    IParameters* stores = GetParameterStores();
    if (!stores) return L"";
    CAutoLock lock(stores->GetLock());
    return stores->GetVirtualMemory(storeId)->GetPrimitiveParameter(kTag)->GetValueWrapper()->GetText().c_str();
}

void CDTMCoreImpl::SyncTagFromOnlineStore(std::int32_t parameterId, std::int32_t storeId)
{
    if (parameterId != kTag || storeId != kOnlineStore) return;
    m_tag.Update(StoreTagText(kOnlineStore));
    SignalParameterChanged();
}

void CDTMCoreImpl::SyncTagFromStore(std::int32_t parameterId, std::int32_t storeId)
{
    if (parameterId != kTag) return;
    const _bstr_t tag = StoreTagText(storeId);
    if (CStringUtilities::Compare(tag, m_tag.WriteToXML(), false)) return;
    m_tag.Update(tag);
    SignalParameterChanged();
    QueueRequest(new CommandRequest(CommandRequest::StoreTag, L""), false);
}

void CDTMCoreImpl::OnStateChanged(LONG, LONG newState, const _bstr_t&)
{
    if (newState == DTMState::ExistingCreated) LinkSlaveAddressWithDeviceModel();
    SignalFunctionChanged();
}

// ---- The worker ------------------------------------------------------------------------------

bool CDTMCoreImpl::QueueRequest(CommandRequest* request, bool atFront)
{
    std::unique_ptr<CommandRequest> owned(request);
    const bool queued = atFront ? PushFrontRequest(request) : PushBackRequest(request);
    if (queued) owned.release();
    return queued;
}

void CDTMCoreImpl::StartWorker()
{
    if (!m_workerQueue.IsStarted()) m_workerQueue.Start(this, &CDTMCoreImpl::ExecuteRequest);
}

void CDTMCoreImpl::StopWorker(bool pumpMessages)
{
    if (!m_workerQueue.IsStarted()) return;
    m_workerQueue.RemoveIf(CFlushPredicate());
    // The worker lets go of the frame's interface itself, also when no shutdown ran before.
    QueueRequest(new CommandRequest(CommandRequest::DropCommunication, L""), false);
    m_workerQueue.Stop(pumpMessages);
}

void CDTMCoreImpl::WaitForShutdownWork()
{
    // The shutdown raises its progress on the frame's thread: awaited serving messages.
    WaitForObjectWithMessageLoop(m_shutdownIdle.GetHandle(), INFINITE);
}

void CDTMCoreImpl::JoinShutdownThreads()
{
    for (Threading::ThreadInfo& thread : m_shutdownThreads) {
        WaitForObjectWithMessageLoop(thread.GetHandle(), INFINITE);
        thread.Close();
    }
    m_shutdownThreads.clear();
}

void CDTMCoreImpl::ForgetEndedShutdownThreads()
{
    std::erase_if(m_shutdownThreads, [](Threading::ThreadInfo& thread) {
        if (!Threading::WaitForObject(thread.GetHandle(), 0)) return false;
        thread.Close();
        return true;
    });
}

void CDTMCoreImpl::ExecuteRequest(CommandRequest* request)
{
    switch (request->type) {
    case CommandRequest::CacheCommunication:
        m_workerCommunication.Attach(GetCommunication());
        break;
    case CommandRequest::DropCommunication:
        m_workerCommunication.Release();
        break;
    case CommandRequest::CloseConnection:
        CloseConnection();
        break;
    case CommandRequest::StoreTag:
        StoreChangedTag();
        break;
    default:
        // Uploads, downloads, edit commands, prints and method runs come from the controls'
        // interfaces and the dataset services, which are not built yet.
        break;
    }
}

void CDTMCoreImpl::CloseConnection()
{
    // The HART access object, not built yet, disconnects a connected device here (and aborts
    // when the disconnect fails).
}

void CDTMCoreImpl::ResetReadOptimizer()
{
    // The device model's communication optimizer forgets what it read; no device model yet.
}

void CDTMCoreImpl::StoreChangedTag()
{
    CPersistenceManager* persistence = GetPersistenceManager();
    if (!persistence) return;
    bool locked = false;
    try {
        locked = persistence->LockDataSet();
        if (locked) persistence->Publish(true, false);
    } catch (...) {
        LogCaught(L"CDTMCoreImpl::StoreChangedTag");
    }
    if (locked) persistence->UnlockDataSet();  // never raises
}

bool CDTMCoreImpl::Callback_SetCommunication()
{
    // A shutdown that still stops the worker would leave the new communication without one.
    WaitForShutdownWork();
    bool result = false;
    try {
        m_identityCheckState = NotChecked;
        // The device model's online-consistency service forgets that the data was consistent,
        // and the HART communication provider and access object are prepared with the tag and
        // the slave address, once they are built.
        ResetReadOptimizer();
        result = true;
        StartWorker();
        QueueRequest(new CommandRequest(CommandRequest::CacheCommunication, L""), true);
    } catch (...) {
        LogCaught(L"CDTMCoreImpl::Callback_SetCommunication");
    }
    return result;
}

bool CDTMCoreImpl::Callback_PrepareToReleaseCommunication(bool& signalLater)
{
    // A device method that may not be cancelled refuses the release here ("METHOD_CANNOT_CANCEL")
    // once the device model runs methods.
    WaitForShutdownWork();
    ForgetEndedShutdownThreads();
    m_shutdownIdle.Reset();
    const Threading::ThreadInfo thread =
        Threading::CThreadRunner<CDTMCoreImpl>::Run(this, &CDTMCoreImpl::ShutdownThreadProc);
    if (!thread.IsValid()) {
        m_shutdownIdle.Set();
        throw CBaseException(FormatLocation(L"CDTMCoreImpl::Callback_PrepareToReleaseCommunication"), L"Thread creation failed!", L"");
    }
    m_shutdownThreads.push_back(thread);
    signalLater = true;
    return true;
}

unsigned CDTMCoreImpl::ShutdownThreadProc()
{
    const bool apartment = SUCCEEDED(::CoInitialize(nullptr));
    try {
        std::unique_ptr<CProgressTicker> ticker(CreateProgressTicker());
        ticker->Initialize(this, nullptr, true);
        ticker->RunProgress(500, static_cast<std::int16_t>(10), GetLanguageText(L"DTMCOREIMPL_SHUTDOWN_THREAD"));
        m_workerQueue.RemoveIf(CFlushPredicate());
        QueueRequest(new CommandRequest(CommandRequest::CloseConnection, L""), false);
        QueueRequest(new CommandRequest(CommandRequest::DropCommunication, L""), false);
        // A running device method is cancelled here once the device model runs methods.
        m_workerQueue.Stop(false);
        // The HART communication provider completes its pending requests here once it is built.
        ticker->StopProgress(true);
        ticker->Terminate();
    } catch (...) {
        LogCaught(L"CDTMCoreImpl::ShutdownThreadProc");
    }
    // The frame may go on with the release inside its handler of the event, on its own thread
    // while this thread waits for the handler: the release and a new shutdown wait only for the
    // work above; the DTM's termination waits for the thread's end.
    m_shutdownIdle.Set();
    SignalPreparedToReleaseCommunication();
    if (apartment) ::CoUninitialize();
    return 0;
}

bool CDTMCoreImpl::Callback_PrepareToRelease()
{
    m_shuttingDown = true;
    EndThreads(false);
    return true;
}
