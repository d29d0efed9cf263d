/*
 * Serves type information from a plain description of a library and writes the registry entries
 * that announce it. LoadTypeLibrary copies the description into a TypeLib, which makes a TypeInfo
 * for a type when asked. Types share one numbering, interfaces first and classes after them, and
 * that index also serves as the HREFTYPE, so a class's reference to its interface resolves through
 * TypeLib::GetTypeInfo. The registration functions work from the description alone and need no
 * loaded library.
 */
#include "platform/com/TypeLibrary.h"

#include <memory>

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComObject.h"
#include "platform/com/Guid.h"

namespace reg = quillon::com::registry;

namespace {

// The library's interfaces are marshalled by the type-library marshaller.
constexpr CLSID kTypeLibraryMarshaller = MakeGuid("00020424-0000-0000-C000-000000000046");

using Description = std::shared_ptr<const TypeLibrary>;

// Copies each asked-for text into a new BSTR; a null pointer is not asked for.
HRESULT Document(const std::wstring& name, const std::wstring& help, BSTR* nameOut, BSTR* docOut, DWORD* helpContext,
                 BSTR* helpFile)
{
    // The caller owns each BSTR made here and frees it. No help file is ever named, so the context
    // is 0.
    if (nameOut) *nameOut = SysAllocString(name.c_str());
    if (docOut) *docOut = SysAllocString(help.c_str());
    if (helpContext) *helpContext = 0;
    if (helpFile) *helpFile = nullptr;
    return S_OK;
}

class TypeLib : public ComObject<TypeLib, ITypeLib> {
public:
    explicit TypeLib(Description description) : description_(std::move(description)) {}

    UINT GetTypeInfoCount() override
    {
        return static_cast<UINT>(description_->interfaces.size() + description_->classes.size());
    }
    HRESULT GetTypeInfo(UINT index, ITypeInfo** info) override;
    HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) override;
    HRESULT GetDocumentation(int index, BSTR* name, BSTR* docString, DWORD* helpContext, BSTR* helpFile) override;

    const TypeLibrary& Describe() const { return *description_; }

private:
    Description description_;
};

// The type at an index of its library: an interface, or a class after the interfaces.
class TypeInfo : public ComObject<TypeInfo, ITypeInfo> {
public:
    TypeInfo(TypeLib* library, UINT index) : library_(library), index_(index) {}

    HRESULT GetTypeAttr(TYPEATTR** attributes) override;
    // Must match the plain new in GetTypeAttr, whose result the caller holds until it is given
    // back here.
    void ReleaseTypeAttr(TYPEATTR* attributes) override { delete attributes; }
    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* type) override;
    HRESULT GetImplTypeFlags(UINT index, int* flags) override;
    HRESULT GetRefTypeInfo(HREFTYPE type, ITypeInfo** info) override { return library_->GetTypeInfo(type, info); }
    HRESULT GetDocumentation(MEMBERID member, BSTR* name, BSTR* docString, DWORD* helpContext, BSTR* helpFile) override;
    HRESULT GetContainingTypeLib(ITypeLib** library, UINT* index) override;

private:
    const TypeLibrary& Library() const { return library_->Describe(); }
    const TypeLibraryClass* Class() const
    {
        // With 2 interfaces and 1 class, index 2 is classes[0], while indexes 0 and 1 give null.
        // Null is how the other methods learn that the type is an interface.
        const std::size_t interfaces = Library().interfaces.size();
        return index_ >= interfaces ? &Library().classes[index_ - interfaces] : nullptr;
    }
    // Valid only after Class() returned null, since a class index lies past the end of this list.
    const TypeLibraryInterface& Interface() const { return Library().interfaces[index_]; }
    // The index of the class's default interface among the library's types.
    HRESULT DefaultInterfaceIndex(HREFTYPE* type) const;

    // Keeps the library alive, and with it the description that the references from Class() and
    // Interface() point into. The library holds no TypeInfo in return, so there is no cycle.
    ComPtr<TypeLib> library_;
    UINT index_;
};

HRESULT TypeLib::GetTypeInfo(UINT index, ITypeInfo** info)
{
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index >= GetTypeInfoCount()) return TYPE_E_ELEMENTNOTFOUND;
    return TypeInfo::CreateInstance(info, this, index);
}

