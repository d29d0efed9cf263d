// Documents read without schema validation straight from the platform's DOM: the runtime's own
// files (the log configuration, the language tables) and the XML loader's documents start here.
#pragma once

#include "dtm/runtime/errors/LocationLine.h"
#include "platform/com/Bstr.h"
#include "platform/xml/XmlDocument.h"

// The parse error as one report: "Error #: <hex>", line, position, reason, source text, URL.
_bstr_t FormatParseError(const XmlParseError& error);

// A new synchronous document that neither validates nor resolves externals; raises 534 at the
// caller's location when none can be made.
XmlDocument CreatePlainDocument(LocationLine where = {});

// The text, or the file at path, as a document without validation; raises 526 at the caller's
// location and the parse error's report as text when it is not well-formed.
XmlDocument LoadPlainDocument(const _bstr_t& text, LocationLine where = {});
XmlDocument LoadPlainDocumentFile(const _bstr_t& path, LocationLine where = {});
