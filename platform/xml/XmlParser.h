// Internal: the one safe way text becomes a libxml2 document.
//
// No DOCTYPE is accepted (the parse stops at it), nothing external is loaded, no entity is
// expanded, depth, size and the attributes of a tag are bounded, and undeclared prefixes are
// errors. The first error becomes the parse-error record.
#pragma once

#include <string>
#include <string_view>

#include <libxml/tree.h>

#include "platform/xml/XmlParseError.h"

namespace quillon::xml {

class XmlParser {
public:
    struct Options {
        bool text = false;  // wide text converted to UTF-8: any declared encoding is ignored
        bool preserveWhiteSpace = false;
        std::wstring url;
    };

    // A new document the caller frees, or null with error filled. An XML declaration becomes
    // the processing instruction "xml" at the head of the document; unless white space is
    // preserved, text nodes of white space only are dropped (xml:space="preserve" keeps them).
    static xmlDocPtr Parse(std::string_view bytes, const Options& options, XmlParseError& error);
    // The error of a text larger than kXmlMaxDocumentBytes, for a file refused before reading.
    static XmlParseError TooLarge(const std::wstring& url);

    // The line position (1-based) just after the start tag of an element that Parse read; 0 for
    // any other node. Schema validation reports its failures there.
    static long StartTagEnd(const xmlNode* element);
    // Fills filepos and srcText of a record whose line and linepos are set, from the parsed text.
    static void Locate(std::string_view bytes, XmlParseError& error);
};

}  // namespace quillon::xml
