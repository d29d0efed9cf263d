/*
 * Turns a document's selection expressions into XPath text, compiles the text and has libxml2
 * evaluate it from a context node. Select drives this through Translation, Bind and Compile; Bind
 * has to follow Translation, because translating is what collects the native prefixes that Bind
 * registers. Results are kept at three levels: translations per document, translations per thread
 * for documents whose names answer alike, and compiled expressions per thread. The thread's state
 * needs no lock, but its one XPath context is lent to a document for a single evaluation and then
 * reset.
 */
#include "platform/xml/XmlSelectionContext.h"

#include <atomic>
#include <cwctype>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <libxml/xpathInternals.h>

#include "platform/xml/XmlNameIndex.h"
#include "platform/xml/XmlSelectionTranslator.h"
#include "platform/xml/XmlText.h"

namespace quillon::xml {

namespace {

// A thread rarely runs more distinct selections than this; past it its cache starts over.
constexpr std::size_t kMaxCompiled = 1024;

// The XPath prefix bound to the one namespace of a written prefix is this followed by the
// written prefix.
const std::string kNativePrefix = "_sel-";

// Keeps the first message and ignores later ones, so the string has to be cleared before the
// libxml2 call it is to report on. libxml2 ends its messages with a line break, hence the
// trimming.
void OnXPathError(void* userData, xmlErrorPtr error)
{
    auto* message = static_cast<std::string*>(userData);
    if (message->empty() && error && error->message) {
        *message = error->message;
        while (!message->empty() && std::isspace(static_cast<unsigned char>(message->back()))) message->pop_back();
    }
}

[[noreturn]] void BadNamespaces(const std::wstring& text, const wchar_t* why)
{
    Fail(E_FAIL, std::wstring(L"Invalid SelectionNamespaces '") + text + L"': " + why);
}

bool IsNcNameChar(wchar_t c) { return std::iswalnum(c) || c == L'_' || c == L'-' || c == L'.' || c > 0x7F; }

using Prefixes = XmlSelectionContext::Prefixes;

// The calling thread's XPath context and compiled expressions (by XPath text: the expressions
// hold prefixes, which are looked up in the context when they run).
class ThreadSelections {
public:
    ThreadSelections() = default;
    // Not copyable: the object owns raw libxml2 pointers, and the context holds the address of
    // lastError_.
    ThreadSelections(const ThreadSelections&) = delete;
    ThreadSelections& operator=(const ThreadSelections&) = delete;
    ~ThreadSelections()
    {
        Forget();
        if (context_) xmlXPathFreeContext(context_);
    }

    xmlXPathContextPtr Context()
    {
        if (!context_) {
            context_ = xmlXPathNewContext(nullptr);
            if (!context_) Fail(E_OUTOFMEMORY, L"No memory for a selection");
            context_->userData = &lastError_;
            context_->error = &OnXPathError;
        }
        return context_;
    }
    // Null with LastError() when the text does not compile.
    xmlXPathCompExprPtr Compile(const std::string& xpath)
    {
        // A hit leaves lastError_ as it was, so the caller clears it before evaluating, as Select
        // does.
        if (const auto found = compiled_.find(xpath); found != compiled_.end()) return found->second;
        lastError_.clear();
        xmlXPathCompExprPtr compiled = xmlXPathCtxtCompile(Context(), X(xpath));
        if (!compiled) return nullptr;
        // The new expression is not in the map yet and survives the clearing. Pointers from
        // earlier calls do not, so none may be kept across a call to Compile.
        if (compiled_.size() >= kMaxCompiled) Forget();
        compiled_.emplace(xpath, compiled);
        return compiled;
    }
    std::string& LastError() { return lastError_; }

