// A library's type library: its types read back as type information, its registration and the
// proxy/stub of its interfaces written and removed; and the storage a control's state is kept in.
#include <gtest/gtest.h>

#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "platform/com/Storage.h"
#include "platform/com/TypeLibrary.h"
#include "tests/platform/com/TempRegistry.h"

namespace comtest {
namespace {

namespace reg = quillon::com::registry;

// The four ids differ only in their last byte, 60 to 63, so a comparison that stops short of the
// end would mix them up.
constexpr GUID kLibid = MakeGuid("6A1D2E30-51C4-4F7B-9E02-7D3C8B1A4F60");
constexpr IID kFirst = MakeGuid("6A1D2E30-51C4-4F7B-9E02-7D3C8B1A4F61");
constexpr IID kSecond = MakeGuid("6A1D2E30-51C4-4F7B-9E02-7D3C8B1A4F62");
constexpr CLSID kClass = MakeGuid("6A1D2E30-51C4-4F7B-9E02-7D3C8B1A4F63");

// Two interfaces; the class's default is the second, so an index mix-up shows.
TypeLibrary Library()
{
    return TypeLibrary{
        .libid = kLibid,
        .name = L"ProbeLib",
        .helpString = L"Probe 1.0 Type Library",
        .interfaces = {{kFirst, L"IFirst", L"IFirst Interface"}, {kSecond, L"ISecond", L"ISecond Interface"}},
        .classes = {{kClass, L"Probe", L"Probe Class", kSecond}},
    };
}

// MEMBERID_NIL asks for the documentation of the type itself and not of a member. The nulls are
// out values this helper does not want.
std::wstring Name(ITypeInfo* info)
{
    _bstr_t name;
    EXPECT_EQ(info->GetDocumentation(MEMBERID_NIL, name.GetAddress(), nullptr, nullptr, nullptr), S_OK);
    return std::wstring(name);
}

TEST(TypeLibrary, TheClassNamesItsDefaultInterfaceAndUnknownIdsAreNotFound)
{
    ComPtr<ITypeLib> library;
    ASSERT_EQ(LoadTypeLibrary(Library(), &library), S_OK);
    // Two interfaces and one class make three types.
    EXPECT_EQ(library->GetTypeInfoCount(), 3u);
    _bstr_t name, help;
    // Index -1 stands for the library itself; indexes from 0 up name its types.
    EXPECT_EQ(library->GetDocumentation(-1, name.GetAddress(), help.GetAddress(), nullptr, nullptr), S_OK);
    EXPECT_EQ(std::wstring(name), L"ProbeLib");
    EXPECT_EQ(std::wstring(help), L"Probe 1.0 Type Library");

    ComPtr<ITypeInfo> coclass;
    ASSERT_EQ(library->GetTypeInfoOfGuid(kClass, &coclass), S_OK);
    EXPECT_EQ(Name(coclass), L"Probe");
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(coclass->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
    // The library holds two interfaces, but the class lists only its default one.
    EXPECT_EQ(attributes->cImplTypes, 1);
    // The attributes belong to the type information that handed them out and must go back to it,
    // after the last read of them.
    coclass->ReleaseTypeAttr(attributes);
    HREFTYPE reference = 0;
    // The default interface is reached in two steps: implemented type 0 gives a reference handle,
    // and GetRefTypeInfo turns the handle into type information. An answer of IFirst here would
    // mean the class's interface id was ignored.
    ASSERT_EQ(coclass->GetRefTypeOfImplType(0, &reference), S_OK);
    int flags = 0;
    EXPECT_EQ(coclass->GetImplTypeFlags(0, &flags), S_OK);
    EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT);
    ComPtr<ITypeInfo> byDefault;
    ASSERT_EQ(coclass->GetRefTypeInfo(reference, &byDefault), S_OK);
    EXPECT_EQ(Name(byDefault), L"ISecond");
    EXPECT_EQ(coclass->GetRefTypeOfImplType(1, &reference), TYPE_E_ELEMENTNOTFOUND);

    ComPtr<ITypeLib> containing;
    // Starts at 9, an index this library does not have, so finding 1 afterwards proves that the
    // call wrote it.
    UINT index = 9;
    EXPECT_EQ(byDefault->GetContainingTypeLib(&containing, &index), S_OK);
    EXPECT_EQ(containing.get(), library.get());
    EXPECT_EQ(index, 1u);

    ComPtr<ITypeInfo> missing;
    // The library's own id is not the id of a type in it, and with three types the last valid
    // index is 2.
    EXPECT_EQ(library->GetTypeInfoOfGuid(kLibid, &missing), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(library->GetTypeInfo(3, &missing), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(byDefault->GetDocumentation(1, nullptr, nullptr, nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);
}

// An empty name reads the key's default value. A failed read gives a text that none of the
// expectations use, so a missing key shows up as a plain mismatch.
std::wstring Value(const std::wstring& key, const std::wstring& name = L"")
{
    std::wstring value;
    return SUCCEEDED(reg::GetValue(key, name, value)) ? value : L"<missing>";
}

TEST(TypeLibrary, RegistrationAndTheProxyStubWriteTheirKeysAndRemoveThem)
{
    // Must come before the first registration call, since it redirects the registry file that the
    // calls below write to.
    TempRegistry registry;
    const TypeLibrary library = Library();
    const std::wstring libid = GuidToString(kLibid);
    ASSERT_EQ(RegisterTypeLib(library, L"/opt/probe/libProbe.so"), S_OK);
    ASSERT_EQ(RegisterProxyStub(library), S_OK);
    EXPECT_EQ(Value(L"TypeLib\\" + libid + L"\\1.0"), L"Probe 1.0 Type Library");
    EXPECT_EQ(Value(L"TypeLib\\" + libid + L"\\1.0\\0\\win32"), L"/opt/probe/libProbe.so");
    for (const auto& [iid, name] : {std::pair{kFirst, L"IFirst"}, std::pair{kSecond, L"ISecond"}}) {
        const std::wstring key = L"Interface\\" + GuidToString(iid);
        EXPECT_EQ(Value(key), name);
        EXPECT_EQ(Value(key + L"\\ProxyStubClsid32"), L"{00020424-0000-0000-C000-000000000046}");
        EXPECT_EQ(Value(key + L"\\TypeLib"), libid);
        EXPECT_EQ(Value(key + L"\\TypeLib", L"Version"), L"1.0");
    }

    // Removing the type library comes first, so that the interface keys can be seen to survive it;
    // UnregisterProxyStub then has to clear both of them.
    ASSERT_EQ(UnRegisterTypeLib(library), S_OK);
    EXPECT_FALSE(reg::KeyExists(L"TypeLib\\" + libid));
    EXPECT_TRUE(reg::KeyExists(L"Interface\\" + GuidToString(kFirst))) << "the proxy/stub is removed on its own";
    ASSERT_EQ(UnregisterProxyStub(library), S_OK);
    EXPECT_FALSE(reg::KeyExists(L"Interface\\" + GuidToString(kFirst)));
    EXPECT_FALSE(reg::KeyExists(L"Interface\\" + GuidToString(kSecond)));
}

TEST(MemoryStorage, StreamsAreKeptByNameAndNeitherReplacedNorInventedUnasked)
{
    ComPtr<IStorage> storage;
    ASSERT_EQ(CreateMemoryStorage(&storage), S_OK);
    ComPtr<IStream> contents;
    ComPtr<IStream> again;
    // Opening comes before creating, to show that a read of an absent stream does not quietly make
    // one.
    EXPECT_EQ(storage->OpenStream(L"Contents", nullptr, STGM_READ, 0, &again), STG_E_FILENOTFOUND);
    ASSERT_EQ(storage->CreateStream(L"Contents", STGM_READWRITE, 0, 0, &contents), S_OK);
    EXPECT_EQ(contents->Write("abc", 3, nullptr), S_OK);
    EXPECT_EQ(storage->CreateStream(L"Contents", STGM_READWRITE, 0, 0, &again), STG_E_FILEALREADYEXISTS);
    // Writing left the first pointer's position at 3, yet the stream opened here has to read from
    // the start to return all three bytes.
    ASSERT_EQ(storage->OpenStream(L"Contents", nullptr, STGM_READ, 0, &again), S_OK);
    // Four zeroed bytes for a read of three, so the text is still terminated for EXPECT_STREQ.
    char read[4] = {};
    ULONG count = 0;
    EXPECT_EQ(again->Read(read, 3, &count), S_OK);
    EXPECT_STREQ(read, "abc");
    ASSERT_EQ(storage->CreateStream(L"Contents", STGM_CREATE | STGM_READWRITE, 0, 0, &again), S_OK);
    STATSTG stat{};
    // STATFLAG_NONAME leaves the name out, so there is no string to free afterwards.
    EXPECT_EQ(again->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 0u) << "STGM_CREATE replaces the stream";
}

}  // namespace
}  // namespace comtest
