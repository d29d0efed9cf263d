/*
 * Finds one named section in an ELF file and splits its bytes into a map of names to values. The
 * file header leads to the section table, that table to the section names, and the matching name
 * to the texts. Offsets and sizes come from the file, so a short read ends the search with
 * nothing.
 */
#include "platform/base/VersionResource.h"

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <type_traits>
#include <vector>

#include "platform/base/Utf8.h"

namespace quillon {
namespace {

constexpr char kSection[] = "quillon_version";
// A version resource is a few texts; anything larger is not one of ours.
constexpr std::uint64_t kLargestSection = 64 * 1024;
constexpr std::uint16_t kMostSections = 4096;

using Header = std::conditional_t<sizeof(void*) == 8, Elf64_Ehdr, Elf32_Ehdr>;
using SectionHeader = std::conditional_t<sizeof(void*) == 8, Elf64_Shdr, Elf32_Shdr>;
constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

bool ReadAt(std::ifstream& file, std::uint64_t offset, void* target, std::uint64_t size)
{
    // A short read leaves the stream failed, and a failed stream refuses to seek, so the state is
    // cleared before each read.
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(static_cast<char*>(target), static_cast<std::streamsize>(size));
    return static_cast<std::uint64_t>(file.gcount()) == size;
}

std::optional<std::string> Contents(std::ifstream& file, const SectionHeader& section)
{
    // Checked before the string is allocated; the table of section names is held to the same
    // limit.
    if (section.sh_type == SHT_NOBITS || section.sh_size > kLargestSection) return std::nullopt;
    std::string bytes(section.sh_size, '\0');
    if (!ReadAt(file, section.sh_offset, bytes.data(), bytes.size())) return std::nullopt;
    return bytes;
}

VersionTexts Parse(const std::string& bytes)
{
    VersionTexts texts;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t nameEnd = bytes.find('\0', at);
        // An empty name ends the list: after "A\0B\0" the literal's own closing zero stands where
        // the next name would begin.
        if (nameEnd == std::string::npos || nameEnd == at) break;
        const std::size_t valueEnd = bytes.find('\0', nameEnd + 1);
        if (valueEnd == std::string::npos) break;
        texts[Utf8ToWide(std::string_view(bytes).substr(at, nameEnd - at))] =
            Utf8ToWide(std::string_view(bytes).substr(nameEnd + 1, valueEnd - nameEnd - 1));
        at = valueEnd + 1;
    }
    return texts;
}

}  // namespace

std::optional<VersionTexts> ReadVersionResource(const std::wstring& path)
{
    std::ifstream file(WideToUtf8(path), std::ios::binary);
    Header header{};
    if (!file || !ReadAt(file, 0, &header, sizeof header)) return std::nullopt;
    // The index check keeps sections[header.e_shstrndx] in range, and the entry size must match
    // because the table is read as an array.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != kClass ||
        header.e_shentsize != sizeof(SectionHeader) || header.e_shnum == 0 || header.e_shnum > kMostSections ||
        header.e_shstrndx >= header.e_shnum)
        return std::nullopt;
    std::vector<SectionHeader> sections(header.e_shnum);
    if (!ReadAt(file, header.e_shoff, sections.data(), sections.size() * sizeof(SectionHeader))) return std::nullopt;
    const std::optional<std::string> names = Contents(file, sections[header.e_shstrndx]);
    if (!names) return std::nullopt;
    for (const SectionHeader& section : sections) {
        // c_str() ends in a zero, so strcmp stops even where the table's last name is not closed.
        if (section.sh_name >= names->size() || std::strcmp(names->c_str() + section.sh_name, kSection) != 0) continue;
        const std::optional<std::string> bytes = Contents(file, section);
        return bytes ? std::optional<VersionTexts>(Parse(*bytes)) : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace quillon