    // Binds the prefixes to the context unless it holds them already: most selections in a row
    // come with the same prefixes, and binding them anew takes a copy of each into a new table.
    void BindPrefixes(const Prefixes& declared, const std::map<std::string, std::string>& native)
    {
        xmlXPathContextPtr context = Context();
        if (bound_ && boundDeclared_ == declared && boundNative_ == native) return;
        // A binding left over from another document would let an undeclared prefix resolve.
        // Compiled expressions stay usable, and native names cannot overwrite declared ones, as
        // NativePrefix refuses a name already taken.
        xmlXPathRegisteredNsCleanup(context);
        for (const auto& [prefix, uri] : declared) xmlXPathRegisterNs(context, X(prefix), X(uri));
        for (const auto& [prefix, uri] : native) xmlXPathRegisterNs(context, X(prefix), X(uri));
        boundDeclared_ = declared;
        boundNative_ = native;
        bound_ = true;
    }

private:
    void Forget()
    {
        for (auto& entry : compiled_) xmlXPathFreeCompExpr(entry.second);
        compiled_.clear();
    }

    xmlXPathContextPtr context_ = nullptr;
    std::unordered_map<std::string, xmlXPathCompExprPtr> compiled_;
    std::string lastError_;
    bool bound_ = false;
    Prefixes boundDeclared_;
    std::map<std::string, std::string> boundNative_;
};

ThreadSelections& Selections()
{
    thread_local ThreadSelections selections;
    return selections;
}

// Reads the declarations from left to right. For xmlns:p='u' the index is 5 after the keyword, the
// prefix starts at 6, the quotes are at 8 and 10, the URI is the one character at 9, and reading
// goes on at 11. An empty text gives an empty list.
Prefixes ParseNamespaces(const std::wstring& text)
{
    std::vector<std::pair<std::string, std::string>> parsed;
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < text.size() && std::iswspace(text[i])) ++i;
    };
    for (skipSpace(); i < text.size(); skipSpace()) {
        if (text.compare(i, 5, L"xmlns") != 0) BadNamespaces(text, L"expected xmlns");
        i += 5;
        std::wstring prefix;
        if (i < text.size() && text[i] == L':') {
            std::size_t start = ++i;
            while (i < text.size() && IsNcNameChar(text[i])) ++i;
            prefix = text.substr(start, i - start);
            if (prefix.empty()) BadNamespaces(text, L"missing prefix");
        }
        skipSpace();
        if (i >= text.size() || text[i] != L'=') BadNamespaces(text, L"expected '='");
        ++i;
        skipSpace();
        if (i >= text.size() || (text[i] != L'\'' && text[i] != L'"')) BadNamespaces(text, L"expected a quoted URI");
        // The URI ends at the next quote of the kind that opened it, so it may contain the other
        // kind.
        std::size_t close = text.find(text[i], i + 1);
        if (close == std::wstring::npos) BadNamespaces(text, L"unterminated URI");
        std::wstring uri = text.substr(i + 1, close - i - 1);
        i = close + 1;
        if (!prefix.empty()) parsed.emplace_back(WideToUtf8(prefix), WideToUtf8(uri));
    }
    return parsed;
}

}  // namespace

// Drops what was derived from the declarations or the language. Both translation maps are keyed by
// the expression alone, so an old entry would be returned under the new settings.
void XmlSelectionContext::Forget()
{
    translated_.clear();
    translatedNative_.clear();
    nativeGeneration_ = 0;
    nativePrefixes_.clear();
}

void XmlSelectionContext::SetNamespaces(const std::wstring& text)
{
    // Documents of a kind declare the same namespaces: the thread parses each text once, and the
    // text's number stands for it in the translations the thread shares between documents.
    thread_local std::unordered_map<std::wstring, std::shared_ptr<const DeclaredNamespaces>> parsed;
    // Starts at 1 because SharedTranslation writes 0 for a document without declarations; atomic
    // because all threads draw from it.
    static std::atomic<std::uint64_t> nextNumber{1};
    auto found = parsed.find(text);
    if (found == parsed.end()) {
        // A malformed text throws here, before any member changes, so the document keeps its
        // former namespaces.
        auto declared =
            std::make_shared<const DeclaredNamespaces>(DeclaredNamespaces{ParseNamespaces(text), nextNumber++});
        // Documents hold their set by shared_ptr and do not notice. A text parsed again gets a new
        // number, which costs another translation but cannot confuse two texts.
        if (parsed.size() >= kMaxCompiled) parsed.clear();
        found = parsed.emplace(text, std::move(declared)).first;
    }
    declared_ = found->second;
    namespacesText_ = text;
    Forget();
}

