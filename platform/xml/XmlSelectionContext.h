// The selection state of one document: its selection namespaces and language, and the XPath
// text of its recent selections. The libxml2 XPath context and the compiled expressions are the
// calling thread's, shared by every document the thread selects in: a process with thousands of
// documents alive holds neither per document.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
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

    using Prefixes = std::vector<std::pair<std::string, std::string>>;  // prefix, URI (UTF-8)

private:
    using Translations = std::unordered_map<std::wstring, std::string>;
    // The XPath text of the expression, translated once per document.
    const std::string& Translation(const std::wstring& expression, const XmlNameIndex* names);
    // The translation, from the thread's translations of other documents where they apply.
    std::string SharedTranslation(const std::wstring& expression, const XmlNameIndex* names);
    // The written prefixes whose namespace the translation asked the document's names, with the
    // answers, in the order asked.
    using Consulted = std::vector<std::pair<std::string, std::optional<std::string>>>;
    std::string Translate(const std::wstring& expression, const XmlNameIndex* names, Consulted& consulted);
    // The XPath prefix for a written prefix whose unique namespace is uri (bound for the
    // selections), or what stands for none.
    std::optional<std::string> NativePrefix(const std::string& prefix, const std::optional<std::string>& uri);
    static bool AnswersAlike(const Consulted& consulted, const XmlNameIndex* names);
    // The thread's context, set for this document and the context node.
    xmlXPathContextPtr Bind(xmlNodePtr contextNode);
    void Forget();

    xmlDocPtr doc_;
    // A parsed declaration text, shared by the documents that set it; number is unique to the
    // text in the process.
    struct DeclaredNamespaces {
        Prefixes prefixes;
        std::uint64_t number;
    };
    const Prefixes& Declared() const;

    std::shared_ptr<const DeclaredNamespaces> declared_;
    std::wstring namespacesText_;
    bool xpath_ = false;
    Translations translated_;        // names compared as written
    Translations translatedNative_;  // for the name index of generation nativeGeneration_
    std::uint64_t nativeGeneration_ = 0;
    std::map<std::string, std::string> nativePrefixes_;  // XPath prefixes bound for native name tests, with their URI
};

}  // namespace quillon::xml
