// The class registry file as the frame reads and changes it: the frame looks the DTM class up
// (its ProgID, class key and library), and registering a library writes a key. A registry that
// cannot be read answers every call with the registry's error and is never written over; one
// that can keeps everything it held through a change.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "fuzz/FuzzCheck.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "tests/frame/TempFolder.h"

namespace fuzz {
namespace {

namespace registry = quillon::com::registry;

const frametest::TempFolder& Folder()
{
    static const frametest::TempFolder folder;
    return folder;
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the frame learns from the registry about the DTM class.
struct Lookup {
    HRESULT progId = S_OK;
    CLSID classId{};
    HRESULT library = S_OK;
    std::wstring path;
    std::vector<std::wstring> classes;

    bool operator==(const Lookup&) const = default;
};

Lookup LookUp()
{
    Lookup found;
    found.progId = CLSIDFromProgID(L"Quillon.DTMCore", &found.classId);
    found.library = registry::GetValue(L"CLSID\\" + GuidToString(found.classId) + L"\\InprocServer32", L"", found.path);
    found.classes = registry::SubKeys(L"CLSID");
    return found;
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::setenv("QUILLON_CLASS_REGISTRY", fuzz::Folder().File("classes.reg").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fuzz;
    const std::string path = Folder().File("classes.reg");
    const std::string bytes = Text(data, size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    const Lookup before = LookUp();
    const HRESULT written = registry::SetValue(L"Fuzz\\Added", L"value", L"1");
    if (FAILED(written)) {
        Check(FileText(path) == bytes, "a registry that cannot be changed is left as it was");
        return 0;
    }
    std::wstring value;
    Check(registry::GetValue(L"Fuzz\\Added", L"value", value) == S_OK && value == L"1", "a written value reads back");
    Check(LookUp() == before, "a change keeps what the registry held");
    return 0;
}
