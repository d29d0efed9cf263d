/*
 * Collects prefix declarations in one string and sets it on a document, so that XPath queries
 * there can use the prefixes. Two shared managers are handed out, a null one and one preloaded
 * with the FDT prefixes.
 */
#include "dtm/xml/NamespaceManager.h"

#include "platform/xml/Xml.h"

namespace {

struct Declaration {
    const wchar_t* prefix;
    const wchar_t* namespaceURI;
};
constexpr Declaration kFdtDeclarations[] = {
    {L"fdt", L"x-schema:FDTDataTypesSchema.xml"},
    {L"dtmInfo", L"x-schema:DTMInformationSchema.xml"},
    {L"appId", L"x-schema:FDTApplicationIdSchema.xml"},
    {L"func", L"x-schema:DTMFunctionsSchema.xml"},
    {L"ops", L"x-schema:FDTOperationPhaseSchema.xml"},
};

}  // namespace

void CNamespaceManager::Apply(XmlDocument document)
{
    if (!document || declarations_.empty()) return;
    // The property takes the whole list at once and replaces the one set before.
    document.setProperty(L"SelectionNamespaces", _variant_t(declarations_));
}

void CNamespaceManager::AddNamespace(const _bstr_t& prefix, const _bstr_t& namespaceURI)
{
    // Appended in place: each DTM's HART extractor declares seven prefixes when it is made.
    declarations_.append(L"xmlns:").append(prefix, prefix.length()).append(L"='");
    // The closing space separates the entries, as in xmlns:fdt='x-schema:FDTDataTypesSchema.xml'
    // followed by the next xmlns.
    declarations_.append(namespaceURI, namespaceURI.length()).append(L"' ");
}

CFdtCommonNamespaceManager::CFdtCommonNamespaceManager()
{
    for (const Declaration& declaration : kFdtDeclarations) {
        CNamespaceManager::AddNamespace(declaration.prefix, declaration.namespaceURI);
    }
}

INamespaceManager* GetNullNamespaceManager()
{
    // Made on the first call and kept until the program ends; callers must not delete it.
    static CNullNamespaceManager manager;
    return &manager;
}

INamespaceManager* GetFdtCommonNamespaceManager()
{
    static CFdtCommonNamespaceManager manager;
    return &manager;
}
