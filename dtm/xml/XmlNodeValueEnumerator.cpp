/*
 * Init loads the text and selects once; the caller then steps with MoveNext and reads with
 * GetValue, MoveNext first.
 */
#include "dtm/xml/XmlNodeValueEnumerator.h"

#include "dtm/xml/XMLLoader.h"
#include "platform/com/ComError.h"

void CXmlNodeValueEnumerator::Init(const _bstr_t& xml, const _bstr_t& xpath, bool validate,
                                   INamespaceManager* namespaces)
{
    document_ = GetXMLLoader()->LoadFromString(xml, validate, namespaces);
    xpath_ = xpath;
    Select();
}

void CXmlNodeValueEnumerator::Select()
{
    nodes_ = document_.selectNodes(xpath_);
    nodes_.reset();
    // Drops the node of an earlier Init, so GetValue raises E_POINTER until the first MoveNext has
    // found one.
    current_ = nullptr;
}

bool CXmlNodeValueEnumerator::MoveNext()
{
    if (!nodes_) throw _com_error(E_POINTER);
    current_ = nodes_.nextNode();
    return static_cast<bool>(current_);
}

_variant_t CXmlNodeValueEnumerator::GetValue() const
{
    if (!current_) throw _com_error(E_POINTER);
    return current_.nodeValue();
}
