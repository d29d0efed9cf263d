// Helpers of the XDR tests: documents parsed by the XML layer's parser, and files of schemas.
#pragma once

#include <libxml/tree.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/xml/XdrValidator.h"
#include "tests/frame/TempFolder.h"

struct XmlDocDeleter {
    void operator()(xmlDocPtr document) const { xmlFreeDoc(document); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocDeleter>;

// Parses a well-formed text (the test fails when it is not).
XmlDoc ParseXml(std::string_view text);

// The attribute's value, or "<none>".
std::string AttributeOf(xmlNodePtr element, const char* name, const char* namespaceUri = nullptr);

// The first element of the given local name, in document order.
xmlNodePtr FindElement(xmlDocPtr document, std::string_view localName);

// Writes a file below a scratch folder, creating its folders; returns its path.
std::string WriteFile(const frametest::TempFolder& folder, const std::string& relativePath, std::string_view text);
