// Internal: writes nodes and documents as text.
//
// Elements are written as <name attributes>children</name>, or <name attributes/> without
// children; attribute values in double quotes. Every element declares the namespaces it or
// its attributes use that are not declared by what was already written around it (an element
// in no namespace below a default namespace writes xmlns=""), so any element written alone
// loads again with the same names and namespaces.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <libxml/tree.h>

namespace quillon::xml {

class XmlWriter {
public:
    // A document: each top-level node followed by "\r\n".
    static std::wstring Write(xmlNodePtr node);

private:
    void Tree(xmlNodePtr root);
    void Open(xmlNodePtr element, bool empty);
    void Close(xmlNodePtr element);
    void Leaf(xmlNodePtr node);
    void EnsureDeclared(const xmlNs* ns, std::size_t elementMark);
    void EnsureNoDefault(std::size_t elementMark);
    void Declaration(const xmlChar* prefix, const xmlChar* href);
    void Name(const xmlNode* node);
    void Escaped(const xmlChar* text, bool attribute);

    std::wstring out_;
    std::vector<std::pair<const xmlChar*, const xmlChar*>> scope_;  // prefix, href written
    std::vector<std::size_t> marks_;  // scope_ size at each open element
};

}  // namespace quillon::xml
