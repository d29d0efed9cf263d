// The selection state of one document: its selection namespaces and language, the libxml2
// XPath context and the compiled expressions of recent selections.
#pragma once

#include <set>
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
    ~XmlSelectionContext();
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
    using Compiled = std::unordered_map<std::wstring, xmlXPathCompExprPtr>;
    xmlXPathCompExprPtr Compile(const std::wstring& expression, const XmlNameIndex* names);
    std::string Translate(const std::wstring& expression, const XmlNameIndex* names);
    xmlXPathContextPtr Context();
    void Forget();
    static void Forget(Compiled& compiled);

    xmlDocPtr doc_;
    xmlXPathContextPtr context_ = nullptr;
    std::vector<std::pair<std::string, std::string>> namespaces_;
    std::wstring namespacesText_;
    bool xpath_ = false;
    Compiled compiled_;         // names compared as written
    Compiled compiledNative_;   // for the name index of generation nativeGeneration_
    std::uint64_t nativeGeneration_ = 0;
    std::set<std::string> nativePrefixes_;  // XPath prefixes bound for native name tests
    std::string lastError_;
};

}  // namespace quillon::xml
