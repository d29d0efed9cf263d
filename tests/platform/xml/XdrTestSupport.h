// Helpers of the XDR tests: documents parsed straight with libxml2, and a scratch folder.
#pragma once

#include <libxml/tree.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/xml/XdrValidator.h"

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

// A folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Writes a file below the folder, creating its folders.
    std::string Write(const std::string& relativePath, std::string_view text) const;

private:
    std::filesystem::path path_;
};
