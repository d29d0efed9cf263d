#include "dtm/device/DTMCoreImpl.h"

#include <algorithm>
#include <memory>
#include <regex>
#include <utility>

#include "DeviceModel/communication/Command.h"
#include "DeviceModel/communication/CommandAssembler.h"
#include "DeviceModel/communication/CommandSelector.h"
#include "DeviceModel/communication/ICommandBasedCommunication.h"
#include "DeviceModel/communication/ICommunication.h"
#include "DeviceModel/communication/ICommunicationOptimizer.h"
#include "DeviceModel/communication/IIdentificationService.h"
#include "DeviceModel/dataset/IDocumentationService.h"
#include "DeviceModel/dataset/IDownloadService.h"
#include "DeviceModel/dataset/IExportService.h"
#include "DeviceModel/dataset/IOnlineConsistencyService.h"
#include "DeviceModel/dataset/IPersistenceService.h"
#include "DeviceModel/dataset/IUploadService.h"
#include "DeviceModel/model/IOperations.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/IParameterBufferAdministration.h"
#include "DeviceModel/parameters/IParameters.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/parameters/ValueWrapper.h"
#include "DeviceModel/ui/IUIService.h"
#include "dtm/core/DTMStateMachine.h"
#include "dtm/core/PersistenceManager.h"
#include "dtm/core/QuillonModule.h"
#include "dtm/functions/FunctionManagerImpl.h"
#include "dtm/functions/ShowHtmlHelp.h"
#include "dtm/functions/UIManager.h"
#include "dtm/interfaces/ControlProgIds.h"
#include "dtm/interfaces/NotificationIds.h"
#include "dtm/runtime/environment/DirectoryHelper.h"
#include "dtm/runtime/environment/FileCache.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "dtm/runtime/threading/MessageLoop.h"
#include "dtm/runtime/threading/ProgressTicker.h"
#include "dtm/runtime/threading/ThreadRunner.h"
#include "dtm/runtime/xml/UserDialog.h"
#include "dtm/services/DTMBaseImpl.h"
#include "dtm/xml/DTMInformationDocument.h"
#include "dtm/xml/DTMInformationDocumentImpl.h"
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
constexpr LONG kFdtOfflineParameterize = 10;
constexpr LONG kFdtOnlineParameterize = 12;
constexpr wchar_t kSettingsFile[] = L"XML/DTMSettings.xml";
constexpr wchar_t kBrandingFile[] = L"XML/DTMInfo.xml";
constexpr wchar_t kLanguageFile[] = L"NLS/Language.xml";
constexpr wchar_t kEnglish[] = L"9";
constexpr wchar_t kObserveControl[] = L"Tamsel.UICtrl";
// The age up to which a parameter description offers a value as current: the
// default, and while the online data set is made consistent.
constexpr std::uint32_t kDefaultValueAge = 10;
constexpr std::uint32_t kConsistencyValueAge = 240;

}  // namespace

// ---- Life of the device DTM ------------------------------------------------------------------

CDTMCoreImpl::CDTMCoreImpl()
    : m_deviceModel(std::make_unique<CHARTDeviceModel>()),
      m_workerQueue(Threading::kSingleThreadedApartment),
      m_shutdownIdle(true, true)
{
}

CDTMCoreImpl::~CDTMCoreImpl()
{
    if (m_deviceModel) m_deviceModel->Close();
    EndThreads(true);
    // First of the members: its services still reach the ones below.
    m_controlUI.reset();
    m_deviceModel.reset();
}

_bstr_t CDTMCoreImpl::FindModuleFolder(HINSTANCE module) { return GetModuleDirectory(module); }

IParameters* CDTMCoreImpl::GetParameterStores()
{
    CHARTDeviceModel* model = GetDeviceModel();
    return model ? model->GetParameters() : nullptr;
}

IDTMServiceObject* CDTMCoreImpl::CreateServiceObject() { return new CDTMBaseImpl(); }

BOOL CDTMCoreImpl::Initialize(HINSTANCE module, IDtm* self)
{
    m_moduleFolder = FindModuleFolder(module);
    ReadSettings();
    if (!m_settings.ReadFault().empty()) ReportInstallationFault(m_settings.ReadFault().c_str());
    const _bstr_t branding = CombinePath(m_moduleFolder, kBrandingFile);
    if (!m_brandingManager.Initialize(branding))
        ReportInstallationFault(branding + (FileExists(branding)
                                                ? L" cannot be read: it is not the DTM's information file"
                                                : L" cannot be read: the file does not exist"));
    return CDTMBase::Initialize(module, self);
}

void CDTMCoreImpl::Terminate()
{
    // The user-interface manager goes with the service object: the model sends nothing more.
    if (m_deviceModel) m_deviceModel->Close();
    EndThreads(true);
    // Normally ended by the shutdown already; a DTM released without it lets go of its channel here.
    m_communicationProvider.Terminate();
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

void CDTMCoreImpl::LogCaught(LocationLine where) { LogCaughtException(LOG_LEVEL_ERROR, LogContext(), where); }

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
        // The listed LCIDs are compared as texts (the id never becomes part of a query), in the
        // copy of the file that the texts come from: a process reads the file once.
        CLanguageSupport& table = *GetLanguageSupport();
        if (table.IsLanguageListed(path, languageId)) return languageId;
        const _bstr_t primary = CConversions::to_string(CConversions::to_unsigned_long(languageId) & 0x3FFu);
        if (table.IsLanguageListed(path, primary)) return primary;
        supported = false;
    } catch (...) {
        LogCaught();
    }
    return kEnglish;
}

