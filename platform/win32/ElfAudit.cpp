#include "platform/win32/ElfAudit.h"

#include <dlfcn.h>
#include <elf.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// No real library's tables come near these; a file that claims more is not read whole.
constexpr std::size_t kMostHeaders = 4096;
constexpr std::size_t kMostDynamicBytes = 1 << 20;
constexpr std::size_t kMostStringBytes = 16 << 20;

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

// This process's own kind, as the header of the library that holds this code says it in memory:
// its class, byte order and machine, whatever machine it runs on.
struct Kind {
    unsigned char elfClass = 0;
    unsigned char data = 0;
    Elf64_Half machine = 0;
};
Kind OwnKind()
{
    Kind kind;
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<const void*>(&ReadElfAudit), &info) || !info.dli_fbase) return kind;
    const auto* own = static_cast<const unsigned char*>(info.dli_fbase);
    kind.elfClass = own[EI_CLASS];
    kind.data = own[EI_DATA];
    std::memcpy(&kind.machine, own + offsetof(Elf64_Ehdr, e_machine), sizeof kind.machine);
    return kind;
}

// The file offset of the address `address` in the file's loaded segments; false where none holds it.
bool OffsetOf(const std::vector<Elf64_Phdr>& headers, Elf64_Addr address, std::uint64_t& offset)
{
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
    ElfAudit Read()
    {
        Elf64_Ehdr header{};
        const Kind own = OwnKind();
        // The class, byte order and machine sit where they sit in every ELF header.
        if (!ReadAt(fd_, &header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
            header.e_ident[EI_CLASS] != own.elfClass || header.e_ident[EI_DATA] != own.data ||
            header.e_machine != own.machine) {
            found_.foreign = true;
            return found_;
        }
        // A process of another class than this reader's is not judged by a guess.
        if (own.elfClass != ELFCLASS64) return Fail("libraries of a 32-bit process are not read here");
        if (header.e_type != ET_DYN) return Fail("it is no shared library (its ELF type is not ET_DYN)");
        if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0 || header.e_phnum > kMostHeaders)
            return Fail("its program headers are malformed");
        std::vector<Elf64_Phdr> headers(header.e_phnum);
        if (!ReadAt(fd_, headers.data(), headers.size() * sizeof(Elf64_Phdr), header.e_phoff))
            return Fail("its program headers lie beyond its end");
        const Elf64_Phdr* dynamic = nullptr;
        for (const Elf64_Phdr& each : headers)
            if (each.p_type == PT_DYNAMIC) dynamic = &each;
        // A library that needs nothing and names nothing may have no dynamic section.
        if (!dynamic) return found_;
        if (dynamic->p_filesz > kMostDynamicBytes || dynamic->p_filesz % sizeof(Elf64_Dyn) != 0)
            return Fail("its dynamic section is malformed");
        std::vector<Elf64_Dyn> entries(dynamic->p_filesz / sizeof(Elf64_Dyn));
        if (!ReadAt(fd_, entries.data(), entries.size() * sizeof(Elf64_Dyn), dynamic->p_offset))
            return Fail("its dynamic section lies beyond its end");
        return Audit(headers, entries);
    }

private:
    ElfAudit Fail(const std::string& why)
    {
        found_ = {};
        found_.why = why;
        return found_;
    }

    static bool Named(const Elf64_Dyn& entry) { return entry.d_tag == DT_AUDIT || entry.d_tag == DT_DEPAUDIT; }

    ElfAudit Audit(const std::vector<Elf64_Phdr>& headers, const std::vector<Elf64_Dyn>& entries)
    {
        Elf64_Addr table = 0;
        std::uint64_t size = 0;
        bool any = false;
        bool needs = false;
        for (const Elf64_Dyn& entry : entries) {
            if (entry.d_tag == DT_NULL) break;
            if (entry.d_tag == DT_STRTAB) table = entry.d_un.d_ptr;
            if (entry.d_tag == DT_STRSZ) size = entry.d_un.d_val;
            any = any || Named(entry);
            needs = needs || entry.d_tag == DT_NEEDED;
            found_.filters = found_.filters || entry.d_tag == DT_AUXILIARY || entry.d_tag == DT_FILTER;
        }
        found_.needsRead = !needs;
        if (!any && !needs) return found_;
        std::uint64_t offset = 0;
        const bool readable = table != 0 && size != 0 && size <= kMostStringBytes && OffsetOf(headers, table, offset);
        if (readable) {
            strings_.resize(size);
            if (!ReadAt(fd_, strings_.data(), size, offset)) strings_.clear();
        }
        // The names it needs, where they can be read; where not, the loader is asked.
        std::vector<std::string> needed;
        bool read = !strings_.empty();
        for (const Elf64_Dyn& entry : entries) {
            if (entry.d_tag == DT_NULL) break;
            std::string text;
            if (entry.d_tag == DT_NEEDED && read && (read = StringAt(entry.d_un.d_val, text))) needed.push_back(text);
        }
        if (needs && read) {
            found_.needed = std::move(needed);
            found_.needsRead = true;
        }
        if (!any) return found_;
        // Named, but where the loader would read the name there is none: refused all the same.
        if (!readable) return Fail("it names an audit library where its dynamic section holds no string table");
        if (strings_.empty()) return Fail("its string table lies beyond its end");
        for (const Elf64_Dyn& entry : entries) {
            if (entry.d_tag == DT_NULL) break;
            if (!Named(entry)) continue;
            std::string text;
            if (!StringAt(entry.d_un.d_val, text))
                return Fail("a name in its dynamic section lies outside its string table");
            found_.audit += (found_.audit.empty() ? "" : ", ") + text;
        }
        // An empty name names nothing the loader would load, but is said all the same.
        if (found_.audit.empty()) found_.audit = "\"\"";
        return found_;
    }

    bool StringAt(std::uint64_t at, std::string& text) const
    {
        if (at >= strings_.size()) return false;
        const void* end = std::memchr(strings_.data() + at, '\0', strings_.size() - at);
        if (!end) return false;
        text.assign(strings_.data() + at, static_cast<const char*>(end));
        return true;
    }

    int fd_;
    ElfAudit found_;
    std::vector<char> strings_;
};

}  // namespace

ElfAudit ReadElfAudit(int fd) { return Reader(fd).Read(); }
