// Translation of the default selection language into XPath 1.0 for libxml2.
//
// The rules (see XmlDocument.h for the language):
//   "Name"      -> *[name()='Name']          written without prefix: no or default namespace
//   "p:Name"    -> p:Name                    p declared in the selection namespaces
//               -> *[name()='p:Name']        p not declared: the prefix as written
//   "p:*"       -> p:*  or  *[starts-with(name(),'p:')]
//   "@p:name"   -> @p:name  or  @*[name()='p:name']
// Comparing written names node by node is slow; where the document guarantees that a written
// prefix (or none) stands for exactly one namespace, the caller names an XPath prefix bound to
// it and the name is tested natively: "Name" -> w:Name, "Name" -> Name (no namespace).
//   "[n]"       -> [n+1]                     a number alone is a 0-based index
//   "." + predicates -> self::node()[...]
//   end() -> last(), index() -> (position()-1), $eq$ -> =, $and$ -> and, ...
// Everything else keeps its XPath meaning ("//" at the start already searches the whole
// document from any context).
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillon::xml {

class XmlSelectionTranslator {
public:
    // Thrown for an expression that is not in the language; position is a byte offset.
    class SyntaxError : public std::runtime_error {
    public:
        SyntaxError(const std::string& what, std::size_t position)
            : std::runtime_error(what), position(position) {}
        std::size_t position;
    };

    struct Names {
        // Whether the selection namespaces bind the prefix.
        std::function<bool(const std::string& prefix)> declared;
        // For element names written with the prefix ("" for none) and not declared: the XPath
        // prefix to test them with natively ("" for no namespace), or nullopt to compare
        // written names. Null: always compare written names.
        std::function<std::optional<std::string>(const std::string& prefix)> written;
    };

    // expression is UTF-8; so is the result.
    static std::string Translate(std::string_view expression, const Names& names);
};

}  // namespace quillon::xml
