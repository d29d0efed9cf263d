// The DTM class's documents for the frame and its controls: the DTM information, the device
// identification, the DTM parameters read and written, and the status document of the controls.
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>

#include "dtm/core/DTMBase.h"
#include "dtm/core/DTMStateMachine.h"
#include "dtm/interfaces/IDTMServiceObject.h"
#include "dtm/core/PersistenceManager.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/xml/DTMInformationDocumentImpl.h"
#include "dtm/xml/DTMParameterDocumentImpl.h"
#include "dtm/xml/DeviceType.h"
#include "dtm/xml/FdtEnumerations.h"
#include "dtm/xml/FdtVersionExtender.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/UserInfo.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLTagFilter.h"

namespace {

constexpr LONG kValidModified = 1;
constexpr wchar_t kParameterNamespace[] = L"x-schema:DTMParameterSchema.xml";

_bstr_t Text(BSTR text) { return _bstr_t(text, true); }

// Appends the number's decimal digits, and the separator: std::to_wstring formats through
// the C library's wide printf, many times the work for a key made at every FDT call.
void AppendNumber(std::wstring& key, bool negative, unsigned long long magnitude, wchar_t separator)
{
    wchar_t digits[24];
    wchar_t* at = std::end(digits);
    do {
        *--at = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *--at = L'-';
    key.append(at, std::end(digits));
    key += separator;
}

void AppendNumber(std::wstring& key, std::uint64_t number, wchar_t separator)
{
    AppendNumber(key, false, number, separator);
}

void AppendNumber(std::wstring& key, long number, wchar_t separator)
{
    const bool negative = number < 0;
    AppendNumber(key, negative, negative ? 0ULL - static_cast<unsigned long long>(number) : number, separator);
}

// The frame's protocol identifier names a file of its schema folder only as a bare file name: a
// text with a folder separator, or "." or "..", never reaches the file system.
bool IsBareFileName(const _bstr_t& name)
{
    const std::wstring text = name.str();
    return !text.empty() && text != L"." && text != L".." && text.find_first_of(L"/\\") == std::wstring::npos &&
           text.find(L'\0') == std::wstring::npos;
}

_bstr_t UserLevelText(LONG level)
{
    static constexpr const wchar_t* kLevels[] = {L"observer", L"operator", L"maintenance", L"planningEngineer"};
    return level >= 0 && level < 4 ? kLevels[level] : kLevels[0];
}

// Documents as the frame got them, by what they were made from: the DTMs of a project hand the
// frame the same documents, which need checking (and reducing for an older frame) once. A
// reduction served from here is not logged again. Only documents checked against the schemas of
// one generation are kept: the schemas are read anew for each project, and what was checked
// against the last project's would never be asked for again. Bounded; thread-safe.
class FrameDocuments {
public:
    static constexpr std::size_t kMaxKept = 64;

    std::optional<_bstr_t> Find(std::uint64_t generation, const std::wstring& key)
    {
        CAutoLock lock(lock_);
        if (generation != generation_) return std::nullopt;
        const auto found = kept_.find(key);
        if (found == kept_.end()) return std::nullopt;
        return _bstr_t(found->second.c_str());
    }
    void Keep(std::uint64_t generation, std::wstring key, const _bstr_t& text)
    {
        CAutoLock lock(lock_);
        if (generation != generation_ || kept_.size() >= kMaxKept) {
            kept_.clear();
            generation_ = generation;
        }
        kept_.insert_or_assign(std::move(key), text.str());
    }

private:
    Threading::CCriticalSection lock_;
    std::uint64_t generation_ = 0;
    std::unordered_map<std::wstring, std::wstring> kept_;
};

FrameDocuments& CheckedDocuments()
{
    static FrameDocuments documents;
    return documents;
}

}  // namespace

void CDTMBase::ValidateForFrame(_bstr_t& text, DocumentFilter filter, const FdtCall& call)
{
    CFdtVersionExtenderBase* extender = Service().GetFdtVersionExtender();
    // What the text becomes depends on the schemas, the FDT version and the document's kind.
    const std::shared_ptr<XmlSchemaCache> schemas = GetXMLLoader()->GetSchemaCache();
    const std::uint64_t generation = GetXMLLoader()->GetSchemaGeneration();
    std::wstring key;
    key.reserve(64 + text.length());
    AppendNumber(key, generation, L'/');
    AppendNumber(key, schemas ? schemas->length() : -1L, L'/');
    AppendNumber(key, static_cast<long>(extender ? extender->GetFdtVersion() : -1), L'/');
    AppendNumber(key,
                 filter == &CXMLTagFilterBase::FilterParameterDocument     ? 0L
                 : filter == &CXMLTagFilterBase::FilterInformationDocument ? 1L
                                                                           : 2L,
                 L'|');
    key.append(text, text.length());
    if (std::optional<_bstr_t> checked = CheckedDocuments().Find(generation, key)) {
        text = *checked;
        return;
    }
    try {
        GetXMLLoader()->Validate(L"", text, true);
        CheckedDocuments().Keep(generation, key, text);
        return;
    } catch (const CBaseException&) {
        // The frame's schemas refuse it: an older frame gets the reduced form.
    }
    if (extender) (extender->GetTagFilter().*filter)(text);
    GetXMLLoader()->Validate(call.location, text, true);
    CheckedDocuments().Keep(generation, key, text);
}

_bstr_t CDTMBase::GetDTMInformationXML()
{
    _bstr_t information = Callback_GetDTMInformation();
    if (!information.length()) {
        CDTMInformationDocumentImpl document;
        document.SetDTMStatus(this);
        Callback_FillDTMInformation(document);
        information = document.GetXML();
    }
    Service().SetInformationXML(information);
    return information;
}

// ---- IDtmInformation, IDtmInformation2 --------------------------------------------------------

HRESULT CDTMBase::_GetInformation(BSTR* information)
{
    const FdtCall call{DTMCondition::Information};
    return TextCall(call, information, [&](_bstr_t& text) {
        text = GetDTMInformationXML();
        ValidateForFrame(text, &CXMLTagFilterBase::FilterInformationDocument, call);
        if (IsRuntimeLogged(LOG_LEVEL_LIBRARY_TRACE))
            RuntimeLog(LOG_LEVEL_LIBRARY_TRACE, LogContext(), call.location, L"Returned information XML", text);
    });
}

HRESULT CDTMBase::_GetDeviceIdentificationInformation(BSTR deviceTypeText, BSTR protocolId, BSTR* identification)
{
    const FdtCall call{DTMCondition::Information2};
    return TextCall(call, identification, [&](_bstr_t& text) {
        text = L"";
        CDeviceType deviceType(Text(deviceTypeText), this);
        const _bstr_t protocol = Text(protocolId);
        if (!IsBareFileName(protocol) || !deviceType.HasProtocol(protocol))
            return SignalErrorCode(ErrorCode::ProtocolNotSupported, call);
        if (!Callback_IsDeviceTypeSupported(deviceType)) return SignalErrorCode(ErrorCode::DeviceTypeNotSupported, call);
        text = Callback_GetDeviceIdentificationInformation(deviceType, protocol);
        if (!SchemaFileExists(protocol)) SignalErrorCode(ErrorCode::ProtocolSchemaMissing, call);
    });
}

// ---- IDtmParameter ----------------------------------------------------------------------------

HRESULT CDTMBase::_GetParameters(BSTR, BSTR* parameters)
{
    const FdtCall call{DTMCondition::Parameter};
    return TextCall(call, parameters, [&](_bstr_t& text) {
        CDTMParameterDocument* document = GetParameterDocument();
        if (!document)
            throw CBaseException(call.location, ErrorCode::ClassNotInitialized, L"CDTMParameterDocumentImpl");
        text = document->GetParameters();
        ValidateForFrame(text, &CXMLTagFilterBase::FilterParameterDocument, call);
        RuntimeLog(LOG_LEVEL_LIBRARY_TRACE, LogContext(), call.location, L"Returned parameter document", text);
    });
}

// Its own convention: every failure reaches the frame as two error messages, and the data-set
// lock it took is given back whatever happened.
HRESULT CDTMBase::_SetParameters(BSTR, BSTR parameters, VARIANT_BOOL* result)
{
    const FdtCall call{DTMCondition::Parameter};
    const _bstr_t text = Text(parameters);
    LogEntry(call, text);
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    CBaseException failure;
    CPersistenceManager* manager = nullptr;
    bool locked = false;
    try {
        VerifyCondition(call.condition);
        CUserInfo* userInfo = GetUserInfo();
        if (!userInfo || userInfo->GetUserLevel() == fdtUserLevelObserver)
            throw CBaseException(call.location, ErrorCode::PermissionNotGranted, L"");
        CDTMParameterDocumentImpl document;
        document.Initialize(nullptr, text);
        manager = &Persistence();
        locked = manager->LockDataSet();
        if (locked) {
            const XmlDocument validated = GetXMLLoader()->LoadFromString(text, true, GetNullNamespaceManager());
            GetXMLLoader()->CheckNamespace(validated, kParameterNamespace);
            const bool changed = Callback_SetParameterDocument(document);
            *result = VARIANT_TRUE;
            if (changed) {
                SetDataSetState(kValidModified);
                manager->Publish(true, false);
            }
        }
    } catch (const CBaseException& error) {
        failure = error;
    } catch (...) {
        failure = ConvertCurrentException(call.location);
    }
    if (failure.HasError()) {
        SignalError(failure.GetDescription());
        SignalErrorCode(ErrorCode::ParameterDocumentNotAccepted, call);
        RuntimeLog(LOG_LEVEL_ERROR, LogContext(), failure.GetLocation(), failure.GetDescription(), failure.GetText());
    }
    if (locked) manager->UnlockDataSet();
    return S_OK;
}

// ---- IDTMBaseServices -------------------------------------------------------------------------

HRESULT CDTMBase::_GetDTMInfo(BSTR* info)
{
    const FdtCall call{};
    LogEntry(call);
    if (!info) return E_POINTER;
    *info = nullptr;
    _bstr_t text;
    const HRESULT hr = ErrorInfoCall(call, [&] {
        CDeviceType* deviceType = GetDeviceType();
        CUserInfo* userInfo = GetUserInfo();
        const std::pair<const wchar_t*, _bstr_t> attributes[] = {
            {L"state", CDTMStateMachine::GetStateName(GetState())},
            {L"dataSetState", DataSetStateToString(GetDataSetState())},
            {L"tag", GetTag()},
            {L"deviceDescription", GetDeviceDescription()},
            {L"name", deviceType && deviceType->GetElement() ? deviceType->GetVerInfo_Name() : _bstr_t(L"")},
            {L"userLevel", UserLevelText(userInfo ? userInfo->GetUserLevel() : fdtUserLevelObserver)},
            {L"isPrivateDialogEnabled", IsPrivateDialogEnabled() ? L"1" : L"0"},
            {L"modifiedInDevice", GetIsModifiedInDevice() ? L"1" : L"0"},
        };
        XmlDocument document = GetXMLLoader()->LoadFromString(L"<DTMInfo/>", false, GetNullNamespaceManager());
        XmlNode root = document.documentElement();
        for (const auto& [name, value] : attributes) root.setAttribute(name, value);
        text = root.xml().c_str();
    });
    *info = SysAllocString(FAILED(hr) ? L"<DTMInfo/>" : static_cast<const wchar_t*>(text));
    return hr;
}
