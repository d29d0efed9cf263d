/*
 * Keeps one parameter document per DTM and brings it up to date from its owner each time the
 * parameters are asked for. Initialize stores the owner and loads a given or the built-in text;
 * GetParameters then runs the fill steps in order, lets the owner add its part last, and returns
 * the text. The steps overwrite or replace their own nodes in the same tree, so a refresh can be
 * repeated without piling up entries. Without an owner the object only carries a text, which the
 * typed accessors read and change in place.
 */
#include "dtm/xml/DTMParameterDocumentImpl.h"

#include <string_view>

#include "dtm/interfaces/IDTMStatus.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "dtm/xml/DeviceType.h"
#include "dtm/xml/DocumentErrors.h"
#include "dtm/xml/FdtEnumerations.h"
#include "dtm/xml/IBusInformation.h"
#include "dtm/xml/IDTMParameterDocumentOwner.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/Translator.h"
#include "dtm/xml/XMLUtilities.h"
#include "platform/base/ProcessLifetime.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/IFdtChannel.h"
#include "platform/xml/XmlNodeList.h"

namespace {

// The smallest text the fill steps can work on. The attributes storageState, dataSetState and tag
// are present from the start because the steps set them through their paths, and a tag that is
// missing is not created. The flag modifiedInDevice can be absent, since its writer creates it.
constexpr const char* kBuiltInTemplate =
    "<?xml version='1.0' ?>\n"
    "<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'\n"
    " fdt:storageState='persistent' fdt:dataSetState='default' >\n"
    "<fdt:DtmDeviceType>\n"
    "</fdt:DtmDeviceType>\n"
    "<DtmDevice fdt:tag=''>\n"
    "</DtmDevice>\n"
    "</FDT>\n";

// Whether the built-in template may hold a text key ("{key}", or a brace written as a reference):
// without one, translating it would walk all its attributes for nothing, once for every DTM.
constexpr bool kBuiltInTemplateHasKeys =
    std::string_view(kBuiltInTemplate).find_first_of("{&") != std::string_view::npos;

// The channel modes in the order the document lists them.
struct ChannelMode {
    // Tested against the mask that the channel returns, so each value has exactly one bit set.
    LONG bit;
    const wchar_t* text;
};
constexpr ChannelMode kChannelModes[] = {{1, L"communication"}, {2, L"moduleSlot"}, {4, L"processValue"}};

void RemoveFirst(const XmlNode& document, const wchar_t* xpath)
{
    // Takes out the first match only and does nothing when there is none. It is meant for
    // elements: an attribute node has no parent in the DOM and could not be removed this way.
    if (const XmlNode node = document.selectSingleNode(xpath)) node.parentNode().removeChild(node);
}

// Whether an fdt:ChannelReference of the document names the channel id. The id comes from the
// channel and is compared as text, never put into a selection.
bool IsReferenced(const XmlNode& document, const _bstr_t& id)
{
    // Goes through the whole document, including the references that FillChannels has just added.
    // With an internal topology, a second channel of the same id is therefore left out as well.
    for (const XmlNode& reference : document.selectNodes(L"//fdt:ChannelReference"))
        if (CXMLUtilities::GetAttributeValue(reference, L"", L"idref", false) == id) return true;
    return false;
}

// A COM call's result as an error of the DOM kind, so that the handlers report it alike.
void Check(HRESULT result)
{
    // Success codes other than S_OK, such as S_FALSE, pass without an error.
    if (FAILED(result)) throw _com_error(result);
}

}  // namespace

CDTMParameterDocument* CreateDTMParameterDocument() { return new CDTMParameterDocumentImpl(); }

const char* CDTMParameterDocumentImpl::BuiltInTemplate() { return kBuiltInTemplate; }

