// The selection state of one document: its selection namespaces and language, and the XPath
// text of its recent selections. The libxml2 XPath context and the compiled expressions are the
// calling thread's, shared by every document the thread selects in: a process with thousands of
// documents alive holds neither per document.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <libxml/xpath.h>

namespace quillon::xml {

class XmlNameIndex;

class XmlSelectionContext {
public:
    explicit XmlSelectionContext(xmlDocPtr doc) : doc_(doc) {}
    XmlSelectionContext(const XmlSelectionContext&) = delete;
    XmlSelectionContext& operator=(const XmlSelectionContext&) = delete;

    // "xmlns:p='uri' xmlns:q=\"uri2\" ..."; a default declaration "xmlns='uri'" is accepted
    // and has no effect on selections. Throws E_FAIL for a malformed text.
    void SetNamespaces(const std::wstring& declarations);
    const std::wstring& Namespaces() const { return namespacesText_; }
    // "XSLPattern" (the default) or "XPath"; throws E_FAIL for anything else.
    void SetLanguage(const std::wstring& language);
    std::wstring Language() const { return xpath_ ? L"XPath" : L"XSLPattern"; }

    // The nodes the expression selects from the context node, in document order. Throws
    // E_FAIL for a malformed expression or one that does not select nodes. names is the index
    // of the document's tree when the context node is in it (names may then be tested
    // natively), null otherwise.
    std::vector<xmlNodePtr> Select(xmlNodePtr context, const std::wstring& expression, const XmlNameIndex* names);

private:
    using Translations = std::unordered_map<std::wstring, std::string>;
    // The XPath text of the expression, translated once per document.
    const std::string& Translation(const std::wstring& expression, const XmlNameIndex* names);
    // The translation, from the thread's translations of other documents where they apply.
    std::string SharedTranslation(const std::wstring& expression, const XmlNameIndex* names);
    // consultedNames: set when the document's names took part in the translation.
    std::string Translate(const std::wstring& expression, const XmlNameIndex* names, bool& consultedNames);
    // The thread's context, set for this document and the context node.
    xmlXPathContextPtr Bind(xmlNodePtr contextNode);
    void Forget();

    xmlDocPtr doc_;
    std::vector<std::pair<std::string, std::string>> namespaces_;
    std::wstring namespacesText_;
    bool xpath_ = false;
    Translations translated_;        // names compared as written
    Translations translatedNative_;  // for the name index of generation nativeGeneration_
    std::uint64_t nativeGeneration_ = 0;
    std::map<std::string, std::string> nativePrefixes_;  // XPath prefixes bound for native name tests, with their URI
};

}  // namespace quillon::xml
