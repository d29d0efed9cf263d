/*
 * Replaces attribute values of the form "{key}" with language text, in one pass over the
 * attributes of a document. The overload without names passes an empty list, which the other one
 * takes as no restriction.
 */
#include "dtm/xml/Translator.h"

#include <algorithm>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "platform/xml/XmlNodeList.h"

namespace {

// The key of a value of the form "{key}"; false for any other value.
bool KeyInBraces(const std::wstring& value, std::wstring& key)
{
    // The size test comes first because front and back need a non-empty string; "{}" passes with
    // an empty key.
    if (value.size() < 2 || value.front() != L'{' || value.back() != L'}') return false;
    key = value.substr(1, value.size() - 2);
    return true;
}

}  // namespace

void CTranslator::TranslateAttributeValues(const XmlNode& node)
{
    TranslateAttributeValues(node, {});
}

void CTranslator::TranslateAttributeValues(const XmlNode& node, const std::vector<std::wstring>& names)
{
    if (!node)
        throw CBaseException(FixedLocation(L"CTranslator::TranslateAttributeValues"), ErrorCode::InvalidArgument,
                             _bstr_t());
    // The leading "//" starts at the document root, so the node only tells which document is
    // meant.
    const XmlNodeList attributes = node.selectNodes(L"//@*");
    for (long i = 0; i < attributes.length(); ++i) {
        XmlNode attribute = attributes.item(i);
        if (!attribute) continue;
        if (!names.empty() && std::find(names.begin(), names.end(), attribute.nodeName()) == names.end()) continue;
        std::wstring key;
        if (KeyInBraces(_bstr_t(attribute.nodeValue()).str(), key))
            attribute.setNodeValue(_variant_t(GetLanguageSupport()->GetText(key)));
    }
}