void CDTMCoreImpl::Callback_SetLanguage(const _bstr_t& languageId)
{
    const LocationLine location = FixedLocation(L"CDTMCoreImpl::Callback_SetLanguage");
    bool changed = false;
    bool loading = false;
    try {
        const _bstr_t path = CombinePath(m_moduleFolder, kLanguageFile);
        bool supported = true;
        const _bstr_t language = ResolveLanguage(path, languageId, supported);
        // An unsupported language is refused before the table changes: the table is the
        // process's, and switching it to English for a call that then fails would change the
        // texts of every DTM and control without a notice, leaving them in a language that no
        // one asked for.
        if (!supported) throw CBaseException(location.At(), L"Language ID not supported", L"");
        CLanguageSupport& table = *GetLanguageSupport();
        if (!CStringUtilities::Compare(table.GetLanguage(), language, false)) {
            loading = true;
            table.SetLanguageFromFile(path, language, true);
            changed = true;
        }
    } catch (...) {
        LogCaught(location);
        const CBaseException error = ConvertCurrentException(location.At());
        // Without its texts every label would show as its key: the file is named, not passed over.
        if (loading) {
            _bstr_t fault = CombinePath(m_moduleFolder, kLanguageFile) + L" cannot be read: " + error.GetDescription();
            if (error.GetText().length()) fault += L" (" + error.GetText() + L")";
            ReportInstallationFault(fault);
        }
        throw error;
    }
    if (!changed) return;
    if (CUIManager* controls = GetUIManager())
        controls->NotifyAll(NotificationId::StatusNotice, L"<DTMInfo languageChanged='1'/>");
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
        // Without a model or its consistency service nothing has made the online values the
        // device's: "1" sends a control to the DTM's online preparation before it shows them,
        // where an empty answer would leave a control free to take them as current.
        {L"IsConsistencyUploadNeeded",
         [](CDTMCoreImpl& d) {
             CHARTDeviceModel* model = d.GetDeviceModel();
             IOnlineConsistencyService* consistency = model ? model->GetOnlineConsistencyService() : nullptr;
             return consistency && consistency->IsConsistent() ? _bstr_t(L"0") : _bstr_t(L"1");
         }},
    };
    for (const auto& [item, text] : texts)
        if (CStringUtilities::Compare(name, item, false)) return _variant_t(text(*this));
    if (CStringUtilities::Compare(name, L"CyclicTimeInterval", false))
        return _variant_t(static_cast<ULONG>(m_settings.CyclicTimeInterval));
    if (CStringUtilities::Compare(name, L"OfflineUIIcons", false)) {
        // Without the device model's menus it stays empty, as every unknown item does.
        ControlUIService* ui = GetControlUIService();
        if (ui && ui->HasMenus())
            return _variant_t(_bstr_t(ui->GetApplicationViewStates(kOfflineStore, ControlProgId::kOffline).c_str()));
    }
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
        RequestPrinting(static_cast<LONG>(CConversions::to_unsigned_long(static_cast<_bstr_t>(item))));
        return true;
    }
    if (CStringUtilities::Compare(name, L"ShowHelp", false)) return !IsPrivateDialogEnabled() || ShowHelp(item);
    throw CBaseException(FixedLocation(L"CDTMCoreImpl::Callback_SetItem"), ErrorCode::ItemNotFound, L"");
}

bool CDTMCoreImpl::ShowHelp(const _variant_t& value)
{
    // The help context is the value's 16-bit integer part.
    _variant_t number(value);
    number.ChangeType(VT_I4);
    const auto context = static_cast<DWORD>(static_cast<WORD>(number.lVal));
    const _bstr_t file = GetHelpFile();
    if (!file.length()) return false;
    // A context the help has no topic for shows the help from its start.
    return ShowHtmlHelp(file, context) || (context != 0 && ShowHtmlHelp(file, 0));
}

_bstr_t CDTMCoreImpl::GetHelpFile()
{
    // Only a document of the DTM's own Help folder is opened: the name comes from the language
    // file, and a name with another folder, a parent step or another kind of file is refused.
    static const std::wregex shipped(L"Help/[A-Za-z0-9_-]+\\.html");
    const _bstr_t name = GetLanguageText(L"DTM_ONLINE_HELP");
    if (!std::regex_match(std::wstring(name.length() ? name.GetBSTR() : L""), shipped)) {
        GetLogger()->Log(LOG_LEVEL_WARNING, LogContext(), CurrentLocation(), L"No help file of the DTM's own is named",
                         name);
        return L"";
    }
    return CombinePath(m_moduleFolder, name);
}

// ---- Device type -----------------------------------------------------------------------------

bool CDTMCoreImpl::Callback_IsDeviceTypeSupported(CDeviceType& deviceType)
{
    if (!m_brandingManager.GetDTMInformationXML().length()) return false;
    const std::wstring offered = deviceType.GetVerInfo_Name().str();
    const auto& types = GetClassInformation()->deviceTypes;
    return std::find(types.begin(), types.end(), offered) != types.end();
}

_bstr_t CDTMCoreImpl::Callback_GetDTMInformation() { return GetClassInformation()->xml; }

std::shared_ptr<const CInformationCache::Entry> CDTMCoreImpl::GetClassInformation()
{
    static CInformationCache cache;
    // What the document is made of: the branding's template, the library's folder (the icons'
    // paths) and the language of its texts.
    const std::wstring key = std::wstring(m_moduleFolder.str()) + L'\n' + GetLanguageSupport()->GetLanguage().str();
    return cache.Get(key, m_brandingManager.GetDTMInformationXML(), [this] {
        CDTMInformationDocumentImpl document;
        document.SetDTMStatus(this);
        Callback_FillDTMInformation(document);
        CInformationCache::Entry entry;
        entry.xml = document.GetXML();
        for (LONG index = 0; index < document.GetDeviceTypeCount(); ++index) {
            CDeviceType listed;
            if (document.GetDeviceType(index, listed)) entry.deviceTypes.push_back(listed.GetVerInfo_Name().str());
        }
        return entry;
    });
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
    CDeferredDataSet::SharedDefault* shared = GetSharedDataSet();
    {
        CAutoLock lock(m_deviceModelLock);
        m_deviceModelAccepted = true;
        // The first DTM of its class builds its model now and leaves the new data set's text to
        // the others, which build theirs only when something needs it.
        if (!shared || !shared->IsKnown()) {
            BuildDeviceModel();
            if (IPersistence* dataSet = shared ? GetBuiltDataSet() : nullptr) shared->Keep(dataSet->WriteToXML());
        }
    }
    if (CPersistenceManager* persistence = GetPersistenceManager()) {
        persistence->RegisterParticipant(&m_tag);
        persistence->RegisterParticipant(&m_slaveAddress);
        if (!m_dataSet)
            m_dataSet = std::make_unique<CDeferredDataSet>(
                [this] { return GetBuiltDataSet(); }, [this] { return UseDeviceModel() ? GetBuiltDataSet() : nullptr; },
                shared);
        persistence->RegisterParticipant(m_dataSet.get());
    }
    if (CDTMStateMachine* machine = GetStateMachine()) {
        CStateTracker& tracker = machine->GetStateTracker();
        tracker.AddTrigger(DTMState::CommunicationSet, DTMState::Configured, this);
        tracker.AddTrigger(DTMState::Configured, DTMState::CommunicationSet, this);
        tracker.AddTrigger(DTMState::ExistingCreated, this);
    }
}

