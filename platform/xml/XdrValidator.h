// Validation of a parsed document against the XDR schemas of a schema cache.
//
// An element whose namespace has a schema in the cache is checked against that schema's
// element type of the same name; an element in an "x-schema:" namespace without a schema fails.
// Element types check
// - their attributes: declared ones against their data type (enumerations against dt:values),
//   required ones for presence, undeclared ones refused by a closed model; an open model accepts
//   attributes it does not name and checks those that a schema declares (an attribute written
//   with the prefix of the element's own namespace must be declared there);
// - their content: empty, textOnly (with an optional data type of the text), eltOnly (the child
//   elements that the content model names follow it: order seq or one with minOccurs and
//   maxOccurs, order many in any order and number, nested groups) or mixed (text and the named
//   children in any order and number). An open
//   model accepts further children: of its own namespace when the schema declares them (they are
//   then checked), of other namespaces always (checked when their schema declares them).
// Declared defaults of missing attributes are added to the document. The first failure in
// document order ends the validation.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/XdrSchemaCache.h"

enum class XdrErrorKind {
    None,
    NoSchema,               // a namespace whose schema the cache does not hold
    UndeclaredElement,      // an element that its schema does not declare
    UnexpectedElement,      // a child that the parent's content model does not allow here
    IncompleteContent,      // a child that the content model requires is missing
    UndeclaredAttribute,    // an attribute that the element type does not allow
    MissingAttribute,       // a required attribute is missing
    InvalidAttributeValue,  // an attribute value outside its data type or enumeration
    FixedAttributeValue,    // a required attribute with a default must have that value
    TextNotAllowed,         // text in an element of empty or eltOnly content
    ElementNotAllowed,      // an element inside one of empty or textOnly content
    InvalidText,            // text outside the element's data type
};

struct XdrValidationError {
    XdrErrorKind kind = XdrErrorKind::None;
    uint32_t code = 0;          // the parse-error code of the kind
    std::string reason;         // names the element (and the attribute) concerned
    xmlNodePtr node = nullptr;  // the element concerned (the parent for a missing child)
    long line = 0;              // its line in the source text, 0 when unknown
};

class XdrValidator {
public:
    explicit XdrValidator(const XdrSchemaCache& cache);
    explicit XdrValidator(std::shared_ptr<const XdrSchemaCache::Schemas> schemas);

    // Validates the whole document; false at the first failure (see Error).
    bool Validate(xmlDocPtr document);

    const XdrValidationError& Error() const { return error_; }
    // The namespaces of the schemas that the document used, in the order of first use.
    const std::vector<std::string>& UsedNamespaces() const { return used_; }

    // The data type that the schemas declare for an element's text or for an attribute ("i4",
    // "enumeration", ...); empty when they declare none.
    static std::string DataTypeOf(const XdrSchemaCache::Schemas& schemas, const xmlNode* node);

private:
    friend class XdrValidation;
    std::shared_ptr<const XdrSchemaCache::Schemas> schemas_;
    const XdrSchemaCache* cache_ = nullptr;  // for the reason why a schema is missing
    XdrValidationError error_;
    std::vector<std::string> used_;
};
