/*
 * Implements a DTM's communication channel: COM entry points check their out pointers, then do
 * their work inside RunLogged, which turns an exception into a logged failure. FDT calls first
 * pass the owner's condition check and then go to the call handler (communication, scanning) or
 * the parameter handler (parameters, child devices). The tag and protection data live in the
 * owner's repository under keys that contain the channel ID, and are copied into the parameter
 * document when it is read. Init and SetChannelId therefore have to come before parameter access;
 * after Detach, operations that need the owner or the call handler fail.
 */
#include "dtm/services/Channel.h"

#include "dtm/core/DTMBase.h"
#include "dtm/core/PersistenceManager.h"
#include "dtm/core/Repository.h"
#include "dtm/runtime/environment/DirectoryHelper.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/ErrorCodes.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "dtm/services/DTMProxy.h"
#include "dtm/services/DtmDeviceList.h"
#include "dtm/services/IChannelCallHandler.h"
#include "dtm/services/IChannelParameterHandler.h"
#include "dtm/services/ServiceHandlers.h"
#include "dtm/xml/DTMParameterDocumentImpl.h"
#include "dtm/xml/FdtEnumerations.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"
#include "platform/xml/XmlNodeList.h"

namespace {

// The incoming-call conditions of the channel's FDT calls.
enum ChannelCondition : DWORD {
    // Shared by GetChannelPath, GetChannelParameters and SetChannelParameters, so a change to this
    // condition affects all three.
    kChannel = 27,
    kOnAddChild = 29,
    kOnRemoveChild = 30,
    kSubTopologyScan = 31,
    kValidateAddChild = 32,
    kValidateRemoveChild = 33,
    kAbort = 34,
    kConnect = 35,
    kDisconnect = 36,
    kTransaction = 37,
    kSupportedProtocols = 38,
    kSequenceBegin = 39,
    kSequenceStart = 40,
    kSequenceEnd = 41,
    kFunctionBlockData = 42,
    kSetChildrenAddresses = 48,
    // Two ScanRequest overloads exist: the one that takes an invoke ID checks this condition, the
    // one without checks kSubTopologyScan.
    kChannelScan = 49,
    kCancelAction = 50,
};

// The FDT 1.2.1 interfaces (sub-topology 2, scanning) are offered by every channel of the process.
constexpr bool kFdt121Interfaces = true;

// The tag and ID here are placeholders. SetChannelId overwrites the ID and stores the document's
// tag as the channel's first tag.
constexpr wchar_t kDefaultParameters[] =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:FDTBasicChannelParameterSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>\t<FDTChannelType>\t\t<fdt:VersionInformation name='' />\t"
    L"</FDTChannelType>\t<FDTBasicChannel fdt:tag='CHANNEL_TAG' fdt:id='CHANNEL_ID'/></FDT>";
// AddSupportedProtocol appends to the BusCategories element, so it has to be present even while
// the list is empty.
constexpr wchar_t kEmptyProtocols[] =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMProtocolsSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:BusCategories></fdt:BusCategories></FDT>";
constexpr wchar_t kFailSafeData[] =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:FDTFailSafeDataSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' />";

constexpr wchar_t kTag[] = L"tag";
constexpr wchar_t kProtection[] = L"protectedByChannelAssignment";
constexpr wchar_t kFrameApplicationTag[] = L"frameApplicationTag";

// The result of a framework operation refused early with one of the library's error codes.
constexpr HRESULT ErrorResult(WORD code) { return static_cast<HRESULT>(0x80040000u + code); }

XmlDocument Load(const _bstr_t& text, bool validate)
{
    return GetXMLLoader()->LoadFromString(text, validate, GetNullNamespaceManager());
}

_bstr_t Copy(BSTR text) { return _bstr_t(text, true); }

// The caller receives its own BSTR and has to free it, as COM demands for out parameters; the
// _bstr_t keeps its string.
void Hand(const _bstr_t& text, BSTR* out) { *out = text.copy(); }

}  // namespace

CChannel::CChannel()
{
    m_parameterDocument = CreateDefaultParameterDocument();
    m_protocols = Load(kEmptyProtocols, false);
}

CChannel::~CChannel() = default;