CHARTDeviceModel* CDTMCoreImpl::GetDeviceModel()
{
    if (m_deviceModelReady) return m_deviceModel.get();
    CAutoLock lock(m_deviceModelLock);
    // While the build runs, its own steps see the model as soon as it is built.
    if (m_deviceModelBuilding) return m_deviceModelBuilt ? m_deviceModel.get() : nullptr;
    if (!m_deviceModelReady && m_deviceModelAccepted && !m_deviceModelFailed) {
        try {
            BuildDeviceModel();
        } catch (...) {
            LogCaught();
        }
    }
    return m_deviceModelReady ? m_deviceModel.get() : nullptr;
}

CHARTDeviceModel* CDTMCoreImpl::UseDeviceModel()
{
    if (CHARTDeviceModel* model = GetDeviceModel()) return model;
    CAutoLock lock(m_deviceModelLock);
    if (m_deviceModelFailed && !m_deviceModelBuilding) throw CBaseException(CurrentLocation(), m_deviceModelError);
    return nullptr;
}

IPersistence* CDTMCoreImpl::GetBuiltDataSet()
{
    CHARTDeviceModel* model = GetBuiltDeviceModel();
    IPersistenceService* dataSet = model ? model->GetPersistenceService() : nullptr;
    return dataSet ? dataSet->GetPersistence() : nullptr;
}

void CDTMCoreImpl::BuildDeviceModel()
{
    CAutoLock lock(m_deviceModelLock);
    if (m_deviceModelReady || m_deviceModelFailed) return;
    m_deviceModelBuilding = true;
    try {
        InitializeDeviceModel();
        LinkSlaveAddressWithDeviceModel();
        if (IParameters* stores = GetParameterStores()) {
            for (const std::int32_t storeId : {kOnlineStore, kOfflineStore})
                stores->GetVirtualMemory(storeId)->GetPrimitiveParameter(kTag)->AddParameterObserver(this);
            if (CParameterBase* polling = stores->GetVirtualMemory(kOnlineStore)->LookupParameter(kPollingAddress))
                if (CPrimitiveParameter* primitive = polling->AsPrimitive()) primitive->AddParameterObserver(this);
        }
        if (IDocumentationService* documentation = m_deviceModel->GetDocumentationService()) {
            // What the offline and the online control show is their functions' documentation.
            documentation->CreateViewDocumentation(2, 1, L"Offline UI", L"offline section");
            documentation->CreateViewDocumentation(3, 2, L"Online UI", L"online section");
        }
        TakeOverDataSet();
    } catch (...) {
        m_deviceModelBuilding = false;
        m_deviceModelFailed = true;
        m_deviceModelError = ConvertCurrentException(CurrentLocation());
        throw;
    }
    m_deviceModelBuilding = false;
    m_deviceModelReady = true;
}

void CDTMCoreImpl::TakeOverDataSet()
{
    IPersistenceService* service = m_deviceModel->GetPersistenceService();
    IPersistence* dataSet = service ? service->GetPersistence() : nullptr;
    if (!m_dataSet || !dataSet) return;
    // A model built after the data set's image was written starts as clean as that image.
    if (m_dataSet->IsPublished()) dataSet->ClearDirty();
    // A stored data set kept since the load is read now, and the DTM's address goes in after it,
    // as it did after the load.
    if (m_dataSet->HasKeptText()) {
        m_dataSet->ReadKeptText(*dataSet);
        LinkSlaveAddressWithDeviceModel();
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
        {2, kFdtOfflineParameterize, ControlProgId::kOffline, nullptr, 2, true},
        {3, kFdtOnlineParameterize, ControlProgId::kOnline, nullptr, 0, true},
        {10, 0, L"Orrick.UICtrl", L"{DTMCOREIMPL_ABOUTDTM_FUNCTION_LABEL}", 2, false},
    };
    for (const Entry& e : entries) {
        if (e.applicationId)
            functions->AddStandardFunction(e.functionId, e.applicationId, e.progId, e.availabilityMode, e.printable);
        else
            functions->AddUIFunction(e.functionId, e.label, e.progId, e.availabilityMode, e.printable);
    }
}

void CDTMCoreImpl::InitializeDeviceModel()
{
    if (m_deviceModelBuilt) return;
    m_deviceModel->SetDeviceContent(GetDeviceContent());
    try {
        m_deviceModel->Initialize(this, &m_hartAccess, 1, ControlProgId::kOffline, ControlProgId::kOnline);
    } catch (...) {
        // No half-built model stays behind: the DTM goes on with an empty one, without stores.
        m_deviceModel = std::make_unique<CHARTDeviceModel>();
        throw;
    }
    m_controlUI = std::make_unique<ControlUIService>(*m_deviceModel);
    m_deviceModelBuilt = true;
    // The views show the device's picture from the branding; descriptions offer values up to 10 s
    // old.
    if (IUIService* ui = m_deviceModel->GetUIService()) {
        ui->SetBrandingManager(&m_brandingManager);
        ui->SetDescriptionOption(kDefaultValueAge);
    }
    // An observe control hears of the online values as the online control does. The online
    // polling address is the DTM's own bus address, which the slave-address record puts there:
    // no read of it is asked of the device.
    if (IVirtualMemory* online = m_deviceModel->GetParameters()->GetVirtualMemory(kOnlineStore)) {
        online->AddObserver(kObserveControl);
        if (CParameterBase* polling = online->LookupParameter(kPollingAddress)) polling->SetReadFromDevice(false);
    }
    // The picture of this device type, not the first of the branding file.
    m_brandingManager.SetDeviceTypeName(m_deviceTypeName);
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
    if (CHARTDeviceModel* model = UseDeviceModel())
        if (IExportService* exportService = model->GetExportService()) exportService->ExportVariables(document);
}

