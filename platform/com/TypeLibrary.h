// A library's type library: its dual interfaces and creatable classes by id, name and help text.
// There is no compiler of type libraries here, so each library describes its own in code (as it
// describes its dialogs); the same description is written into the class registry when the
// library registers itself and read back as type information (the class information a control
// gives its container).
//
// The registry keys are those of a registered type library: "TypeLib\{libid}\1.0" with the help
// text, "...\0\win32" naming the library's file; and the proxy/stub of each interface:
// "Interface\{iid}" with the interface's name, its marshaller (the type library's) and the
// library it is described in.
#pragma once

#include <string>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"

constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = static_cast<HRESULT>(0x8002802Bu);

struct TypeLibraryInterface {
    IID iid{};
    std::wstring name;  // "IUICtrl"
    std::wstring helpString;
};

struct TypeLibraryClass {
    CLSID clsid{};
    std::wstring name;  // "UICtrl"
    std::wstring helpString;
    IID defaultInterface{};
};

struct TypeLibrary {
    GUID libid{};
    WORD majorVersion = 1;
    WORD minorVersion = 0;
    std::wstring name;        // "QuillonOnlineLib"
    std::wstring helpString;  // "QuillonOnline 1.0 Type Library"
    std::vector<TypeLibraryInterface> interfaces;
    std::vector<TypeLibraryClass> classes;

    std::wstring VersionText() const;  // "1.0"
};

// The kinds of type a type information describes (the ones a type library here holds).
enum TYPEKIND { TKIND_DISPATCH = 4, TKIND_COCLASS = 5 };
constexpr WORD TYPEFLAG_FCANCREATE = 0x2;
constexpr WORD TYPEFLAG_FDUAL = 0x40;
constexpr int IMPLTYPEFLAG_FDEFAULT = 0x1;
using MEMBERID = LONG;
constexpr MEMBERID MEMBERID_NIL = -1;
using HREFTYPE = DWORD;

struct TYPEATTR {
    GUID guid{};
    TYPEKIND typekind = TKIND_DISPATCH;
    WORD cImplTypes = 0;  // a class: its interfaces; an interface: 0 (its IDispatch base is not in the library)
    WORD wTypeFlags = 0;
    WORD wMajorVerNum = 0;
    WORD wMinorVerNum = 0;
};

struct ITypeLib;

// One type of the library. Only what a container reads of a control's class is here.
struct ITypeInfo : IUnknown {
    QUILLON_INTERFACE(ITypeInfo, IUnknown, "00020401-0000-0000-C000-000000000046");
    // Free with ReleaseTypeAttr.
    virtual HRESULT GetTypeAttr(TYPEATTR** attributes) = 0;
    virtual void ReleaseTypeAttr(TYPEATTR* attributes) = 0;
    // The class's implemented interfaces by index (TYPE_E_ELEMENTNOTFOUND past the last).
    virtual HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* type) = 0;
    virtual HRESULT GetImplTypeFlags(UINT index, int* flags) = 0;
    virtual HRESULT GetRefTypeInfo(HREFTYPE type, ITypeInfo** info) = 0;
    // MEMBERID_NIL: the type's own name and help text; any pointer may be null.
    virtual HRESULT GetDocumentation(MEMBERID member, BSTR* name, BSTR* docString, DWORD* helpContext,
                                     BSTR* helpFile) = 0;
    virtual HRESULT GetContainingTypeLib(ITypeLib** library, UINT* index) = 0;
};

struct ITypeLib : IUnknown {
    QUILLON_INTERFACE(ITypeLib, IUnknown, "00020402-0000-0000-C000-000000000046");
    // The interfaces first, then the classes, each in the description's order.
    virtual UINT GetTypeInfoCount() = 0;
    virtual HRESULT GetTypeInfo(UINT index, ITypeInfo** info) = 0;
    virtual HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) = 0;
    // Index -1: the library's own name and help text.
    virtual HRESULT GetDocumentation(int index, BSTR* name, BSTR* docString, DWORD* helpContext, BSTR* helpFile) = 0;
};

// The type library of a description (copied into the object).
HRESULT LoadTypeLibrary(const TypeLibrary& description, ITypeLib** library);

// Registration in the class registry; each stops at the first failing write and answers it.
HRESULT RegisterTypeLib(const TypeLibrary& library, const std::wstring& modulePath);
HRESULT UnRegisterTypeLib(const TypeLibrary& library);
HRESULT RegisterProxyStub(const TypeLibrary& library);
HRESULT UnregisterProxyStub(const TypeLibrary& library);