// The flags decide which interfaces QueryInterface offers, and COM expects that answer to stay the
// same for an object's lifetime, so this has to run before the first query. The cookie is passed
// unchanged with every call to the call handler.
void CChannel::Init(ULONG flags, CDTMBase* owner, IChannelCallHandler* callHandler,
                    IChannelParameterHandler* parameterHandler, DWORD cookie)
{
    m_flags = flags;
    m_owner = owner;
    m_callHandler = callHandler;
    m_parameterHandler = parameterHandler;
    m_cookie = cookie;
}

// Lets the channel outlive its owner while COM references remain. Owner() and CallHandler() then
// throw ClassNotInitialized, which RunLogged catches, whereas the ID, flags and protocol list stay
// readable.
void CChannel::Detach()
{
    m_owner = nullptr;
    m_callHandler = nullptr;
    m_parameterHandler = nullptr;
}

// ---- Interfaces -----------------------------------------------------------------------------------

HRESULT CChannel::QueryInterface(REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    ULONG flags = 0;
    GetFlags(&flags);
    const bool subTopology = (flags & kSubTopology) != 0;
    // Sub-topology implies communication. With kSubTopology alone all five interfaces tested below
    // are open; with kCommunication alone only IFdtCommunication and IFdtFunctionBlockData are;
    // with neither flag none of them is. Other interfaces skip the test and are left to ComObject.
    const bool communication = (flags & (kSubTopology | kCommunication)) != 0;
    bool allowed = true;
    if (riid == IFdtCommunication::iid || riid == IFdtFunctionBlockData::iid)
        allowed = communication;
    else if (riid == IFdtChannelScan::iid || riid == IFdtChannelSubTopology2::iid)
        allowed = kFdt121Interfaces && subTopology;
    else if (riid == IFdtChannelSubTopology::iid)
        allowed = subTopology;
    if (!allowed) return E_NOINTERFACE;
    return ComObject::QueryInterface(riid, object);
}

CDTMBase& CChannel::Owner() const
{
    if (!m_owner) throw CBaseException(CurrentLocation(), ErrorCode::ClassNotInitialized, L"");
    return *m_owner;
}

// The location comes from the caller so that the error names the refused operation and not this
// helper.
IChannelCallHandler& CChannel::CallHandler(LocationLine where) const
{
    if (!m_callHandler) throw CBaseException(where, ErrorCode::ClassNotInitialized, L"");
    return *m_callHandler;
}

CPersistenceManager& CChannel::Persistence() const
{
    CPersistenceManager* persistence = Owner().GetPersistenceManager();
    if (!persistence) throw CBaseException(CurrentLocation(), ErrorCode::ClassNotInitialized, L"");
    return *persistence;
}

// Gives no result, so a refusal can stop the calling operation only by an exception. For that
// reason it runs inside RunLogged and ahead of any work.
void CChannel::Verify(DWORD condition) const { Owner().VerifyCondition(condition); }

// The common path of calls answered through a VARIANT_BOOL. The result is set to false first, so a
// refused condition, an absent handler or an early throw reads as a refusal; the handler sets it
// to true through the pointer captured in call. Apart from a null result pointer the HRESULT is
// S_OK, so callers have to look at the result.
template <class Call>
HRESULT CChannel::Forward(VARIANT_BOOL* result, DWORD condition, const LocationLine& operation, Call call)
{
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    RunLogged(
        m_owner,
        [&] {
            Verify(condition);
            call(CallHandler(operation));
        },
        operation);
    return S_OK;
}

// ---- Channel properties -----------------------------------------------------------------------------

_bstr_t CChannel::MakePropertyKey(const wchar_t* name) const
{
    return _bstr_t(L"ChannelProperty::") + m_channelId + L"::" + name;
}

_bstr_t CChannel::ReadProperty(const wchar_t* name) const
{
    const _variant_t value = Persistence().GetRepository().GetItem(MakePropertyKey(name));
    return static_cast<_bstr_t>(value);
}

void CChannel::WriteProperty(const wchar_t* name, const _bstr_t& value)
{
    Persistence().GetRepository().SetItem(MakePropertyKey(name), _variant_t(value));
}