void XmlSelectionContext::SetLanguage(const std::wstring& language)
{
    if (language != L"XSLPattern" && language != L"XPath")
        Fail(E_FAIL, L"Invalid SelectionLanguage '" + language + L"': XSLPattern or XPath");
    bool xpath = language == L"XPath";
    // The same expression differs between the languages: without a name index, a[0] becomes
    // *[name()='a'][1] from XSLPattern, while XPath takes it as it stands.
    if (xpath != xpath_) Forget();
    xpath_ = xpath;
}

const XmlSelectionContext::Prefixes& XmlSelectionContext::Declared() const
{
    static const Prefixes kNone;
    return declared_ ? declared_->prefixes : kNone;
}

// Expects nativePrefixes_ to hold the prefixes of the translation about to run. The caller resets
// doc and node after the evaluation.
xmlXPathContextPtr XmlSelectionContext::Bind(xmlNodePtr contextNode)
{
    ThreadSelections& selections = Selections();
    xmlXPathContextPtr context = selections.Context();
    context->doc = doc_;
    context->node = contextNode;
    selections.BindPrefixes(Declared(), nativePrefixes_);
    return context;
}

std::string XmlSelectionContext::Translate(const std::wstring& expression, const XmlNameIndex* names,
                                           Consulted& consulted)
{
    XmlSelectionTranslator::Names rules;
    rules.declared = [this](const std::string& prefix) {
        for (const auto& entry : Declared())
            if (entry.first == prefix) return true;
        return false;
    };
    // Without an index the rule stays unset and element names are compared as written. With one,
    // each question is recorded even when the answer is no URI, because the answer shapes the text
    // and is checked before the text is reused.
    if (names)
        rules.written = [this, names, &consulted](const std::string& prefix) -> std::optional<std::string> {
            std::optional<std::string> uri = names->UniqueUri(prefix);
            consulted.emplace_back(prefix, uri);
            return NativePrefix(prefix, uri);
        };
    try {
        return XmlSelectionTranslator::Translate(WideToUtf8(expression), rules);
    } catch (const XmlSelectionTranslator::SyntaxError& e) {
        Fail(E_FAIL, L"Invalid selection '" + expression + L"': " + Wide(e.what()) + L" at position " +
                         std::to_wstring(e.position));
    }
}

// No URI stays nullopt, which makes the translator compare the written name; an empty URI is
// passed on and gives a bare name. Otherwise p becomes _sel-p, the empty prefix becomes _sel-, and
// the URI is noted for Bind.
std::optional<std::string> XmlSelectionContext::NativePrefix(const std::string& prefix,
                                                             const std::optional<std::string>& uri)
{
    if (!uri || uri->empty()) return uri;
    std::string bound = kNativePrefix + prefix;
    for (const auto& entry : Declared())
        if (entry.first == bound) return std::nullopt;  // the selection namespaces use the name
    nativePrefixes_.emplace(bound, *uri);
    return bound;
}

const std::string& XmlSelectionContext::Translation(const std::wstring& expression, const XmlNameIndex* names)
{
    if (xpath_) names = nullptr;
    if (names && names->generation() != nativeGeneration_) {
        // The native prefixes may stand for other namespaces now.
        translatedNative_.clear();
        // Emptied together with the translations: a cached text whose prefix is no longer bound
        // would fail when evaluated.
        nativePrefixes_.clear();
        nativeGeneration_ = names->generation();
    }
    Translations& translations = names ? translatedNative_ : translated_;
    if (auto found = translations.find(expression); found != translations.end()) return found->second;
    std::string xpath = xpath_ ? WideToUtf8(expression) : SharedTranslation(expression, names);
    // Clearing comes before the insertion, so the returned reference stays valid until a later
    // call clears the map.
    if (translations.size() >= kMaxCompiled) translations.clear();
    return translations.emplace(expression, std::move(xpath)).first->second;
}

