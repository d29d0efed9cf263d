/*
 * Writes and recognises the FDT communication-error document. Both functions take the element's
 * namespace from one constant, because recognition matches on that URI; a value changed on one
 * side alone would stop built documents from being found.
 */
#include "dtm/runtime/xml/CommunicationErrorDocument.h"

#include "dtm/xml/FdtEnumerations.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XmlBuilder.h"

namespace {

constexpr const wchar_t* kFdtDataTypesNamespace = L"x-schema:FDTDataTypesSchema.xml";

}  // namespace

_bstr_t BuildCommunicationErrorDocument(std::int32_t errorKind, const _bstr_t& tag, const _bstr_t& errorCode,
                                        const _bstr_t& descriptor, const _bstr_t& rootNamespace)
{
    CXmlBuilder builder;
    if (rootNamespace.length() > 0)
        builder.AddElementNS(L"FDT", rootNamespace);
    else
        builder.AddElement(L"FDT");
    builder.AddElementNS(L"CommunicationError", kFdtDataTypesNamespace);
    builder.AddAttribute(L"communicationError", CommunicationErrorToString(errorKind));
    builder.AddAttribute(L"tag", tag);
    if (errorCode.length() > 0) builder.AddAttribute(L"errorCode", errorCode);
    if (descriptor.length() > 0) builder.AddAttribute(L"descriptor", descriptor);
    return _bstr_t(builder.GetDocument().xml());
}

bool IsCommunicationErrorDocument(const _bstr_t& xml)
{
    CNamespaceManager namespaces;
    // The prefix exists for the XPath expression alone: the match goes by namespace URI, so a
    // document that binds another prefix, or none, is recognised too.
    namespaces.AddNamespace(L"fdt", kFdtDataTypesNamespace);
    XmlDocument document = GetXMLLoader()->LoadFromString(xml, false, &namespaces);
    return static_cast<bool>(document.selectSingleNode(L"//fdt:CommunicationError"));
}