void CDTMParameterDocumentImpl::Initialize(IDTMParameterDocumentOwner* owner, const _bstr_t& templateText)
{
    // Stored before the load, so the owner is kept even when the load raises.
    m_owner = owner;
    if (!!templateText) {
        LoadTemplate(templateText);
        return;
    }
    // Converted once: every DTM's document starts from the same text.
    static const _bstr_t& builtIn =
        quillon::ProcessLifetime<const _bstr_t>("DTMs may still be made while the process ends", kBuiltInTemplate);
    LoadTemplate(builtIn);
    // The built-in text holds neither "{" nor "&", so the constant is false and this call is left
    // out. Putting a key into the template turns the translation on without a change here.
    if (kBuiltInTemplateHasKeys) Translate();
}

void CDTMParameterDocumentImpl::Translate()
{
    RunWithLocation([&] { CTranslator().TranslateAttributeValues(m_document); });
}

void CDTMParameterDocumentImpl::Load(const _bstr_t& source, bool fromFile, LocationLine where)
{
    RunWithLocation(where, [&] {
        // Cleared first, so a failed load cannot leave the former document to be refreshed and
        // returned as if it were the new one.
        m_document = nullptr;
        m_document = LoadDocument(source, fromFile, false, GetNullNamespaceManager());
    });
}

void CDTMParameterDocumentImpl::LoadTemplate(const _bstr_t& xml) { Load(xml, false); }

void CDTMParameterDocumentImpl::LoadTemplateFromFile(const _bstr_t& path) { Load(path, true); }

// ---------------------------------------------------------------------------------------------
// Refreshing from the DTM

_bstr_t CDTMParameterDocumentImpl::GetParameters()
{
    return RunWithLocation([&] {
        // Without an owner this step changes nothing, and the held text is returned as it is, or
        // an empty text when nothing was loaded. With an owner, a missing document raises 528.
        FillTemplate();
        return GetXML();
    });
}

void CDTMParameterDocumentImpl::FillTemplate()
{
    // Tested before the document, so an object without an owner never raises for a missing one.
    // The fill steps use m_owner without a test of their own and rely on this one.
    if (!m_owner) return;
    if (GetLogger()->IsLogged(LOG_LEVEL_LIBRARY_TRACE))
        GetLogger()->Log(LOG_LEVEL_LIBRARY_TRACE, L"", CurrentLocation(), L"", L"");
    if (!m_document) throw CBaseException(CurrentLocation(), ErrorCode::ClassNotInitialized, _bstr_t());
    RunWithLocation([&] {
        FillTag();
        FillStorageState();
        FillDataSetState();
        FillDeviceType();
        FillChannels();
        // Under FDT 1.2 the flag is neither written nor removed.
        if (m_owner->GetDTMStatus()->GetFdtVersion() >= 1) FillModifiedInDevice();
        // Runs after all other steps, so the owner sees the refreshed values and has the last word
        // on them. It is called at every refresh, on a document that still holds what it added the
        // time before.
        m_owner->Callback_FillParameterDocument(*this);
    });
}

void CDTMParameterDocumentImpl::FillTag()
{
    RunWithLocation([&] {
        CXMLUtilities::SetNodeValue(m_document, L"//FDT/DtmDevice/@fdt:tag", m_owner->GetDTMStatus()->GetTag());
    });
}

void CDTMParameterDocumentImpl::FillStorageState()
{
    RunWithLocation([&] {
        // A data set with unsaved changes is reported as transient, one without as persistent.
        CXMLUtilities::SetNodeValue(m_document, L"//FDT/@fdt:storageState",
                                    m_owner->IsDataSetDirty() ? L"transient" : L"persistent");
    });
}

void CDTMParameterDocumentImpl::FillDataSetState() { SetDataSetState(m_owner->GetDTMStatus()->GetDataSetState()); }