XmlDocument CChannel::CreateDefaultParameterDocument() { return Load(kDefaultParameters, false); }

// The repository is asked only for a protectable channel, since ReadProperties gives no protection
// value for the others.
bool CChannel::IsProtected() const { return IsProtectable() && CConversions::to_bool(ReadProperty(kProtection)); }

// Applies to tags that arrive inside a parameter document: "A/B" raises InvalidTagCharacter with
// the tag as its detail.
void CChannel::CheckTag(const _bstr_t& tag)
{
    if (CStringUtilities::Contains(tag, L"/"))
        throw CBaseException(FixedLocation(L"CChannel::ValidateChannelParameters"), ErrorCode::InvalidTagCharacter,
                             tag);
}

CChannel::Properties CChannel::ReadProperties(const XmlDocument& document) const
{
    Properties properties;
    properties.tag = CXMLUtilities::GetNodeValue(document, m_tagPath, false);
    // Protection and frame application tag stay unset for a channel that cannot be protected, and
    // StoreProperties then writes the tag alone.
    if (!IsProtectable()) return properties;
    const _bstr_t protection = CXMLUtilities::GetNodeValue(document, m_protectionPath, false);
    // An empty protection value counts as "0" and is stored, so a document without it clears the
    // protection. An empty frame application tag is left unset instead, and the stored one
    // survives.
    properties.protection = protection.length() && CConversions::to_bool(protection) ? L"1" : L"0";
    const _bstr_t frameApplicationTag = CXMLUtilities::GetNodeValue(document, m_frameApplicationTagPath, false);
    if (frameApplicationTag.length()) properties.frameApplicationTag = frameApplicationTag;
    return properties;
}

void CChannel::StoreProperties(const Properties& properties)
{
    WriteProperty(kTag, properties.tag);
    if (properties.protection) WriteProperty(kProtection, *properties.protection);
    if (properties.frameApplicationTag) WriteProperty(kFrameApplicationTag, *properties.frameApplicationTag);
}

void CChannel::WritePropertiesToDocument(XmlDocument& document, bool tagOnly) const
{
    // Outside the try blocks on purpose: a tag that cannot be read ends the whole operation, while
    // the two optional properties may be absent. Those have a block each, so that a missing
    // protection value does not keep the frame application tag from being written.
    CXMLUtilities::SetNodeValue(document, m_tagPath, ReadProperty(kTag));
    if (tagOnly || !IsProtectable()) return;
    // A property never stored leaves its attribute as the document has it.
    try {
        CXMLUtilities::SetNodeValue(document, m_protectionPath, ReadProperty(kProtection));
    } catch (const std::runtime_error&) {
    }
    try {
        CXMLUtilities::SetNodeValue(document, m_frameApplicationTagPath, ReadProperty(kFrameApplicationTag));
    } catch (const std::runtime_error&) {
    }
}

// The repository is the source for these values. SetChannelTag and SetChannelParameters write only
// there, so the document can be behind until this runs.
void CChannel::RefreshParameterDocument()
{
    CXMLUtilities::SetNodeValue(m_parameterDocument, m_idPath, m_channelId);
    WritePropertiesToDocument(m_parameterDocument, false);
}

// Gives back the parsed document so that callers need not parse again. With validate false the
// schema is not applied, but unreadable XML and a forbidden tag are still refused.
XmlDocument CChannel::ValidateChannelParameters(const _bstr_t& text, bool validate) const
{
    XmlDocument document = Load(text, validate);
    if (!document)
        throw CBaseException(FixedLocation(L"CChannel::ValidateChannelParameters"), ErrorCode::InvalidXml, text);
    CheckTag(CXMLUtilities::GetNodeValue(document, m_tagPath, false));
    return document;
}

// ---- Supported protocols ------------------------------------------------------------------------------

_bstr_t CChannel::SupportedProtocolsText() const
{
    if (!m_protocols.selectSingleNode(L"//fdt:BusCategory")) return L"";
    return m_protocols.xml().c_str();
}