std::string XmlSelectionContext::SharedTranslation(const std::wstring& expression, const XmlNameIndex* names)
{
    // A translation depends on the declarations, the expression and the answers the document's
    // names gave to the questions the translation asked them, and every document of a kind asks
    // for the same ones: the thread keeps them across documents, and takes one again for a
    // document whose names answer those questions alike.
    struct Shared {
        std::string xpath;
        Consulted consulted;
    };
    thread_local std::unordered_map<std::wstring, Shared> shared;
    // For //a with names and no declarations the key is 1:0, a line break and //a. The number ends
    // at the first line break, so different inputs cannot share a key.
    std::wstring key = (names ? L"1:" : L"0:") + std::to_wstring(declared_ ? declared_->number : 0);
    key.append(1, L'\n').append(expression);
    if (const auto found = shared.find(key); found != shared.end() && AnswersAlike(found->second.consulted, names)) {
        // The cached text uses prefixes this document may not have noted yet. NativePrefix decides
        // as it did before, since the key fixes the declarations and AnswersAlike the URIs.
        for (const auto& [prefix, uri] : found->second.consulted) NativePrefix(prefix, uri);
        return found->second.xpath;
    }
    Consulted consulted;
    std::string xpath = Translate(expression, names, consulted);
    if (shared.size() >= kMaxCompiled) shared.clear();
    shared.insert_or_assign(std::move(key), Shared{xpath, std::move(consulted)});
    return xpath;
}

// An empty list matches with or without an index: a translation that asked nothing depends on the
// key alone.
bool XmlSelectionContext::AnswersAlike(const Consulted& consulted, const XmlNameIndex* names)
{
    for (const auto& [prefix, uri] : consulted)
        if (!names || names->UniqueUri(prefix) != uri) return false;
    return true;
}

std::vector<xmlNodePtr> XmlSelectionContext::Select(xmlNodePtr contextNode, const std::wstring& expression,
                                                    const XmlNameIndex* names)
{
    const std::string& xpath = Translation(expression, names);
    ThreadSelections& selections = Selections();
    xmlXPathContextPtr context = Bind(contextNode);
    xmlXPathCompExprPtr compiled = selections.Compile(xpath);
    if (!compiled) Fail(E_FAIL, L"Invalid selection '" + expression + L"': " + Wide(selections.LastError()));
    // A cached expression leaves an older message in place, and OnXPathError would keep that one
    // instead of the new.
    selections.LastError().clear();
    xmlXPathObjectPtr result = xmlXPathCompiledEval(compiled, context);
    context->doc = nullptr;  // no dangling document in the thread's context
    context->node = nullptr;
    if (!result) Fail(E_FAIL, L"Selection '" + expression + L"' failed: " + Wide(selections.LastError()));
    std::vector<xmlNodePtr> nodes;
    bool isNodeSet = result->type == XPATH_NODESET;
    if (isNodeSet && result->nodesetval) {
        nodes.reserve(result->nodesetval->nodeNr);
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlNodePtr node = result->nodesetval->nodeTab[i];
            // Namespace nodes in a result are copies that libxml2 frees with the result, so their
            // pointers must not be returned.
            if (node->type != XML_NAMESPACE_DECL) nodes.push_back(node);
        }
    }
    // Freed before the type check can throw. The nodes returned belong to the document, not to the
    // result.
    xmlXPathFreeObject(result);
    if (!isNodeSet) Fail(E_FAIL, L"Selection '" + expression + L"' does not return nodes");
    return nodes;
}

}  // namespace quillon::xml