void CDTMParameterDocumentImpl::FillDeviceType()
{
    RunWithLocation([&] {
        // Removed before the owner is asked, so when the owner has no device type the call raises
        // 528 and the document is left without one. The copy goes in as the first child of FDT,
        // which makes it the first match at the next refresh.
        RemoveFirst(m_document, L"//fdt:DtmDeviceType");
        CDeviceType* deviceType = m_owner->GetDeviceType();
        if (!deviceType) throw CBaseException(CurrentLocation(), ErrorCode::ClassNotInitialized, _bstr_t());
        // GetNode gives a deep copy. Inserting the device type's own element would move it out of
        // the document it belongs to.
        CXMLUtilities::InsertChildNode(m_document, L"//FDT", deviceType->GetNode(), false, true);
    });
}

void CDTMParameterDocumentImpl::FillChannels()
{
    RunWithLocation([&] {
        // The list is rebuilt from nothing at each refresh. Every early return below therefore
        // leaves no list rather than an outdated one.
        RemoveFirst(m_document, L"//DtmDevice/fdt:ChannelReferences");
        ComPtr<IFdtChannelCollection> channels;
        // Attach takes over the reference that the call returns without adding another, and the
        // pointer releases it at the end.
        channels.Attach(m_owner->GetChannelCollection());
        LONG count = 0;
        if (!channels || FAILED(channels->Count(&count)) || count < 1) return;

        const bool internalTopology = static_cast<bool>(m_document.selectSingleNode(L"//InternalTopology"));
        XmlNode references;
        // The collection counts from 1, so with a count of 3 the keys are 1, 2 and 3. An item that
        // cannot be fetched is skipped, whereas a channel that cannot give its path ends the
        // refresh with an error.
        for (LONG index = 1; index <= count; ++index) {
            _variant_t key(static_cast<long>(index));
            ComPtr<IFdtChannel> channel;
            if (FAILED(channels->Item(&key, &channel)) || !channel) continue;
            _bstr_t path;
            Check(channel->GetChannelPath(path.GetAddress()));
            // The id is the last part of the path: "a/b/c" gives "c".
            const _bstr_t id = CStringUtilities::AfterLast(path, L"/");
            // A channel the internal topology already references is described there.
            if (internalTopology && IsReferenced(m_document, id)) continue;
            // Created with the first channel that is really listed, so a document whose channels
            // are all skipped gets no empty element. It becomes the first child of DtmDevice, the
            // place that MergeBusInformation counts on.
            if (!references) {
                references = m_document.createElement(L"fdt:ChannelReferences");
                CXMLUtilities::InsertChildNode(m_document, L"//DtmDevice", references, false, true);
            }
            const XmlNode reference = m_document.createElement(L"fdt:ChannelReference");
            CXMLUtilities::SetAttributeValue(reference, L".", L"idref", id);
            FillChannelInformation(channel, reference);
            // Appended once complete: if reading a channel fails, that channel is missing from the
            // document while those before it are already in.
            references.appendChild(reference);
        }
    });
}

void CDTMParameterDocumentImpl::FillChannelInformation(IFdtChannel* channel, const XmlNode& reference)
{
    ComPtr<IChannelConfiguration> configuration;
    // The interface is optional. A channel without it keeps a bare reference that holds only its
    // idref.
    if (FAILED(channel->QueryInterface(&configuration)) || !configuration) return;
    LONG modes = 0;
    // A channel that keeps no modes (the framework's own channel object) lists none.
    if (const HRESULT hr = configuration->GetChannelModes(&modes); hr == E_NOTIMPL)
        modes = 0;
    else
        Check(hr);
    // An empty answer ends the work before any element is created, so the modes are not written
    // either.
    _bstr_t protocols;
    Check(configuration->GetSupportedProtocolsXML(protocols.GetAddress()));
    if (!protocols) return;

    XmlNode information = m_document.createElement(L"fdt:ChannelInformation");
    InsertChildNode(reference, information, false, true);
    const XmlDocument protocolDocument = LoadDocument(protocols, false, true, GetNullNamespaceManager());
    const XmlNodeList categories = protocolDocument.selectNodes(L"//fdt:BusCategory");
    // The container is written only when there is a category to put into it; ChannelModes below is
    // written even when it stays empty.
    if (categories.length() > 0) {
        XmlNode busCategories = m_document.createElement(L"fdt:BusCategories");
        InsertChildNode(information, busCategories, false, true);
        for (const XmlNode& category : categories) {
            // A new element of this document is built for each category and only its busCategory
            // is carried over. Whatever else the channel's text says about the category is
            // dropped.
            const XmlNode copy = m_document.createElement(L"fdt:BusCategory");
            CXMLUtilities::SetAttributeValue(copy, L".", L"busCategory",
                                             CXMLUtilities::GetAttributeValue(category, L".", L"busCategory", false));
            busCategories.appendChild(copy);
        }
    }
    XmlNode channelModes = m_document.createElement(L"fdt:ChannelModes");
    for (const ChannelMode& mode : kChannelModes) {
        // With modes 5 the tests give 5 & 1 = 1, 5 & 2 = 0 and 5 & 4 = 4, so "communication" and
        // "processValue" are listed. Bits outside the table are ignored.
        if (!(modes & mode.bit)) continue;
        const XmlNode entry = m_document.createElement(L"fdt:ChannelMode");
        CXMLUtilities::SetAttributeValue(entry, L".", L"channelMode", mode.text);
        channelModes.appendChild(entry);
    }
    information.appendChild(channelModes);
}