bool CChannel::IsProtocolSupported(const _bstr_t& protocolId) const
{
    const _bstr_t text = SupportedProtocolsText();
    if (!text.length()) return false;
    // Loaded with validation, unlike in the constructor: a protocol list its schema refuses makes
    // this throw, and the calling operation fails instead of getting "not supported".
    const XmlDocument document = Load(text, true);
    for (const XmlNode& category : document.selectNodes(L"//@busCategory")) {
        if (CStringUtilities::Compare(category.text().c_str(), protocolId, true)) return true;
    }
    return false;
}

// ---- IChannelConfiguration ----------------------------------------------------------------------------

HRESULT CChannel::SetParameterXML(BSTR parameters)
{
    // Without an ID the repository keys cannot be formed, so nothing is read or stored yet.
    if (!m_channelId.length()) return ErrorResult(ErrorCode::ClassNotInitialized);
    bool isProtected = false;
    RunLogged(
        m_owner, [&] { isProtected = IsProtected(); }, LocationLine());
    if (isProtected) return ErrorResult(ErrorCode::ChannelProtected);
    // Everything is read and converted before anything is replaced: a failure changes nothing.
    const bool replaced = RunLogged(
        m_owner,
        [&] {
            XmlDocument document = ValidateChannelParameters(Copy(parameters), false);
            const Properties properties = ReadProperties(document);
            StoreProperties(properties);
            m_parameterDocument = std::move(document);
        },
        LocationLine());
    return replaced ? S_OK : ErrorResult(ErrorCode::InvalidXml);
}

// A failure while refreshing still returns S_OK but leaves the out pointer null, so callers have
// to test the pointer as well as the HRESULT.
HRESULT CChannel::GetParameterXML(BSTR* parameters)
{
    if (!parameters) return E_POINTER;
    *parameters = nullptr;
    if (!m_channelId.length()) return ErrorResult(ErrorCode::ClassNotInitialized);
    RunLogged(
        m_owner,
        [&] {
            RefreshParameterDocument();
            Hand(m_parameterDocument.xml().c_str(), parameters);
        },
        LocationLine());
    return S_OK;
}

HRESULT CChannel::IsChannelProtected(VARIANT_BOOL* isProtected)
{
    if (!isProtected) return E_POINTER;
    *isProtected = VARIANT_FALSE;
    RunLogged(
        m_owner, [&] { *isProtected = IsProtected() ? VARIANT_TRUE : VARIANT_FALSE; }, LocationLine());
    return S_OK;
}

HRESULT CChannel::GetFlags(ULONG* flags)
{
    if (!flags) return E_POINTER;
    *flags = m_flags;
    return S_OK;
}

HRESULT CChannel::GetChannelId(BSTR* channelId)
{
    if (!channelId) return E_POINTER;
    *channelId = nullptr;
    if (!RunLogged(
            m_owner, [&] { Hand(m_channelId, channelId); }, FixedLocation(L"CChannel::GetChannelId")))
        Hand(L"", channelId);
    return S_OK;
}

HRESULT CChannel::SetChannelId(BSTR channelId)
{
    const _bstr_t id = Copy(channelId);
    // The ID can be set once. Repeating the same ID is accepted silently; a different one is
    // ignored with a warning, because the stored properties are filed under the first.
    if (id == m_channelId) return S_OK;
    if (m_channelId.length()) {
        RuntimeLog(LOG_LEVEL_WARNING, LogContextOf(m_owner), FixedLocation(L"CChannel::SetChannelId"),
                   L"Channel ID ignored. Already set!", id);
        return S_OK;
    }
    RunLogged(
        m_owner,
        [&] {
            CXMLUtilities::SetNodeValue(m_parameterDocument, m_idPath, id);
            // The ID must be in place before StoreProperties, which builds its keys from it. It is
            // read back from the document so that the member and the document hold the same text.
            m_channelId = CXMLUtilities::GetNodeValue(m_parameterDocument, m_idPath, false);
            StoreProperties(ReadProperties(m_parameterDocument));
        },
        FixedLocation(L"CChannel::SetChannelId"));
    return S_OK;
}

HRESULT CChannel::GetChannelTag(BSTR* tag)
{
    if (!tag) return E_POINTER;
    *tag = nullptr;
    if (!RunLogged(
            m_owner, [&] { Hand(ReadProperty(kTag), tag); }, LocationLine()))
        Hand(L"", tag);
    return S_OK;
}

