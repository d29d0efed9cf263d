/*
 * Supplies the schema tests with parsed documents and scratch files. Parsed text comes back as an
 * owning XmlDoc, while the lookups return plain pointers into that tree, which dangle once the
 * XmlDoc is gone.
 */
#include "tests/platform/xml/XdrTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/xml/XmlParser.h"

XmlDoc ParseXml(std::string_view text)
{
    XmlParseError error;
    XmlDoc document(quillon::xml::XmlParser::Parse(text, quillon::xml::XmlParser::Options{}, error));
    EXPECT_TRUE(document) << "not well-formed: " << text;
    return document;
}

std::string AttributeOf(xmlNodePtr element, const char* name, const char* namespaceUri)
{
    xmlChar* value =
        xmlGetNsProp(element, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(namespaceUri));
    if (!value) return "<none>";
    std::string text(reinterpret_cast<const char*>(value));
    // xmlGetNsProp hands over a copy, which has to be released with xmlFree after the string is
    // filled.
    xmlFree(value);
    return text;
}

namespace {
xmlNodePtr FindIn(xmlNodePtr node, std::string_view localName)
{
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        if (reinterpret_cast<const char*>(node->name) == localName) return node;
        // Children are searched before the next sibling, which gives document order.
        if (xmlNodePtr found = FindIn(node->children, localName)) return found;
    }
    return nullptr;
}
}  // namespace

xmlNodePtr FindElement(xmlDocPtr document, std::string_view localName)
{
    return FindIn(xmlDocGetRootElement(document), localName);
}

std::string WriteFile(const frametest::TempFolder& folder, const std::string& relativePath, std::string_view text)
{
    std::filesystem::path file = std::filesystem::path(folder.Path()) / relativePath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
}
