// The version resource of a library or program file: the texts that its build placed in the
// file's "quillon_version" section with QUILLON_VERSION_RESOURCE, as names and values ("ProductName",
// "FileVersion", ...). A file of another build carries none.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace quillon {

using VersionTexts = std::map<std::wstring, std::wstring>;

// Nothing when the file cannot be read, is no ELF file of this machine's class or carries no
// version resource.
std::optional<VersionTexts> ReadVersionResource(const std::wstring& path);

}  // namespace quillon

// Places the version resource of the module whose sources hold it: UTF-8 texts, each name and
// value closed by "\0", for example QUILLON_VERSION_RESOURCE("ProductName\0Quillon DTM\0").
// One per module; it must sit in a source of the module itself, not of a library it links.
#define QUILLON_VERSION_RESOURCE(texts)                                                                  \
    [[gnu::used, gnu::section("quillon_version")]] static const char quillonVersionResource[] = texts