HRESULT CChannel::SetChannelTag(BSTR tag)
{
    // The frame names its own channel: stored as given, unlike a whole parameter document.
    const _bstr_t text = Copy(tag);
    RunLogged(
        m_owner, [&] { WriteProperty(kTag, text); }, LocationLine());
    return S_OK;
}

HRESULT CChannel::GetSupportedProtocolsXML(BSTR* protocols)
{
    if (!protocols) return E_POINTER;
    *protocols = nullptr;
    const _bstr_t text = SupportedProtocolsText();
    if (!text.length()) return ErrorResult(ErrorCode::ClassNotInitialized);
    // A document its schema refuses is still handed out; the refusal is logged.
    RunLogged(
        m_owner,
        [&] {
            GetXMLLoader()->Validate(FixedLocation(L"CChannel::GetSupportedProtocolsXML").Function().c_str(), text,
                                     true);
        },
        FixedLocation(L"CChannel::GetSupportedProtocolsXML"));
    Hand(text, protocols);
    return S_OK;
}

HRESULT CChannel::AddSupportedProtocol(BSTR protocolId, BSTR protocolName)
{
    RunLogged(
        m_owner,
        [&] {
            XmlNode category = m_protocols.createElement(L"fdt:BusCategory");
            category.setAttribute(L"busCategory", _variant_t(Copy(protocolId)));
            category.setAttribute(L"busCategoryName", _variant_t(Copy(protocolName)));
            XmlNode entry = m_protocols.createElement(L"fdt:CommunicationTypeEntry");
            entry.setAttribute(L"communicationType", _variant_t(BusCategoryUsageToString(0)));
            category.appendChild(entry);
            // The category joins the list only when it is complete, so a failure in the steps
            // above leaves the protocol list as it was. No check for duplicates is made: adding an
            // ID twice gives two categories.
            m_protocols.selectSingleNode(L"//fdt:BusCategories").appendChild(category);
        },
        LocationLine());
    return S_OK;
}

// ---- IFdtChannel ---------------------------------------------------------------------------------------

HRESULT CChannel::GetChannelPath(BSTR* path)
{
    if (!path) return E_POINTER;
    // Starts as an empty string, which is what the frame receives, with S_OK, when the condition
    // is refused or the owner is gone.
    _bstr_t answer = L"";
    RunLogged(
        m_owner,
        [&] {
            Verify(kChannel);
            answer = CombineUrlPath(Owner().GetSystemTag(), m_channelId);
        },
        FixedLocation(L"CChannel::GetChannelPath"));
    Hand(answer, path);
    return S_OK;
}

// Works on a fresh default document, so the channel's own parameters stay untouched. It carries
// the stored tag and the ID but no protection data; the warning points to the likely cause, a
// protocol never added.
_bstr_t CChannel::DefaultParametersForUnsupportedProtocol(const _bstr_t& protocolId) const
{
    XmlDocument document = CreateDefaultParameterDocument();
    WritePropertiesToDocument(document, true);
    CXMLUtilities::SetNodeValue(document, m_idPath, m_channelId);
    RuntimeLog(LOG_LEVEL_WARNING, LogContextOf(m_owner), FixedLocation(L"CChannel::GetChannelParameters"),
               L"Protocol is not supported. Did you forget to call AddSupportedProtocol()?", protocolId);
    return document.xml().c_str();
}

HRESULT CChannel::GetChannelParameters(BSTR, BSTR protocolId, BSTR* parameters)
{
    if (!parameters) return E_POINTER;
    _bstr_t answer = L"";
    RunLogged(
        m_owner,
        [&] {
            Verify(kChannel);
            const _bstr_t protocol = Copy(protocolId);
            // The parameter handler has the first word. "UNSUPPORTED" from it becomes an empty
            // answer, and any other text is handed out as it is. Only an empty answer leads on to
            // the protocol check, which ends in either the default document or the channel's own.
            if (m_parameterHandler) answer = m_parameterHandler->GetChannelParameters(m_channelId, protocol);
            if (CStringUtilities::Compare(answer, L"UNSUPPORTED", true)) {
                answer = L"";
                return;
            }
            if (answer.length()) return;
            if (!IsProtocolSupported(protocol)) {
                answer = DefaultParametersForUnsupportedProtocol(protocol);
                return;
            }
            BSTR own = nullptr;
            GetParameterXML(&own);
            // Attaches the BSTR instead of copying it, so the _bstr_t frees it. GetParameterXML
            // can leave it null, for example without a channel ID, which the next line turns into
            // an empty string.
            answer = _bstr_t(own, false);
            if (!answer) answer = L"";
        },
        FixedLocation(L"CChannel::GetChannelParameters"));
    Hand(answer, parameters);
    return S_OK;
}

