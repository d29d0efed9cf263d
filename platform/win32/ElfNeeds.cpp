/*
 * Turns an open ELF file into the list of names its dynamic section holds. Control runs one way:
 * the file header is checked first, then the program headers lead to the dynamic section, whose
 * entries lead to the string table where the names lie. Sizes taken from the file are checked
 * before memory is set aside for them. A file of another kind comes back as foreign, and a
 * malformed one with a reason and no names.
 */
#include "platform/win32/ElfNeeds.h"

#include <elf.h>
#include <endian.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

#if defined(__x86_64__)
constexpr Elf64_Half kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr Elf64_Half kMachine = EM_AARCH64;
#else
// On any other machine only a header that itself says EM_NONE matches, so ordinary libraries come
// back as foreign.
constexpr Elf64_Half kMachine = EM_NONE;
#endif

// No real library's tables come near these; a file that claims more is not read whole.
constexpr std::size_t kMostHeaders = 4096;
constexpr std::size_t kMostDynamicBytes = 1 << 20;
constexpr std::size_t kMostStringBytes = 16 << 20;

// Loops because pread may return fewer bytes than asked. The file's end inside the range counts as
// failure, so true means the whole buffer is filled.
bool ReadAt(int fd, void* to, std::size_t size, std::uint64_t offset)
{
    auto* bytes = static_cast<char*>(to);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ThisSystemsKind(const Elf64_Ehdr& header)
{
    return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
           header.e_ident[EI_DATA] == (BYTE_ORDER == LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB) &&
           header.e_machine == kMachine;
}

// The file offset of the address `address` in the file's loaded segments; false where none holds it.
bool OffsetOf(const std::vector<Elf64_Phdr>& headers, Elf64_Addr address, std::uint64_t& offset)
{
    // The lower bound is tested first, so the unsigned subtraction cannot wrap. p_filesz is the
    // limit, not p_memsz, since the zero-filled tail has no bytes in the file. With p_vaddr 0x2000
    // and p_offset 0x1000, address 0x2340 gives offset 0x1340.
    for (const Elf64_Phdr& header : headers)
        if (header.p_type == PT_LOAD && address >= header.p_vaddr && address - header.p_vaddr < header.p_filesz) {
            offset = header.p_offset + (address - header.p_vaddr);
            return true;
        }
    return false;
}

class Reader {
public:
    explicit Reader(int fd) : fd_(fd) {}
    ElfNeeds Read()
    {
        Elf64_Ehdr header{};
        // A file too short for a whole header counts as foreign too, not as malformed.
        if (!ReadAt(fd_, &header, sizeof header, 0) || !ThisSystemsKind(header)) {
            needs_.foreign = true;
            return needs_;
        }
        if (header.e_type != ET_DYN) return Fail("it is no shared library (its ELF type is not ET_DYN)");
        // The headers are read as one array of Elf64_Phdr, which holds only if the file's entry
        // size is the same.
        if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0 || header.e_phnum > kMostHeaders)
            return Fail("its program headers are malformed");
        std::vector<Elf64_Phdr> headers(header.e_phnum);
        if (!ReadAt(fd_, headers.data(), headers.size() * sizeof(Elf64_Phdr), header.e_phoff))
            return Fail("its program headers lie beyond its end");
        const Elf64_Phdr* dynamic = nullptr;
        for (const Elf64_Phdr& each : headers)
            if (each.p_type == PT_DYNAMIC) dynamic = &each;
        // A library that needs nothing and names nothing may have no dynamic section.
        if (!dynamic) return needs_;
        if (dynamic->p_filesz > kMostDynamicBytes || dynamic->p_filesz % sizeof(Elf64_Dyn) != 0)
            return Fail("its dynamic section is malformed");
        std::vector<Elf64_Dyn> entries(dynamic->p_filesz / sizeof(Elf64_Dyn));
        if (!ReadAt(fd_, entries.data(), entries.size() * sizeof(Elf64_Dyn), dynamic->p_offset))
            return Fail("its dynamic section lies beyond its end");
        return Names(headers, entries);
    }

private:
    ElfNeeds Fail(const std::string& why)
    {
        // Drops names gathered so far, so a reason never comes with half a list.
        needs_ = {};
        needs_.why = why;
        return needs_;
    }

    ElfNeeds Names(const std::vector<Elf64_Phdr>& headers, const std::vector<Elf64_Dyn>& entries)
    {
        Elf64_Addr table = 0;
        std::uint64_t size = 0;
        bool any = false;
        // A first pass finds the string table, because DT_STRTAB may stand after the entries whose
        // names need it.
        for (const Elf64_Dyn& entry : entries) {
            if (entry.d_tag == DT_NULL) break;
            if (entry.d_tag == DT_STRTAB) table = entry.d_un.d_ptr;
            if (entry.d_tag == DT_STRSZ) size = entry.d_un.d_val;
            any = any || entry.d_tag == DT_NEEDED || entry.d_tag == DT_RUNPATH || entry.d_tag == DT_RPATH ||
                  entry.d_tag == DT_SONAME;
        }
        if (!any) return needs_;
        std::uint64_t offset = 0;
        // DT_STRTAB holds a memory address, which must be mapped to a file offset before reading.
        if (table == 0 || size == 0 || size > kMostStringBytes || !OffsetOf(headers, table, offset))
            return Fail("its dynamic section names no string table it holds");
        strings_.resize(size);
        if (!ReadAt(fd_, strings_.data(), size, offset)) return Fail("its string table lies beyond its end");
        for (const Elf64_Dyn& entry : entries) {
            if (entry.d_tag == DT_NULL) break;
            std::string text;
            const bool named = entry.d_tag == DT_NEEDED || entry.d_tag == DT_RUNPATH || entry.d_tag == DT_RPATH ||
                               entry.d_tag == DT_SONAME;
            if (named && !StringAt(entry.d_un.d_val, text))
                return Fail("a name in its dynamic section lies outside its string table");
            if (entry.d_tag == DT_NEEDED) needs_.needed.push_back(text);
            // The flag tells an entry with an empty text from no entry at all. If a tag repeats,
            // the last one stands, while DT_NEEDED names add up in file order.
            if (entry.d_tag == DT_RUNPATH) needs_.runPath = text, needs_.hasRunPath = true;
            if (entry.d_tag == DT_RPATH) needs_.rPath = text, needs_.hasRPath = true;
            if (entry.d_tag == DT_SONAME) needs_.soName = text, needs_.hasSoName = true;
        }
        return needs_;
    }

    // Needs strings_ filled. In an 11-byte table "\0libm.so.6\0", offset 1 gives "libm.so.6",
    // offset 4 gives "m.so.6", and offset 11 is refused.
    bool StringAt(std::uint64_t at, std::string& text) const
    {
        if (at >= strings_.size()) return false;
        const void* end = std::memchr(strings_.data() + at, '\0', strings_.size() - at);
        if (!end) return false;
        text.assign(strings_.data() + at, static_cast<const char*>(end));
        return true;
    }

    int fd_;
    ElfNeeds needs_;
    std::vector<char> strings_;
};

}  // namespace

ElfNeeds ReadElfNeeds(int fd) { return Reader(fd).Read(); }
