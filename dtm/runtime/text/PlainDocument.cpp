/*
 * Builds XML documents from a text or a file and turns a parse failure into one exception. Both
 * loaders take a configured document from CreatePlainDocument, load into it, and on a false result
 * read the parse error from that same document. The location passes through each step, so the
 * exception names the caller rather than this helper.
 */
#include "dtm/runtime/text/PlainDocument.h"

#include <cwchar>
#include <iterator>
#include <string>

#include "dtm/runtime/errors/BaseException.h"

namespace {

[[noreturn]] void ThrowParseError(const XmlDocument& document, LocationLine where)
{
    throw CBaseException(where, ErrorCode::InvalidXml, FormatParseError(document.parseError()));
}

}  // namespace

_bstr_t FormatParseError(const XmlParseError& error)
{
    wchar_t code[16];
    // The cast gives %x the unsigned value it needs: -1 prints as ffffffff, and eight digits fit
    // the buffer.
    std::swprintf(code, std::size(code), L"%x", static_cast<unsigned int>(error.errorCode));
    std::wstring report = L"Error #: " + std::wstring(code);
    report += L"\n Line #: " + std::to_wstring(error.line);
    report += L"\n LinePos #: " + std::to_wstring(error.linepos);
    report += L"\n Position in File #: " + std::to_wstring(error.filepos);
    if (!error.reason.empty()) report += L"\n Reason in File #: " + error.reason;
    if (!error.srcText.empty()) report += L"\n Source Text #: " + error.srcText;
    if (!error.url.empty()) report += L"\n Document URL #: " + error.url;
    return _bstr_t(report);
}

XmlDocument CreatePlainDocument(LocationLine where)
{
    XmlDocument document;
    // An exception from Create and a null document end in the same error below.
    try {
        document = XmlDocument::Create();
    } catch (...) {
        document = nullptr;
    }
    if (!document) throw CBaseException(where, ErrorCode::ComObjectFailed, L"CLSID_DOMDocument30");
    // The loaders test the load result at once, which needs the parse finished on return.
    document.setAsync(false);
    document.setResolveExternals(false);
    document.setValidateOnParse(false);
    return document;
}

XmlDocument LoadPlainDocument(const _bstr_t& text, LocationLine where)
{
    XmlDocument document = CreatePlainDocument(where);
    if (!document.loadXML(text)) ThrowParseError(document, where);
    return document;
}

XmlDocument LoadPlainDocumentFile(const _bstr_t& path, LocationLine where)
{
    XmlDocument document = CreatePlainDocument(where);
    if (!document.load(path)) ThrowParseError(document, where);
    return document;
}