HRESULT CChannel::SetChannelParameters(BSTR, BSTR protocolId, BSTR parameters, VARIANT_BOOL* result)
{
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    // Kept outside the lambda so that the unlock below also happens when a later step throws, and
    // does not happen when the lock was never obtained.
    bool locked = false;
    RunLogged(
        m_owner,
        [&] {
            Verify(kChannel);
            CPersistenceManager& persistence = Persistence();
            locked = persistence.LockDataSet();
            if (!locked) throw CBaseException(CurrentLocation(), ErrorCode::DataSetCannotBeLocked, L"");
            const _bstr_t text = Copy(parameters);
            const _bstr_t protocol = Copy(protocolId);
            const XmlDocument document = ValidateChannelParameters(text, true);
            // The document has to be for this channel; one with another ID is refused before any
            // handler sees it.
            if (CXMLUtilities::GetNodeValue(document, m_idPath, false) != m_channelId)
                throw CBaseException(FixedLocation(L"CChannel::ValidateChannelParameters"), ErrorCode::InvalidXml,
                                     text);
            // The protocol is checked before the owner takes the parameters.
            if (!IsProtocolSupported(protocol))
                throw CBaseException(CurrentLocation(), ErrorCode::ProtocolNotSupported, protocol);
            if (m_parameterHandler && !m_parameterHandler->SetChannelParameters(m_channelId, protocol, text))
                throw CBaseException(CurrentLocation(), ErrorCode::ChannelParametersNotAccepted, m_channelId);
            // Stored only after the parameter handler has accepted, so a refusal leaves the
            // repository unchanged. The result turns true last, once publishing has gone through
            // as well.
            StoreProperties(ReadProperties(document));
            Owner().LockPublishUnlockSequence();
            *result = VARIANT_TRUE;
        },
        LocationLine());
    if (locked && m_owner) Persistence().UnlockDataSet();
    // The exception is built only for its description and is not thrown: the frame is told of the
    // refusal through the owner, while the cause itself was logged by RunLogged.
    if (*result != VARIANT_TRUE && m_owner)
        m_owner->SignalError(CBaseException(L"", ErrorCode::ChannelParametersNotAccepted, L"").GetDescription());
    return S_OK;
}

// ---- IFdtChannelSubTopology ----------------------------------------------------------------------------

HRESULT CChannel::ScanRequest(BSTR request, VARIANT_BOOL* result)
{
    return Forward(result, kSubTopologyScan, FixedLocation(L"CChannel::ScanRequest"),
                   [&](IChannelCallHandler& handler) { handler.SubTopologyScanRequest(request, result, m_cookie); });
}

HRESULT CChannel::ValidateAddChild(BSTR childSystemTag, VARIANT_BOOL* result)
{
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    RunLogged(
        m_owner,
        [&] {
            Verify(kValidateAddChild);
            CDTMProxy child(&Owner(), Copy(childSystemTag));
            CDTMParameterDocumentImpl document;
            child.GetBusInformation(document);
            const XmlDocument dom = document.GetDOMDocument();
            if (!dom) throw CBaseException(CurrentLocation(), ErrorCode::ProtocolNotSupported, L"");
            bool matched = false;
            for (const XmlNode& category : dom.selectNodes(L"//fdt:DtmDeviceType/fdt:BusCategories/fdt:BusCategory")) {
                const _bstr_t usage = CXMLUtilities::GetAttributeValue(category, L"./fdt:CommunicationTypeEntry",
                                                                       L"communicationType", false);
                // Only buses the child requires count, and an entry without a communicationType is
                // taken as required. If a child lists bus A as "supported" and bus B as
                // "required", only B is compared with the channel's protocols, and the first match
                // ends the search.
                if (usage.length() && usage != _bstr_t(L"required")) continue;
                matched = IsProtocolSupported(CXMLUtilities::GetAttributeValue(category, L".", L"busCategory", false));
                if (matched) break;
            }
            if (!matched) throw CBaseException(CurrentLocation(), ErrorCode::ProtocolNotSupported, L"");
            // A matching protocol is not enough: the parameter handler has to agree too, and
            // without one the answer stays false.
            if (m_parameterHandler && m_parameterHandler->ValidateChild(m_channelId, child, true))
                *result = VARIANT_TRUE;
        },
        LocationLine());
    return S_OK;
}