void CDTMParameterDocumentImpl::FillModifiedInDevice()
{
    SetModifiedInDevice(m_owner->GetDTMStatus()->GetIsModifiedInDevice());
}

// ---------------------------------------------------------------------------------------------
// Typed access

void CDTMParameterDocumentImpl::SetDataSetState(LONG dataSetState)
{
    CXMLUtilities::SetNodeValue(m_document, L"//FDT/@fdt:dataSetState", DataSetStateToString(dataSetState));
}

LONG CDTMParameterDocumentImpl::GetDataSetState()
{
    return StringToDataSetState(CXMLUtilities::GetNodeValue(m_document, L"//FDT/@fdt:dataSetState", false));
}

_bstr_t CDTMParameterDocumentImpl::GetTag()
{
    return CXMLUtilities::GetNodeValue(m_document, L"//FDT/DtmDevice/@fdt:tag", false);
}

void CDTMParameterDocumentImpl::SetTag(const _bstr_t& tag)
{
    CXMLUtilities::SetNodeValue(m_document, L"//FDT/DtmDevice/@fdt:tag", tag);
}

// Unlike the information document, a missing document gives an empty text here and no error.
_bstr_t CDTMParameterDocumentImpl::GetXML() { return m_document ? _bstr_t(m_document.xml()) : _bstr_t(); }

void CDTMParameterDocumentImpl::MergeBusInformation(IBusInformation& busInformation)
{
    // Fetched before the old element is removed, so a record that fails to give its node leaves
    // the document unchanged.
    const XmlNode element = busInformation.GetClonedNode();
    RemoveFirst(m_document, L"//BusInformation");
    // Only a leading ChannelReferences stays in front. FillChannels puts its new list first again,
    // so the order of the two survives a refresh.
    InsertChildNodeInOrder(m_document.selectSingleNode(L"//DtmDevice"), element, {L"fdt:ChannelReferences"});
}

// The record gets the serialised text and not the nodes, so its parsing cannot alter this
// document.
void CDTMParameterDocumentImpl::ApplyTo(IBusInformation& busInformation) { busInformation.Parse(GetXML()); }

bool CDTMParameterDocumentImpl::HasExportedVariables()
{
    return m_document && m_document.selectSingleNode(L"/FDT/DtmDevice/ExportedVariables");
}

void CDTMParameterDocumentImpl::SetModifiedInDevice(bool modified)
{
    CXMLUtilities::SetAttributeValue(m_document, L"//FDT", L"fdt:modifiedInDevice", modified ? L"1" : L"0");
}

bool CDTMParameterDocumentImpl::IsModifiedInDevice()
{
    return CConversions::to_bool(CXMLUtilities::GetNodeValue(m_document, L"//FDT/@fdt:modifiedInDevice", false));
}
