// The record of a failed load: what went wrong and where.
#pragma once

#include <string>

#include "platform/base/BaseTypes.h"

// Error codes of a failed load (XmlParseError::errorCode). The reason text names the fault.
#define QUILLON_XML_HR(x) static_cast<HRESULT>(static_cast<std::uint32_t>(x))
constexpr HRESULT XML_E_NOTWELLFORMED = QUILLON_XML_HR(0xC00CE501);     // syntax, encoding, bad character
constexpr HRESULT XML_E_MISSINGROOT = QUILLON_XML_HR(0xC00CE558);       // no top level element
constexpr HRESULT XML_E_UNDECLAREDPREFIX = QUILLON_XML_HR(0xC00CE01D);  // prefix without declaration
constexpr HRESULT XML_E_DTDPROHIBITED = QUILLON_XML_HR(0xC00CE5A0);     // any DOCTYPE is refused
constexpr HRESULT XML_E_LIMITEXCEEDED = QUILLON_XML_HR(0xC00CE5A1);     // too large or too deep
constexpr HRESULT XML_E_INVALIDAGAINSTSCHEMA = QUILLON_XML_HR(0xC00CE00D);  // for schema validators
constexpr HRESULT XML_E_FILENOTFOUND = QUILLON_XML_HR(0x800C0006);      // load(): file cannot be read
#undef QUILLON_XML_HR

// The limits every load enforces.
constexpr std::size_t kXmlMaxDocumentBytes = 64u * 1024u * 1024u;
constexpr int kXmlMaxDepth = 256;
constexpr std::size_t kXmlMaxAttributes = 256;  // in one start tag, namespace declarations included

struct XmlParseError {
    HRESULT errorCode = S_OK;  // S_OK after a successful load
    long line = 0;             // 1-based
    long linepos = 0;          // 1-based character position in the line
    long filepos = 0;          // 0-based character position in the text
    std::wstring reason;       // the parser's message
    std::wstring srcText;      // the text of the line where the error is
    std::wstring url;          // the file of load(), empty for loadXML()
};
