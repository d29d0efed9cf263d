// The topology services of the service object: child DTMs and their protocols in the frame's
// topology, and the DTM's own channels by name.
#include <string>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/ErrorCodes.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "dtm/services/DTMBaseImpl.h"
#include "dtm/xml/DeviceType.h"
#include "dtm/xml/DocumentErrors.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XmlNodeValueEnumerator.h"
#include "platform/fdt/IDtm.h"
#include "platform/xml/XmlNodeList.h"

namespace {

// Handed to VerifyOutgoingCondition ahead of the calls into the frame's topology, directly in
// GetLinkedDTMs and through RequireTopology in the methods that raise on failure.
constexpr DWORD kOutgoingTopology = 24;
// Shared by GetLinkedDTMs and GetChildren. The element name has no prefix, so in XPath it matches
// DtmSystemTag elements without a namespace, at any depth of the answer.
constexpr wchar_t kSystemTags[] = L"//DtmSystemTag/@systemTag";

// 583 for a frame call that failed or was not accepted, naming the call and its HRESULT.
// Raised at the caller's location.
[[noreturn]] void RaiseFrameRefusal(const wchar_t* call, HRESULT hr, LocationLine where = {})
{
    // The HRESULT is written as a signed decimal: E_FAIL (0x80004005) reads "hr=-2147467259". A
    // call that succeeded but was not accepted reads "hr=0" when it returned S_OK.
    throw CBaseException(where, ErrorCode::FrameCallFailed,
                         _bstr_t(call) + L" hr=" + std::to_wstring(static_cast<long>(hr)).c_str());
}

}  // namespace

// Returns a raw pointer that carries the reference handed out by the collection, so the caller has
// to release it; ChannelPath does this by adopting the result. It does not return null: a channel
// that cannot be had ends in an exception.
IFdtChannel* CDTMBaseImpl::FindChannelByName(const _bstr_t& channelName)
{
    const ComPtr<IFdtChannelCollection> collection = Adopt(GetChannelCollection());
    _variant_t key(channelName);
    // A DTM without a channel collection is reported as a COM error, which keeps it apart from a
    // name that the collection does not know.
    if (!collection) throw _com_error(E_POINTER);
    IFdtChannel* channel = nullptr;
    // A failing call and a successful one that leaves the pointer null count alike as not found;
    // the HRESULT is not passed on.
    if (FAILED(collection->Item(&key, &channel)) || !channel)
        throw CBaseException(CurrentLocation(), ErrorCode::ChannelNotFound, L"");
    return channel;
}

// Borrows the child, reads its device type from its parameter document and looks for the protocol
// among the bus categories required there. False does not prove that the child can do without the
// protocol: it is also the answer when the child, its parameter interface or its document could
// not be had.
bool CDTMBaseImpl::IsProtocolRequired(const _bstr_t& childSystemTag, const _bstr_t& protocolId)
{
    bool required = false;
    // Declared outside the lambda so that it is still there after the reading, when it decides
    // whether a borrowed child has to be given back.
    ComPtr<IDtm> child;
    RunLogged(
        this,
        [&] {
            // Attach takes over the reference that comes with the borrowed child and adds none.
            child.Attach(GetDTMForSystemTag(childSystemTag));
            ComPtr<IDtmParameter> parameters;
            if (!child || FAILED(child.As(parameters)) || !parameters) return;
            _bstr_t document;
            if (FAILED(parameters->GetParameters(_bstr_t(L"FDT").GetBSTR(), document.GetAddress()))) return;
            CDeviceType deviceType(document, this);
            const XmlDocument protocols =
                GetXMLLoader()->LoadFromString(deviceType.ExtractRequiredProtocols(), true, GetNullNamespaceManager());
            if (!protocols) return;
            RuntimeLog(LOG_LEVEL_LIBRARY_TRACE, LogContextOf(this), CurrentLocation(),
                       L"Required protocols of the child DTM", protocols.xml().c_str());
            for (const XmlNode& category : protocols.selectNodes(L"//fdt:BusCategory/@busCategory")) {
                required = CStringUtilities::Compare(category.text().c_str(), protocolId, true);
                // The flag is overwritten for each category, so the loop has to stop at the first
                // match. With the categories A and B and the protocol A, going on to B would turn
                // the answer back to false.
                if (required) return;
            }
        },
        LocationLine());
    // Every borrowed child goes back, however the reading ended.
    if (child) ReleaseDTMForSystemTag(childSystemTag);
    return required;
}

