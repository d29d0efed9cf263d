// COM error information: IErrorInfo per thread, and the _com_error exception.
#pragma once

#include <string>

#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"

struct IErrorInfo : IUnknown {
    QUILLON_INTERFACE(IErrorInfo, IUnknown, "1CF2B120-547D-101B-8E65-08002B2BD119");
    virtual HRESULT GetGUID(GUID* guid) = 0;
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;
};

struct ICreateErrorInfo : IUnknown {
    QUILLON_INTERFACE(ICreateErrorInfo, IUnknown, "22F03340-547D-101B-8E65-08002B2BD119");
    virtual HRESULT SetGUID(REFGUID guid) = 0;
    virtual HRESULT SetSource(LPOLESTR source) = 0;
    virtual HRESULT SetDescription(LPOLESTR description) = 0;
    virtual HRESULT SetHelpFile(LPOLESTR helpFile) = 0;
    virtual HRESULT SetHelpContext(DWORD helpContext) = 0;
};

// An object that leaves error information on the thread for the failures of some interfaces:
// S_OK for those, S_FALSE for the others.
struct ISupportErrorInfo : IUnknown {
    QUILLON_INTERFACE(ISupportErrorInfo, IUnknown, "DF0B3D60-548F-101B-8E65-08002B2BD119");
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;
};

HRESULT CreateErrorInfo(ICreateErrorInfo** info);
// The calling thread's error information: SetErrorInfo replaces it (null clears);
// GetErrorInfo hands it out and clears it, S_FALSE when there is none.
HRESULT SetErrorInfo(DWORD reserved, IErrorInfo* info);
HRESULT GetErrorInfo(DWORD reserved, IErrorInfo** info);
// Leaves error information with the source and description on the calling thread and returns hr:
// the failure's cause (a path, a line, the system's reason) for whoever reports the HRESULT.
HRESULT FailWithErrorInfo(HRESULT hr, const std::wstring& source, const std::wstring& description);

// The system's message text of an HRESULT ("Unspecified error", "IDispatch error #3", ...).
std::wstring HResultMessage(HRESULT hr);

class _com_error {
public:
    explicit _com_error(HRESULT hr, IErrorInfo* info = nullptr, bool addRef = false);
    _com_error(const _com_error& other) = default;
    _com_error& operator=(const _com_error& other) = default;
    virtual ~_com_error() = default;

    HRESULT Error() const noexcept { return hr_; }
    WORD WCode() const noexcept;
    IErrorInfo* ErrorInfo() const;  // adds a reference; null when there is none
    _bstr_t Description() const;    // empty without error information
    _bstr_t Source() const;
    ::GUID Guid() const;
    const wchar_t* ErrorMessage() const;

private:
    HRESULT hr_;
    ComPtr<IErrorInfo> info_;
    mutable std::wstring message_;
};

// Throws _com_error for hr with the calling thread's error information.
[[noreturn]] void _com_issue_errorex(HRESULT hr, IUnknown* object, REFIID riid);
[[noreturn]] void _com_issue_error(HRESULT hr);
