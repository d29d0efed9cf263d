/*
 * Turns the values of a HART request into the XML text sent for it. Connect, disconnect and abort
 * requests take one path: a template is loaded as a document, its empty attributes are set through
 * XPath, and the document is written back to text. A data exchange has a second, direct path that
 * concatenates strings, chosen when both of its texts need no escaping. The two paths are meant to
 * give the same output, so a change to one has to be mirrored in the other. The only state kept
 * between calls is the schema version, which has to be set before a connect request is built.
 */
#include "dtm/HART/HartXMLBuilder.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/text/DecimalText.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/PlainAttributeText.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"

namespace {

constexpr wchar_t kFdtStart[] =
    L"<FDT xmlns=\"x-schema:FDTHARTCommunicationSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">";
constexpr wchar_t kDataTypesNamespace[] = L"x-schema:FDTDataTypesSchema.xml";

// The parts of a template joined by two tabs each, as the documents have always been written.
_bstr_t Template(std::initializer_list<const wchar_t*> parts)
{
    std::wstring text;
    for (const wchar_t* part : parts) {
        if (!text.empty()) text += L"\t\t";
        text += part;
    }
    return text.c_str();
}

XmlDocument Load(const _bstr_t& text)
{
    return GetXMLLoader()->LoadFromString(text, false, GetFdtCommonNamespaceManager());
}

_bstr_t TextOf(const XmlDocument& document) { return document.xml().c_str(); }

// The template with its communication reference filled in.
_bstr_t WithReference(const _bstr_t& text, const _bstr_t& communicationReference)
{
    // The template must already contain the attribute, since its value is set and the attribute is
    // not created. Going through the node lets the document escape characters such as quotes or
    // ampersands in the reference.
    XmlDocument document = Load(text);
    CXMLUtilities::SetNodeValue(document, L"//@communicationReference", communicationReference);
    return TextOf(document);
}

}  // namespace

_bstr_t CHartXMLBuilder::BuildConnectRequest(const _bstr_t& tag, BYTE shortAddress, const _bstr_t& systemTag)
{
    XmlDocument document = Load(Template({L"<?xml version=\"1.0\"?>", kFdtStart, L"<ConnectRequest fdt:tag=\"\" >",
                                          L"<ShortAddress shortAddress=\"\" />", L"</ConnectRequest>", L"</FDT>"}));
    CXMLUtilities::SetNodeValue(document, L"//@fdt:tag", tag);
    CXMLUtilities::SetNodeValue(document, L"//@shortAddress", CConversions::to_string(shortAddress));
    if (m_schemaVersion.Compare(1, 2, 1, 0) >= 0 && systemTag.length())
        CXMLUtilities::SetAttributeValue(document, L"//ConnectRequest", L"fdt:systemTag", systemTag);
    return TextOf(document);
}

_bstr_t CHartXMLBuilder::BuildDisconnectRequest(const _bstr_t& communicationReference)
{
    return WithReference(Template({L"<?xml version=\"1.0\"?>", kFdtStart,
                                   L"<DisconnectRequest communicationReference=\"\" />", L"</FDT>"}),
                         communicationReference);
}

_bstr_t CHartXMLBuilder::BuildAbortRequest(const _bstr_t& communicationReference)
{
    return WithReference(
        _bstr_t(L"<?xml version=\"1.0\" ?>") + kFdtStart + L"<Abort communicationReference=\"\" /></FDT>",
        communicationReference);
}

namespace {

// The view borrows the string's buffer, so it must not outlive the string it was made from.
std::wstring_view View(const _bstr_t& text) { return std::wstring_view(text, text.length()); }

// The data exchange request as its document writes it, put together without one: a request goes
// out for every HART command, and loading, selecting and writing its document cost more than the
// rest of the DTM's work on the command.
_bstr_t PlainDataExchangeRequest(BYTE commandNumber, const _bstr_t& communicationReference, const _bstr_t& byteArray)
{
    // Both texts go in without escaping, so the caller must have checked them with
    // IsPlainAttributeText. The line breaks and the absence of tabs between elements imitate the
    // text a document writes, not the template it is loaded from.
    std::wstring text = L"<?xml version=\"1.0\"?>\r\n";
    text += kFdtStart;
    text += L"<DataExchangeRequest commandNumber=\"";
    text += DecimalText(commandNumber);
    text += L"\" communicationReference=\"";
    text += View(communicationReference);
    // With data the request element stays open to hold the child and gets an end tag; without data
    // it closes itself. For command 3 and no bytes, the reference is followed directly by the
    // self-closing end.
    if (byteArray.length()) {
        text += L"\"><fdt:CommunicationData byteArray=\"";
        text += View(byteArray);
        text += L"\"/></DataExchangeRequest></FDT>\r\n";
    } else {
        text += L"\"/></FDT>\r\n";
    }
    return _bstr_t(std::wstring_view(text));
}

}  // namespace

_bstr_t CHartXMLBuilder::BuildDataExchangeRequest(BYTE commandNumber, const _bstr_t& communicationReference,
                                                  const _bstr_t& byteArray)
{
    // Both texts must pass: a single character that needs escaping in either one sends the whole
    // request through the document.
    if (IsPlainAttributeText(View(communicationReference)) && IsPlainAttributeText(View(byteArray)))
        return PlainDataExchangeRequest(commandNumber, communicationReference, byteArray);
    XmlDocument document = Load(Template({L"<?xml version=\"1.0\"?>", kFdtStart,
                                          L"<DataExchangeRequest commandNumber=\"\" communicationReference=\"\" >",
                                          L"</DataExchangeRequest>", L"</FDT>"}));
    CXMLUtilities::SetNodeValue(document, L"//@commandNumber", CConversions::to_string(commandNumber));
    CXMLUtilities::SetNodeValue(document, L"//@communicationReference", communicationReference);
    if (byteArray.length()) {
        // Created with the same URI that the root binds to the fdt prefix, so the child belongs to
        // the data-types namespace and does not merely carry a matching name.
        XmlNode data = document.createNode(NODE_ELEMENT, L"fdt:CommunicationData", kDataTypesNamespace);
        data.setAttribute(L"byteArray", _variant_t(byteArray));
        document.selectSingleNode(L"//DataExchangeRequest").appendChild(data);
    }
    return TextOf(document);
}