bool CDTMCoreImpl::ApplyParameterDocument(CDTMParameterDocument& document)
{
    const LocationLine location = FixedLocation(L"CDTMCoreImpl::Callback_SetParameterDocument");
    const _bstr_t tag = document.GetTag();
    if (tag.length() > kMaxTagLength)
        throw CBaseException(location.At(), L"The length of tag should not exceed 8 characters.", L"");
    for (unsigned i = 0; i < tag.length(); ++i)
        if (!IsPackedAscii(tag.GetBSTR()[i]))
            throw CBaseException(location.At(), L"The tag should only contain Packed ASCII characters.", L"");
    // A model that cannot be built fails the change before anything changes.
    CHARTDeviceModel* model = UseDeviceModel();

    bool changed = !CStringUtilities::Compare(tag, m_tag.WriteToXML(), false);
    m_tag.Update(tag);
    const _bstr_t address = m_slaveAddress.GetSlaveAddressText();
    document.ApplyTo(m_slaveAddress);
    // A document without a slave address would leave the record empty, and the record's stored
    // form of an empty address does not read back: the DTM could neither connect nor be loaded
    // again from what it saves. It is refused as an unreadable address is.
    if (!m_slaveAddress.GetSlaveAddressText().length())
        throw CBaseException(location.At(), ErrorCode::StandardError, L"Input is empty");
    if (!CStringUtilities::Compare(address, m_slaveAddress.GetSlaveAddressText(), false)) changed = true;
    LinkSlaveAddressWithDeviceModel();
    if (model)
        if (IExportService* exportService = model->GetExportService()) exportService->ReadExportedParameters(document);
    return changed;
}