// The lenient counterpart of GetChildren, for a parent and channel path chosen by the caller. A
// missing topology interface or a failing frame call is logged as a warning and leaves the list as
// it was, so the caller cannot tell it from a parent without children.
void CDTMBaseImpl::GetLinkedDTMs(const _bstr_t& parentSystemTag, const _bstr_t& channelPath,
                                 std::list<_bstr_t>& systemTags)
{
    RunLogged(
        this,
        [&] {
            const ComPtr<IFdtTopology> topology = Adopt(QueryContainer<IFdtTopology>());
            VerifyOutgoingCondition(kOutgoingTopology);
            if (!topology) {
                RuntimeLog(LOG_LEVEL_WARNING, LogContextOf(this), CurrentLocation(),
                           L"Container application does not suppoert IFdtTopology", L"");
                return;
            }
            _bstr_t children;
            // copy(false) passes the string's own BSTR without duplicating it; it stays owned by
            // the _bstr_t and must not be freed after the call.
            const HRESULT hr =
                topology->GetChildren(parentSystemTag.copy(false), channelPath.copy(false), children.GetAddress());
            if (FAILED(hr)) {
                RuntimeLog(LOG_LEVEL_WARNING, LogContextOf(this), CurrentLocation(),
                           L"IFdtContainer::GetChildNodes failed!", std::to_wstring(static_cast<long>(hr)).c_str());
                return;
            }
            const XmlDocument document = GetXMLLoader()->LoadFromString(children, true, GetFdtCommonNamespaceManager());
            // Tags are appended, so a caller that wants just these children has to pass an empty
            // list.
            for (const XmlNode& tag : document.selectNodes(kSystemTags)) systemTags.push_back(tag.text().c_str());
        },
        LocationLine());
}

// The common start of GetChildren, CreateChild and DeleteChild. It raises when the interface is
// missing, so they use the result without a null check.
ComPtr<IFdtTopology> CDTMBaseImpl::RequireTopology()
{
    VerifyOutgoingCondition(kOutgoingTopology);
    ComPtr<IFdtTopology> topology = Adopt(QueryContainer<IFdtTopology>());
    if (!topology) throw CBaseException(CurrentLocation(), ErrorCode::InterfaceNotSupported, L"IFdtTopology");
    return topology;
}

// An unknown channel raises in FindChannelByName, but a channel that fails to tell its path gives
// an empty text, which the callers hand to the frame as it is.
_bstr_t CDTMBaseImpl::ChannelPath(const _bstr_t& channelName)
{
    const ComPtr<IFdtChannel> channel = Adopt(FindChannelByName(channelName));
    _bstr_t path;
    if (FAILED(channel->GetChannelPath(path.GetAddress()))) return L"";
    return path;
}

// Lists the children below one of this DTM's own channels, with the DTM's own system tag as the
// parent. Unlike GetLinkedDTMs it raises when the frame refuses.
void CDTMBaseImpl::GetChildren(const _bstr_t& channelName, std::list<_bstr_t>& systemTags)
{
    RunWithLocation([&] {
        const ComPtr<IFdtTopology> topology = RequireTopology();
        const _bstr_t path = ChannelPath(channelName);
        _bstr_t tag = GetSystemTag();
        _bstr_t children;
        const HRESULT hr = topology->GetChildren(tag.copy(false), path.copy(false), children.GetAddress());
        if (FAILED(hr)) RaiseFrameRefusal(L"IFdtTopology::GetChildren", hr);
        CXmlNodeValueEnumerator values;
        values.Init(children, kSystemTags, false, GetNullNamespaceManager());
        while (values.MoveNext()) systemTags.push_back(static_cast<_bstr_t>(values.GetValue()));
    });
}

_bstr_t CDTMBaseImpl::CreateChild(const _bstr_t& channelName, const _bstr_t& childDescription)
{
    return RunWithLocation([&] {
        const ComPtr<IFdtTopology> topology = RequireTopology();
        const _bstr_t path = ChannelPath(channelName);
        _bstr_t child;
        const HRESULT hr = topology->CreateChild(childDescription.copy(false), path.copy(false), child.GetAddress());
        // Success with an empty text is also a refusal, because the caller would otherwise get a
        // child it cannot name.
        if (FAILED(hr) || !child.length()) RaiseFrameRefusal(L"IFdtTopology::CreateChild", hr);
        return child;
    });
}

void CDTMBaseImpl::DeleteChild(const _bstr_t& channelName, const _bstr_t& child)
{
    RunWithLocation([&] {
        const ComPtr<IFdtTopology> topology = RequireTopology();
        const _bstr_t path = ChannelPath(channelName);
        VARIANT_BOOL deleted = VARIANT_FALSE;
        const HRESULT hr = topology->DeleteChild(child.copy(false), path.copy(false), &deleted);
        // The frame can refuse in two ways, by a failing HRESULT or by success with VARIANT_FALSE.
        // The flag starts as VARIANT_FALSE, so an answer that was not set counts as a refusal.
        if (FAILED(hr) || deleted == VARIANT_FALSE) RaiseFrameRefusal(L"IFdtTopology::DeleteChild", hr);
    });
}