HRESULT TypeLib::GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info)
{
    if (!info) return E_POINTER;
    *info = nullptr;
    // The index runs on from the interfaces into the classes, which keeps it in step with the
    // numbering of GetTypeInfo. With 2 interfaces, the first class is tried at 2.
    UINT index = 0;
    for (const TypeLibraryInterface& i : description_->interfaces) {
        if (i.iid == guid) return GetTypeInfo(index, info);
        ++index;
    }
    for (const TypeLibraryClass& c : description_->classes) {
        if (c.clsid == guid) return GetTypeInfo(index, info);
        ++index;
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TypeLib::GetDocumentation(int index, BSTR* name, BSTR* docString, DWORD* helpContext, BSTR* helpFile)
{
    // Here -1 stands for the library itself; from 0 on the index names a type, whose own
    // documentation is returned.
    if (index == -1)
        return Document(description_->name, description_->helpString, name, docString, helpContext, helpFile);
    ComPtr<ITypeInfo> info;
    if (index < 0) return TYPE_E_ELEMENTNOTFOUND;
    const HRESULT hr = GetTypeInfo(static_cast<UINT>(index), &info);
    return FAILED(hr) ? hr : info->GetDocumentation(MEMBERID_NIL, name, docString, helpContext, helpFile);
}

HRESULT TypeInfo::GetTypeAttr(TYPEATTR** attributes)
{
    if (!attributes) return E_POINTER;
    auto* made = new (std::nothrow) TYPEATTR;
    if (!made) return E_OUTOFMEMORY;
    made->wMajorVerNum = Library().majorVersion;
    made->wMinorVerNum = Library().minorVersion;
    if (const TypeLibraryClass* c = Class()) {
        made->guid = c->clsid;
        made->typekind = TKIND_COCLASS;
        // A class counts one implemented interface, its default, which matches
        // GetRefTypeOfImplType accepting index 0 alone.
        made->cImplTypes = 1;
        made->wTypeFlags = TYPEFLAG_FCANCREATE;
    } else {
        made->guid = Interface().iid;
        made->typekind = TKIND_DISPATCH;
        made->wTypeFlags = TYPEFLAG_FDUAL;
    }
    *attributes = made;
    return S_OK;
}

// Finds the class's default interface by its id. An interface type has none, and a class whose
// default interface is not in this library's list fails the same way; type is then left untouched.
HRESULT TypeInfo::DefaultInterfaceIndex(HREFTYPE* type) const
{
    const TypeLibraryClass* c = Class();
    if (!c) return TYPE_E_ELEMENTNOTFOUND;
    for (std::size_t i = 0; i < Library().interfaces.size(); ++i)
        if (Library().interfaces[i].iid == c->defaultInterface) {
            *type = static_cast<HREFTYPE>(i);
            return S_OK;
        }
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TypeInfo::GetRefTypeOfImplType(UINT index, HREFTYPE* type)
{
    if (!type) return E_POINTER;
    return index == 0 ? DefaultInterfaceIndex(type) : TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TypeInfo::GetImplTypeFlags(UINT index, int* flags)
{
    if (!flags) return E_POINTER;
    HREFTYPE type = 0;
    // The lookup is made just to learn whether the index is valid, as the sole implemented
    // interface is the default one. On failure the flags become 0.
    const HRESULT hr = GetRefTypeOfImplType(index, &type);
    *flags = SUCCEEDED(hr) ? IMPLTYPEFLAG_FDEFAULT : 0;
    return hr;
}

HRESULT TypeInfo::GetDocumentation(MEMBERID member, BSTR* name, BSTR* docString, DWORD* helpContext, BSTR* helpFile)
{
    // The library's types have no members of their own to document.
    if (member != MEMBERID_NIL) return TYPE_E_ELEMENTNOTFOUND;
    if (const TypeLibraryClass* c = Class())
        return Document(c->name, c->helpString, name, docString, helpContext, helpFile);
    return Document(Interface().name, Interface().helpString, name, docString, helpContext, helpFile);
}

HRESULT TypeInfo::GetContainingTypeLib(ITypeLib** library, UINT* index)
{
    if (!library) return E_POINTER;
    if (index) *index = index_;
    *library = library_.get();
    (*library)->AddRef();
    return S_OK;
}

std::wstring TypeLibKey(const TypeLibrary& library) { return L"TypeLib\\" + GuidToString(library.libid); }
std::wstring InterfaceKey(const TypeLibraryInterface& i) { return L"Interface\\" + GuidToString(i.iid); }

}  // namespace

std::wstring TypeLibrary::VersionText() const
{
    return std::to_wstring(majorVersion) + L"." + std::to_wstring(minorVersion);
}

HRESULT LoadTypeLibrary(const TypeLibrary& description, ITypeLib** library)
{
    if (!library) return E_POINTER;
    *library = nullptr;
    // The copy lets the caller's description change or go away while the library and its types are
    // in use.
    Description copy = std::make_shared<const TypeLibrary>(description);
    return TypeLib::CreateInstance(library, std::move(copy));
}

HRESULT RegisterTypeLib(const TypeLibrary& library, const std::wstring& modulePath)
{
    const std::wstring versionKey = TypeLibKey(library) + L"\\" + library.VersionText();
    HRESULT hr = reg::SetValue(versionKey, L"", library.helpString);
    // For version 1.0 the version key ends in \1.0, and the module path goes below it under
    // \0\win32. It is written only if the help string was.
    if (SUCCEEDED(hr)) hr = reg::SetValue(versionKey + L"\\0\\win32", L"", modulePath);
    return hr;
}

// Deletes the key above the version, so other registered versions of the same library go too.
HRESULT UnRegisterTypeLib(const TypeLibrary& library) { return reg::DeleteTree(TypeLibKey(library)); }

HRESULT RegisterProxyStub(const TypeLibrary& library)
{
    // Holds the first failure; the tests on it skip the writes that would follow, for later
    // interfaces as well. Entries already made stay.
    HRESULT hr = S_OK;
    for (const TypeLibraryInterface& i : library.interfaces) {
        const std::wstring key = InterfaceKey(i);
        if (SUCCEEDED(hr)) hr = reg::SetValue(key, L"", i.name);
        if (SUCCEEDED(hr)) hr = reg::SetValue(key + L"\\ProxyStubClsid32", L"", GuidToString(kTypeLibraryMarshaller));
        if (SUCCEEDED(hr)) hr = reg::SetValue(key + L"\\TypeLib", L"", GuidToString(library.libid));
        if (SUCCEEDED(hr)) hr = reg::SetValue(key + L"\\TypeLib", L"Version", library.VersionText());
    }
    return hr;
}

HRESULT UnregisterProxyStub(const TypeLibrary& library)
{
    // Stops at the first failure, so the interfaces after it keep their entries.
    for (const TypeLibraryInterface& i : library.interfaces)
        if (const HRESULT hr = reg::DeleteTree(InterfaceKey(i)); FAILED(hr)) return hr;
    return S_OK;
}