bool CDTMCoreImpl::Callback_SetParameterDocument(CDTMParameterDocument& document)
{
    const LocationLine location = FixedLocation(L"CDTMCoreImpl::Callback_SetParameterDocument");
    CDTMParameterDocument* current = GetParameterDocument();
    const _bstr_t previous = current ? current->GetParameters() : _bstr_t(L"");
    try {
        return ApplyParameterDocument(document);
    } catch (...) {
        const CBaseException held = ConvertCurrentException(location.At());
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
    // The polling address is an enumeration of the values 0 to 15: its one byte is written as it is.
    CValueWrapper& value = *store.GetPrimitiveParameter(kPollingAddress)->GetValueWrapper();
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
        if (polling && polling->GetValueWrapper() &&
            (polling->GetValueWrapper()->IsNumeric() || dynamic_cast<CEnumParameter*>(polling)))
            WriteSlaveAddress(online, address);
    } catch (...) {
        LogCaught(FixedLocation(L"CDTMCoreImpl::LinkSlaveAddressWithDeviceModel"));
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

// The device tells its polling address in the answers of the commands that carry it, a write
// of it among them. The DTM reaches its device at its own bus address, so an answer that differs
// from it means the device's address has just been changed: the DTM's address follows, or its
// next connection would look for the device where it no longer answers. The offline data set
// takes the device's value as device data, without applying the user's pending edits.
void CDTMCoreImpl::FollowDeviceAddress(std::int32_t parameterId, std::int32_t storeId)
{
    if (parameterId != kPollingAddress || storeId != kOnlineStore) return;
    IParameters* stores = GetParameterStores();
    if (!stores) return;
    try {
        CAutoLock lock(stores->GetLock());
        const CPrimitiveParameter* answered =
            stores->GetVirtualMemory(kOnlineStore)->GetPrimitiveParameter(kPollingAddress);
        const _bstr_t own = m_slaveAddress.GetSlaveAddressText();
        m_slaveAddress.SetSlaveAddress(answered->GetValueWrapper()->GetUInt8());
        if (CStringUtilities::Compare(own, m_slaveAddress.GetSlaveAddressText(), false)) return;
        stores->GetVirtualMemory(kOfflineStore)
            ->SetTransmittedData(kPollingAddress, answered->GetTransmitData(), answered->GetTransmitSize());
    } catch (...) {
        LogCaught();
        return;
    }
    SignalParameterChanged();
    QueueRequest(new CommandRequest(CommandRequest::StoreTag, L""), false);
}

void CDTMCoreImpl::OnStateChanged(LONG, LONG newState, const _bstr_t&)
{
    // A model still to be built takes the address when it is built.
    if (newState == DTMState::ExistingCreated && m_deviceModelReady) LinkSlaveAddressWithDeviceModel();
    SignalFunctionChanged();
}

// ---- The worker ------------------------------------------------------------------------------

bool CDTMCoreImpl::QueueRequest(CommandRequest* request, bool atFront)
{
    std::unique_ptr<CommandRequest> owned(request);  // a refused request goes here
    return atFront ? m_workerQueue.PushFront(std::move(owned)) : m_workerQueue.PushBack(std::move(owned));
}

bool CDTMCoreImpl::QueueRequest(std::unique_ptr<CommandRequest> request, bool atFront)
{
    return atFront ? m_workerQueue.PushFront(std::move(request)) : m_workerQueue.PushBack(std::move(request));
}

bool CDTMCoreImpl::PushRequest(CommandRequest* request, bool atFront)
{
    std::unique_ptr<CommandRequest> item(request);
    const bool queued = atFront ? m_workerQueue.PushFront(std::move(item)) : m_workerQueue.PushBack(std::move(item));
    item.release();  // queued: the queue holds it; refused: the caller still does
    return queued;
}

void CDTMCoreImpl::StartWorker()
{
    if (!m_workerQueue.IsStarted()) m_workerQueue.Start(this, &CDTMCoreImpl::ExecuteRequest);
}

void CDTMCoreImpl::CacheCommunication()
{
    m_communicationProvider.Optimize();
    // The worker's progress, save requests, upload events and transactions reuse its own proxies.
    if (IDTMServiceObject* service = GetServiceObject()) service->KeepFrameInterfacesForThread();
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
    struct Serving {
        explicit Serving(CDTMCoreImpl& core) : core(core) { core.BeginServingRequest(); }
        ~Serving() { core.EndServingRequest(); }
        CDTMCoreImpl& core;
    } serving(*this);
    // Requests queued at the front after the caching one overtake it (an upload the frame asks
    // for at once): the worker caches before it serves the first of them all the same, and once.
    if (request->type != CommandRequest::DropCommunication && m_cachePending.exchange(false)) CacheCommunication();
    switch (request->type) {
    case CommandRequest::CacheCommunication:
        // Cached above, unless a request that overtook it did.
        break;
    case CommandRequest::DropCommunication:
        m_cachePending = false;
        if (IDTMServiceObject* service = GetServiceObject()) service->DropKeptFrameInterfaces();
        m_communicationProvider.Unoptimize();
        break;
    case CommandRequest::CloseConnection:
        CloseConnection();
        break;
    case CommandRequest::ConnectDevice:
        ConnectDevice();
        break;
    case CommandRequest::StoreTag:
        StoreChangedTag();
        break;
    case CommandRequest::RunMethod:
        ExecuteMethod(request->data, request->argument);
        break;
    case CommandRequest::Print:
        HandlePrintRequest();
        break;
    case CommandRequest::Upload:
    case CommandRequest::Download:
        ExecuteTransfer(request->type == CommandRequest::Upload, request->invokeId);
        break;
    case CommandRequest::EditCommand:
        ExecuteEditSession(request);
        break;
    default:
        break;
    }
}

// ---- Upload and download ----------------------------------------------------------------------

namespace {

// How the two whole-data-set transfers differ towards the frame and the controls.
struct TransferKind {
    bool upload;
    LONG startedNotice;
    LONG endedNotice;
    const wchar_t* failedNoticeText;
    const wchar_t* lockFailedKey;
    const wchar_t* serviceFailedKey;
    const wchar_t* progressKey;
    const wchar_t* canceledProgressKey;  // empty: an empty title
};

constexpr TransferKind kUploadKind{true,
                                   NotificationId::UploadStarted,
                                   NotificationId::UploadEnded,
                                   L"Failed",
                                   L"LOCKING_DATASET_FAILED_UPLOAD_PARAMETERS_NOT_PERFORMED",
                                   L"UPLOAD_SERVICE_FAILED",
                                   L"UPLOAD_SERVICE_PROGRESS",
                                   L"UPLOAD_SERVICE_PROGRESS"};
constexpr TransferKind kDownloadKind{false,
                                     NotificationId::DownloadStarted,
                                     NotificationId::DownloadEnded,
                                     L"Error",
                                     L"LOCKING_DATASET_FAILED_DOWNLOAD_PARAMETERS_NOT_PERFORMED",
                                     L"DOWNLOAD_SERVICE_FAILED",
                                     L"DOWNLOAD_SERVICE_PROGRESS",
                                     L""};

const TransferKind& KindOf(bool upload) { return upload ? kUploadKind : kDownloadKind; }

ITransferService* TransferService(CHARTDeviceModel* model, bool upload)
{
    if (!model) return nullptr;
    return upload ? static_cast<ITransferService*>(model->GetUploadService()) : model->GetDownloadService();
}

}  // namespace

_bstr_t CDTMCoreImpl::ActiveTransfer(bool upload)
{
    std::lock_guard<std::mutex> lock(m_transferLock);
    return upload ? m_uploadInvokeId : m_downloadInvokeId;
}

void CDTMCoreImpl::SetActiveTransfer(bool upload, const _bstr_t& invokeId)
{
    std::lock_guard<std::mutex> lock(m_transferLock);
    (upload ? m_uploadInvokeId : m_downloadInvokeId) = invokeId;
}

void CDTMCoreImpl::EndActiveTransfer(bool upload, const _bstr_t& invokeId)
{
    std::lock_guard<std::mutex> lock(m_transferLock);
    _bstr_t& active = upload ? m_uploadInvokeId : m_downloadInvokeId;
    if (active == invokeId) active = L"";
}

HRESULT CDTMCoreImpl::UploadRequest(BSTR invokeId, BSTR, VARIANT_BOOL* result)
{
    return RequestTransfer(true, invokeId, result);
}

HRESULT CDTMCoreImpl::DownloadRequest(BSTR invokeId, BSTR, VARIANT_BOOL* result)
{
    return RequestTransfer(false, invokeId, result);
}

HRESULT CDTMCoreImpl::RequestTransfer(bool upload, BSTR invokeId, VARIANT_BOOL* result, LocationLine where)
{
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    const TransferKind& kind = KindOf(upload);
    try {
        VerifyCondition(DTMCondition::OnlineParameter);
        ITransferService* service = TransferService(UseDeviceModel(), upload);
        if (!service || !service->CheckUnappliedData()) return S_OK;
        StartWorker();
        const _bstr_t id(invokeId, true);
        SetActiveTransfer(upload, id);
        service->SetInvokeId(id);
        CUIManager* ui = GetUIManager();
        if (ui) ui->NotifyAll(kind.startedNotice, L"");
        if (QueueRequest(new CommandRequest(upload ? CommandRequest::Upload : CommandRequest::Download, id), true)) {
            *result = VARIANT_TRUE;
        } else {
            // The controls heard of the start: they hear of its end too.
            EndActiveTransfer(upload, id);
            if (ui) ui->NotifyAll(kind.endedNotice, kind.failedNoticeText);
        }
    } catch (...) {
        LogCaught(where);
    }
    return S_OK;
}

HRESULT CDTMCoreImpl::CancelAction(BSTR invokeId, VARIANT_BOOL* result)
{
    if (!result) return E_POINTER;
    *result = VARIANT_TRUE;
    const _bstr_t id(invokeId, true);
    // An empty id names no transfer, and an ended transfer is no longer active: neither stops
    // a later one.
    if (id.length() == 0) return S_OK;
    try {
        for (const bool upload : {true, false}) {
            if (ActiveTransfer(upload) != id) continue;
            if (ITransferService* service = TransferService(GetDeviceModel(), upload)) service->Abort(id);
            if (CUIManager* ui = GetUIManager()) ui->NotifyAll(KindOf(upload).endedNotice, L"Canceled");
            break;
        }
    } catch (...) {
        LogCaught();
    }
    return S_OK;
}

void CDTMCoreImpl::ExecuteTransfer(bool upload, const _bstr_t& invokeId)
{
    const TransferKind& kind = KindOf(upload);
    CPersistenceManager* persistence = GetPersistenceManager();
    bool locked = false;
    bool success = false;
    bool canceled = false;
    try {
        locked = persistence && persistence->LockDataSet();
        CHARTDeviceModel* model = GetDeviceModel();
        const bool checkedNow = m_identityCheckState != IdentityConfirmed;
        // The transfer reads or writes the whole data set: no consistency read before it.
        if (locked && model && EnsureDeviceIdentity()) {
            // The transfer checks the device itself first: a check just made answers it.
            CKeptConfirmation kept(model->GetIdentificationService(), checkedNow);
            if (upload && model->GetUploadService())
                success = model->GetUploadService()->PerformUploadFromDevice(canceled);
            else if (!upload && model->GetDownloadService()) {
                success = model->GetDownloadService()->PerformDownloadToDevice(canceled);
                // Part of the set may have reached the device: the next online work reads it
                // again rather than trust the image.
                if (!success)
                    if (IOnlineConsistencyService* consistency = model->GetOnlineConsistencyService())
                        consistency->SetInconsistent();
            }
        }
        if (success) TakeTransferredDataOnline(upload);
    } catch (...) {
        LogCaught();
        success = false;
    }
    EndActiveTransfer(upload, invokeId);
    CUIManager* ui = GetUIManager();
    if (canceled) {
        SignalProgress(*kind.canceledProgressKey ? GetLanguageText(kind.canceledProgressKey) : _bstr_t(L""), 100, false);
        if (ui) ui->NotifyAll(kind.endedNotice, L"Canceled");
    } else {
        if (!locked) SignalError(GetLanguageText(kind.lockFailedKey));
        if (!success) SignalError(GetLanguageText(kind.serviceFailedKey));
        if (ui) ui->NotifyAll(kind.endedNotice, success ? L"Success" : kind.failedNoticeText);
        SignalProgress(GetLanguageText(kind.progressKey), 100, false);
        if (upload)
            SignalUploadFinished(invokeId, success);
        else
            SignalDownloadFinished(invokeId, success);
    }
    if (locked) persistence->UnlockDataSet();
}

// ---- Documentation --------------------------------------------------------------------------

namespace {

// A print request tells the waiting frame thread when it is gone, whether the worker ran it or
// the queue dropped it.
struct PrintRequest : CommandRequest {
    explicit PrintRequest(Threading::CEvent& done) : CommandRequest(CommandRequest::Print, L""), done(done) {}
    ~PrintRequest() override { done.Set(); }
    Threading::CEvent& done;
};

}  // namespace

HRESULT CDTMCoreImpl::_GetDocumentation(BSTR functionCall, BSTR* documentation)
{
    if (!documentation) return E_POINTER;
    *documentation = nullptr;
    std::wstring result;
    // A frame that asks again while its first request waits (the wait serves its messages) is
    // refused: the two would share the one document.
    if (m_printWaiting.exchange(true)) {
        GetLogger()->Log(LOG_LEVEL_ERROR, LogContext(), FixedLocation(L"CDTMCoreImpl::_GetDocumentation").Format(),
                         L"A documentation request is already waiting", L"");
    } else {
        try {
            result = WaitForDocumentation(_bstr_t(functionCall, true));
        } catch (...) {
            LogCaught(FixedLocation(L"CDTMCoreImpl::_GetDocumentation"));
            result.clear();
        }
        m_printWaiting = false;
    }
    *documentation = _bstr_t(result.c_str()).copy();
    return S_OK;
}

std::wstring CDTMCoreImpl::WaitForDocumentation(const _bstr_t& functionCall)
{
    CHARTDeviceModel* model = UseDeviceModel();
    if (model && model->GetOperations() && model->GetOperations()->IsMethodRunning()) {
        SignalError(GetLanguageText(L"NO_PRINTING_METHOD_RUNNING"));
        return L"";
    }
    VerifyCondition(DTMCondition::Documentation);
    const LONG functionId = GetFunctionIdOfFunctionCall(functionCall.str());
    if (CFunctionManagerImpl* functions = GetFunctionManager()) functions->CheckFunctionAvailable(functionId, true);
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        m_printCall = functionCall;
        m_documentation.clear();  // never the document of an earlier request
    }
    m_printDone.Reset();
    StartWorker();
    if (!QueueRequest(new PrintRequest(m_printDone), true)) return L"";
    if (!WaitForObjectWithMessageLoop(m_printDone.GetHandle(), m_settings.DocumentationTimeout))
        throw CBaseException(FixedLocation(L"CDTMCoreImpl::_GetDocumentation"), ErrorCode::NotSpecified,
                             L"The documentation was not built in time");
    std::lock_guard<std::mutex> lock(m_printLock);
    return m_documentation;
}

void CDTMCoreImpl::HandlePrintRequest()
{
    try {
        CHARTDeviceModel* model = GetDeviceModel();
        IDocumentationService* documentation = model ? model->GetDocumentationService() : nullptr;
        if (!documentation) return;
        _bstr_t functionCall;
        {
            std::lock_guard<std::mutex> lock(m_printLock);
            functionCall = m_printCall;
        }
        bool online = false;
        if (GetFunctionIdOfFunctionCall(functionCall.str()) == 3) online = PrepareOnlineAccess();
        const std::wstring document = documentation->GetFunctionCallDocumentation(functionCall.str(), online);
        std::lock_guard<std::mutex> lock(m_printLock);
        m_documentation = document;
    } catch (...) {
        LogCaught(FixedLocation(L"CDTMCoreImpl::HandlePrintRequest"));
    }
}

// ---- Device identity -------------------------------------------------------------------------

bool CDTMCoreImpl::EnsureDeviceIdentity()
{
    const LONG state = m_identityCheckState;
    if (state != IdentityConfirmed && state != IdentityCheckFailed) CheckDeviceIdentity();
    return m_identityCheckState == IdentityConfirmed;
}

bool CDTMCoreImpl::PrepareOnlineAccess()
{
    EnsureDeviceIdentity();
    ControlUIService* ui = GetControlUIService();
    if (ui) ui->SetDescriptionOption(kConsistencyValueAge);
    CHARTDeviceModel* model = GetDeviceModel();
    IOnlineConsistencyService* consistency = model ? model->GetOnlineConsistencyService() : nullptr;
    try {
        if (consistency && m_identityCheckState == IdentityConfirmed && !consistency->IsConsistent() &&
            !consistency->CreateConsistentOnlineDataSet())
            m_identityCheckState = NotChecked;
    } catch (...) {
        LogCaught();
        m_identityCheckState = NotChecked;
    }
    if (ui) ui->SetDescriptionOption(kDefaultValueAge);
    SetOnlineRequest(false);
    return m_identityCheckState == IdentityConfirmed;
}

bool CDTMCoreImpl::CheckDeviceIdentity()
{
    const _bstr_t onlineControl(ControlProgId::kOnline);
    CUIManager* ui = GetUIManager();
    if (ui) ui->Notify(onlineControl, NotificationId::IdentityCheckStarted, L"");
    CHARTDeviceModel* model = GetDeviceModel();
    IIdentificationService* identification = model ? model->GetIdentificationService() : nullptr;
    if (identification && identification->IsExpectedDeviceTypeConnected()) {
        m_identityCheckState = IdentityConfirmed;
        if (ui) ui->Notify(onlineControl, NotificationId::IdentityCheckResult, L"1");
        return true;
    }
    if (ui) ui->Notify(onlineControl, NotificationId::IdentityCheckResult, L"2");
    m_identityCheckState = IdentityCheckFailed;
    const _bstr_t message = identification ? _bstr_t(identification->GetErrorText().c_str())
                                           : GetLanguageText(L"CANNOT_CONNECT_TO_DEVICE");
    CUserDialog(this).ShowDialog(MessageType::Stop, GetLanguageText(L"DTMCOREIMPL_DEVICE_IDENTITY_DLG_TITLE"), message);
    CloseConnection();
    return false;
}

// A transfer moves the commands of its listed parameters: what those commands carried (read from
// the device, or sent to it) is all the device confirmed, so only that joins the online image. The
// rest of the offline set (edits of parameters no transfer carries) never came from the device or
// reached it, and the image keeps what it held for them.
void CDTMCoreImpl::TakeTransferredDataOnline(bool upload)
{
    TakeOfflineValuesOnline(*GetDeviceModel()->GetParameters(), TransferredParameterIds(upload));
    // An upload has read the data set anew; a download leaves the image as consistent as it was.
    if (upload)
        if (IOnlineConsistencyService* consistency = GetDeviceModel()->GetOnlineConsistencyService())
            consistency->SetConsistent();
}

std::vector<std::int32_t> CDTMCoreImpl::TransferredParameterIds(bool upload)
{
    CHARTDeviceModel* model = GetDeviceModel();
    auto* commands = dynamic_cast<ICommandBasedCommunication*>(model->GetCommunicationService());
    ITransferService* service = TransferService(model, upload);
    if (!commands || !service) return {};
    std::vector<std::int32_t> transferred;
    for (const std::int32_t listed : model->GetParameters()->GetVirtualMemory(kOfflineStore)->GetParameterIds())
        if (service->ContainsParameter(listed)) transferred.push_back(listed);
    return CarriedParameters(*commands, transferred, !upload);
}

// ---- Device methods --------------------------------------------------------------------------

HRESULT CDTMCoreImpl::StartMethod(BSTR controlId, BSTR methodName, VARIANT_BOOL* started)
{
    if (!started) return E_POINTER;
    *started = VARIANT_FALSE;
    try {
        const _bstr_t control(controlId, true);
        // TRUE only for a method that will run: a control told of a start that was never queued
        // would wait for pages that never come. The method's pages go to the control registered
        // under the identifier: none, no run.
        CUIManager* ui = GetUIManager();
        if (!ui || !ui->IsControlKeyRegistered(control)) return S_OK;
        if (QueueRequest(std::make_unique<CommandRequest>(CommandRequest::RunMethod, L"", _bstr_t(methodName, true),
                                                          control),
                         false))
            *started = VARIANT_TRUE;
    } catch (...) {
        LogCaught();
    }
    return S_OK;
}

void CDTMCoreImpl::ExecuteMethod(const _bstr_t& methodName, const _bstr_t& controlId)
{
    CHARTDeviceModel* model = GetDeviceModel();
    IOperations* operations = model ? model->GetOperations() : nullptr;
    if (!operations) return;
    try {
        operations->RunMethodByName(methodName.str(), controlId.str());
    } catch (...) {
        LogCaught();
    }
}

HRESULT CDTMCoreImpl::CancelMethod(BSTR, VARIANT_BOOL* done)
{
    if (!done) return E_POINTER;
    *done = VARIANT_FALSE;
    CHARTDeviceModel* model = GetDeviceModel();
    IOperations* operations = model ? model->GetOperations() : nullptr;
    if (!operations) return E_FAIL;
    if (operations->IsMethodRunning()) operations->Cancel();
    *done = VARIANT_TRUE;
    return S_OK;
}

HRESULT CDTMCoreImpl::SendMethodResponse(BSTR response, VARIANT_BOOL* done)
{
    if (!done) return E_POINTER;
    *done = VARIANT_FALSE;
    CHARTDeviceModel* model = GetDeviceModel();
    IOperations* operations = model ? model->GetOperations() : nullptr;
    if (!operations) return E_FAIL;
    try {
        operations->Response(_bstr_t(response, true).str());
    } catch (...) {
        // An answer that is no document leaves the page waiting for a good one.
        LogCaught();
        return E_FAIL;
    }
    *done = VARIANT_TRUE;
    return S_OK;
}

void CDTMCoreImpl::CloseConnection()
{
    try {
        if (m_hartAccess.IsConnected()) m_hartAccess.Disconnect();
    } catch (...) {
        LogCaught();
        m_hartAccess.Abort();  // never raises
    }
}

void CDTMCoreImpl::ConnectDevice()
{
    constexpr DWORD kOwnershipTimeout = 10000;
    constexpr BYTE kReadUniqueIdentifier = 0;
    const LocationLine location;
    try {
        if (!m_hartAccess.ObtainOwnership(kOwnershipTimeout)) {
            GetLogger()->Log(LOG_LEVEL_ERROR, LogContext(), location.At().Format(), L"The channel stays busy", L"");
            return;
        }
        struct Ownership {
            CHartAccessSynchron& access;
            ~Ownership() { access.ReleaseOwnership(); }
        } held{m_hartAccess};
        if (!m_hartAccess.IsConnected()) m_hartAccess.Reconnect();
        CDataExchangeStatus status;
        const _bstr_t identity = m_hartAccess.DataExchange(kReadUniqueIdentifier, status, L"");
        GetLogger()->Log(LOG_LEVEL_INFO, LogContext(), location.At().Format(), L"Device identity read", identity);
    } catch (...) {
        LogCaught(location);
    }
}

void CDTMCoreImpl::PrepareHartAccess()
{
    m_hartAccess.SetCommunicationProvider(&m_communicationProvider);
    // A DTM without device type has no address yet: it would take 0, as a new DTM does.
    const BYTE address = m_slaveAddress.GetSlaveAddressText().length() ? m_slaveAddress.GetSlaveAddress() : 0;
    m_hartAccess.SetConnectParameters(m_tag.WriteToXML(), address, L"");
    m_hartAccess.SetTimeouts(static_cast<LONG>(m_settings.ConnectTimeout), static_cast<LONG>(m_settings.DisconnectTimeout),
                             static_cast<LONG>(m_settings.DataExchangeTimeout));
}

void CDTMCoreImpl::ResetReadOptimizer()
{
    CHARTDeviceModel* model = GetDeviceModel();
    ICommunication* communication = model ? model->GetCommunicationService() : nullptr;
    if (ICommunicationOptimizer* optimizer = communication ? communication->GetOptimizer() : nullptr)
        optimizer->Reset();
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
        LogCaught();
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
        if (m_deviceModel) m_deviceModel->ResumeMethods();
        if (CHARTDeviceModel* model = GetDeviceModel())
            if (IOnlineConsistencyService* consistency = model->GetOnlineConsistencyService())
                consistency->SetInconsistent();
        m_communicationProvider.Initialize(this, nullptr);
        if (m_settings.DispatchMessageOnWaitForResponse)
            m_communicationProvider.GetResponseBuffer().SetDispatchMessages(true);
        PrepareHartAccess();
        ResetReadOptimizer();
        result = true;
        StartWorker();
        m_cachePending = true;
        QueueRequest(new CommandRequest(CommandRequest::CacheCommunication, L""), true);
        if (m_settings.ConnectOnSetCommunication)
            QueueRequest(new CommandRequest(CommandRequest::ConnectDevice, L""), false);
    } catch (...) {
        LogCaught();
    }
    return result;
}