// The result pointer chooses the mode. With one, the parameter handler is asked whether the child
// may be removed; without one, it is told of a change that added describes. No handler means no
// objection is raised and no permission given: the result stays false.
void CChannel::ChildCall(DWORD condition, BSTR childSystemTag, const LocationLine& operation, bool added,
                         VARIANT_BOOL* result)
{
    RunLogged(
        m_owner,
        [&] {
            Verify(condition);
            CDTMProxy child(&Owner(), Copy(childSystemTag));
            if (!m_parameterHandler) return;
            if (result) {
                if (m_parameterHandler->ValidateChild(m_channelId, child, false)) *result = VARIANT_TRUE;
            } else {
                m_parameterHandler->OnChildChanged(m_channelId, child, added);
            }
        },
        operation);
}

HRESULT CChannel::ValidateRemoveChild(BSTR childSystemTag, VARIANT_BOOL* result)
{
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    ChildCall(kValidateRemoveChild, childSystemTag, FixedLocation(L"CChannel::ValidateRemoveChild"), false, result);
    return S_OK;
}

HRESULT CChannel::OnAddChild(BSTR childSystemTag)
{
    ChildCall(kOnAddChild, childSystemTag, FixedLocation(L"CChannel::OnAddChild"), true, nullptr);
    return S_OK;
}

HRESULT CChannel::OnRemoveChild(BSTR childSystemTag)
{
    ChildCall(kOnRemoveChild, childSystemTag, FixedLocation(L"CChannel::OnRemoveChild"), false, nullptr);
    return S_OK;
}

// ---- IFdtChannelSubTopology2 ---------------------------------------------------------------------------

HRESULT CChannel::SetChildrenAddresses(BSTR deviceList, BSTR* addressedDeviceList)
{
    if (!addressedDeviceList) return E_POINTER;
    *addressedDeviceList = nullptr;
    const _bstr_t input = Copy(deviceList);
    _bstr_t answer = L"";
    RunLogged(
        m_owner,
        [&] {
            Verify(kSetChildrenAddresses);
            if (!m_parameterHandler)
                throw CBaseException(FixedLocation(L"CChannel::SetChildrenAdresses"), ErrorCode::ClassNotInitialized,
                                     L"");
            CDtmDeviceList devices;
            devices.SetXML(input);
            m_parameterHandler->SetChildrenAddresses(m_channelId, devices);
            const _bstr_t written = devices.GetXML();
            GetXMLLoader()->Validate(FixedLocation(L"CChannel::SetChildrenAdresses").Function().c_str(), written, true);
            // Assigned only after the written list has passed validation, so the frame gets either
            // a valid list or an empty string, never a half-checked one.
            answer = written;
        },
        FixedLocation(L"CChannel::SetChildrenAdresses"));
    Hand(answer, addressedDeviceList);
    return S_OK;
}

// ---- IFdtCommunication ---------------------------------------------------------------------------------

HRESULT CChannel::Abort(BSTR abortRequest)
{
    RunLogged(
        m_owner,
        [&] {
            Verify(kAbort);
            CallHandler(FixedLocation(L"CChannel::Abort")).Abort(abortRequest, m_cookie);
        },
        FixedLocation(L"CChannel::Abort"));
    return S_OK;
}