bool CDTMCoreImpl::Callback_PrepareToReleaseCommunication(bool& signalLater)
{
    if (IsUncancellableMethodRunning()) {
        // The channel stays: the method would be left half done in the device.
        SignalError(GetLanguageText(L"METHOD_CANNOT_CANCEL"));
        signalLater = false;
        return false;
    }
    WaitForShutdownWork();
    ForgetEndedShutdownThreads();
    m_shutdownIdle.Reset();
    const Threading::ThreadInfo thread =
        Threading::CThreadRunner<CDTMCoreImpl>::Run(this, &CDTMCoreImpl::ShutdownThreadProc);
    if (!thread.IsValid()) {
        m_shutdownIdle.Set();
        throw CBaseException(CurrentLocation(), L"Thread creation failed!", L"");
    }
    m_shutdownThreads.push_back(thread);
    signalLater = true;
    return true;
}

bool CDTMCoreImpl::IsUncancellableMethodRunning()
{
    // A method that registered abort methods has changed the device (a fixed loop current, a
    // trim under way) and needs the channel to undo it: the method layer answers that it may not
    // be cancelled.
    CHARTDeviceModel* model = GetBuiltDeviceModel();
    IOperations* operations = model ? model->GetOperations() : nullptr;
    return operations && operations->IsMethodRunning() && !operations->HasNoAbortMethods();
}