HRESULT CChannel::ConnectRequest(IFdtCommunicationEvents* events, BSTR invokeId, BSTR protocolId, BSTR request,
                                 VARIANT_BOOL* result)
{
    return Forward(result, kConnect, FixedLocation(L"CChannel::ConnectRequest"), [&](IChannelCallHandler& handler) {
        const _bstr_t protocol = Copy(protocolId);
        // Checked before the call handler is involved, so it sees connect requests for added
        // protocols only.
        if (!IsProtocolSupported(protocol))
            throw CBaseException(FixedLocation(L"CChannel::ConnectRequest"), ErrorCode::ProtocolNotSupported, protocol);
        handler.ConnectRequest(events, invokeId, protocolId, request, result, m_cookie);
    });
}

HRESULT CChannel::DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result)
{
    return Forward(
        result, kDisconnect, FixedLocation(L"CChannel::DisconnectRequest"),
        [&](IChannelCallHandler& handler) { handler.DisconnectRequest(invokeId, request, result, m_cookie); });
}

HRESULT CChannel::TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result)
{
    return Forward(
        result, kTransaction, FixedLocation(L"CChannel::TransactionRequest"),
        [&](IChannelCallHandler& handler) { handler.TransactionRequest(invokeId, request, result, m_cookie); });
}

HRESULT CChannel::GetSupportedProtocols(BSTR* protocols)
{
    if (!protocols) return E_POINTER;
    *protocols = nullptr;
    RunLogged(
        m_owner,
        [&] {
            Verify(kSupportedProtocols);
            GetSupportedProtocolsXML(protocols);
        },
        FixedLocation(L"CChannel::GetSupportedProtocols"));
    // GetSupportedProtocolsXML leaves the pointer null when no protocol was added, and its HRESULT
    // is not used here; the frame gets an empty string and S_OK instead.
    if (!*protocols) Hand(L"", protocols);
    return S_OK;
}

HRESULT CChannel::SequenceBegin(BSTR request, VARIANT_BOOL* result)
{
    return Forward(result, kSequenceBegin, FixedLocation(L"CChannel::SequenceBegin"),
                   [&](IChannelCallHandler& handler) { handler.SequenceBegin(request, result, m_cookie); });
}

HRESULT CChannel::SequenceStart(BSTR request, VARIANT_BOOL* result)
{
    return Forward(result, kSequenceStart, FixedLocation(L"CChannel::SequenceStart"),
                   [&](IChannelCallHandler& handler) { handler.SequenceStart(request, result, m_cookie); });
}

HRESULT CChannel::SequenceEnd(BSTR request, VARIANT_BOOL* result)
{
    return Forward(result, kSequenceEnd, FixedLocation(L"CChannel::SequenceEnd"),
                   [&](IChannelCallHandler& handler) { handler.SequenceEnd(request, result, m_cookie); });
}

// ---- IFdtFunctionBlockData -----------------------------------------------------------------------------

HRESULT CChannel::SetFunctionBlockData(BSTR, VARIANT_BOOL* result)
{
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    RunLogged(m_owner, [&] { Verify(kFunctionBlockData); });
    return S_OK;
}

HRESULT CChannel::GetFailSafeData(BSTR, BSTR* failSafeData)
{
    if (!failSafeData) return E_POINTER;
    _bstr_t answer = L"";
    RunLogged(m_owner, [&] {
        // The fixed document is handed out only when the condition holds; otherwise the answer
        // stays an empty string.
        Verify(kFunctionBlockData);
        answer = kFailSafeData;
    });
    Hand(answer, failSafeData);
    return S_OK;
}

// ---- IFdtChannelScan -----------------------------------------------------------------------------------

HRESULT CChannel::ScanRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result)
{
    return Forward(result, kChannelScan, FixedLocation(L"CChannel::ScanRequest"), [&](IChannelCallHandler& handler) {
        handler.ChannelScanRequest(invokeId, request, result, m_cookie);
    });
}

HRESULT CChannel::CancelAction(BSTR invokeId, VARIANT_BOOL* result)
{
    return Forward(result, kCancelAction, FixedLocation(L"CChannel::CancelAction"),
                   [&](IChannelCallHandler& handler) { handler.CancelAction(invokeId, result, m_cookie); });
}