unsigned CDTMCoreImpl::ShutdownThreadProc()
{
    const bool apartment = SUCCEEDED(::CoInitialize(nullptr));
    try {
        std::unique_ptr<CProgressTicker> ticker(CreateProgressTicker());
        ticker->Initialize(this, nullptr, true);
        ticker->RunProgress(500, static_cast<std::int16_t>(10), GetLanguageText(L"DTMCOREIMPL_SHUTDOWN_THREAD"));
        // A control's write still queued is dropped as every other request, and told ended as any
        // write removed from the queue: its control, and the frame's account, wait for its end.
        RemoveEditRequests(CFlushPredicate());
        QueueRequest(new CommandRequest(CommandRequest::CloseConnection, L""), false);
        QueueRequest(new CommandRequest(CommandRequest::DropCommunication, L""), false);
        // A running method would hold the worker: it and every page until the next
        // communication end at once.
        if (CHARTDeviceModel* model = GetBuiltDeviceModel()) model->StopMethods();
        m_workerQueue.Stop(false);
        m_communicationProvider.Terminate();
        ticker->StopProgress(true);
        ticker->Terminate();
    } catch (...) {
        LogCaught();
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
    if (m_deviceModel) m_deviceModel->StopMethods();
    EndThreads(false);
    return true;
}
