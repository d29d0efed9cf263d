/*
 * Keeps one error information object per thread and turns HRESULTs into exceptions and readable
 * text. A failing function stores its source and description in the calling thread's slot and
 * returns the HRESULT. Whoever handles the failure takes the object out of the slot, which empties
 * it, so each stored object is delivered once. The exception then owns that object and reads its
 * texts from it on demand, while the message for the bare HRESULT comes from a fixed table or a
 * formatted fallback.
 */
#include "platform/com/ComError.h"

#include <cwchar>

#include "platform/com/ComObject.h"

namespace {

// Readable and writable side of one object: a creator fills it through ICreateErrorInfo, then
// queries the same object for IErrorInfo to publish it.
class CErrorInfo : public ComObject<CErrorInfo, IErrorInfo, ICreateErrorInfo> {
public:
    HRESULT GetGUID(::GUID* guid) override
    {
        if (!guid) return E_INVALIDARG;
        *guid = guid_;
        return S_OK;
    }
    HRESULT GetSource(BSTR* source) override { return Copy(source_, source); }
    HRESULT GetDescription(BSTR* description) override { return Copy(description_, description); }
    HRESULT GetHelpFile(BSTR* helpFile) override { return Copy(helpFile_, helpFile); }
    HRESULT GetHelpContext(DWORD* helpContext) override
    {
        if (!helpContext) return E_INVALIDARG;
        *helpContext = helpContext_;
        return S_OK;
    }
    HRESULT SetGUID(REFGUID guid) override
    {
        guid_ = guid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR source) override { return Set(source_, source); }
    HRESULT SetDescription(LPOLESTR description) override { return Set(description_, description); }
    HRESULT SetHelpFile(LPOLESTR helpFile) override { return Set(helpFile_, helpFile); }
    HRESULT SetHelpContext(DWORD helpContext) override
    {
        helpContext_ = helpContext;
        return S_OK;
    }

private:
    // Allocates a new BSTR that the caller must free. An empty field still gives an allocated
    // empty string, so a null result can only mean that memory ran out.
    static HRESULT Copy(const std::wstring& from, BSTR* to)
    {
        if (!to) return E_INVALIDARG;
        *to = SysAllocStringLen(from.data(), static_cast<UINT>(from.size()));
        return *to ? S_OK : E_OUTOFMEMORY;
    }
    // Copies the text up to its terminator, so the caller's buffer may go away afterwards. Null
    // clears the field.
    static HRESULT Set(std::wstring& to, LPOLESTR from)
    {
        to = from ? from : L"";
        return S_OK;
    }

    ::GUID guid_{};
    std::wstring source_, description_, helpFile_;
    DWORD helpContext_ = 0;
};

// The slot is created on a thread's first use and releases what it still holds when that thread
// ends. The reference returned is to the calling thread's own slot.
ComPtr<IErrorInfo>& ThreadErrorInfo()
{
    thread_local ComPtr<IErrorInfo> info;
    return info;
}

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** info)
{
    if (!info) return E_INVALIDARG;
    return CErrorInfo::CreateInstance(info);
}

HRESULT SetErrorInfo(DWORD, IErrorInfo* info)
{
    // The slot takes a reference of its own, so the caller keeps and still releases its own one.
    ThreadErrorInfo() = info;
    return S_OK;
}

HRESULT GetErrorInfo(DWORD, IErrorInfo** info)
{
    // Detach moves the slot's reference to the caller without an AddRef, and the caller must
    // release it. A second call in a row yields null and S_FALSE.
    if (!info) return E_INVALIDARG;
    *info = ThreadErrorInfo().Detach();
    return *info ? S_OK : S_FALSE;
}

// Returns hr unchanged, so a caller can fail and record the cause in one return statement.
HRESULT FailWithErrorInfo(HRESULT hr, const std::wstring& source, const std::wstring& description)
{
    ComPtr<ICreateErrorInfo> create;
    ComPtr<IErrorInfo> info;
    if (SUCCEEDED(CreateErrorInfo(&create))) {
        // The const_cast is sound because the setters only read the text and copy it.
        create->SetSource(const_cast<LPOLESTR>(source.c_str()));
        create->SetDescription(const_cast<LPOLESTR>(description.c_str()));
        create.QueryInterface(&info);
    }
    // Runs even when no object could be created: info is then null and clears the slot, so hr is
    // not paired with the details of an earlier failure.
    SetErrorInfo(0, info.get());
    return hr;
}

std::wstring HResultMessage(HRESULT hr)
{
    struct Entry {
        HRESULT hr;
        const wchar_t* text;
    };
    static const Entry table[] = {
        {S_OK, L"The operation completed successfully."},
        {S_FALSE, L"Incorrect function."},
        {E_NOTIMPL, L"Not implemented"},
        {E_NOINTERFACE, L"No such interface supported"},
        {E_POINTER, L"Invalid pointer"},
        {E_ABORT, L"Operation aborted"},
        {E_FAIL, L"Unspecified error"},
        {E_UNEXPECTED, L"Catastrophic failure"},
        {E_ACCESSDENIED, L"General access denied error"},
        {E_HANDLE, L"Invalid handle"},
        {E_OUTOFMEMORY, L"Not enough memory resources are available to complete this operation."},
        {E_INVALIDARG, L"The parameter is incorrect."},
        {CLASS_E_NOAGGREGATION, L"Class does not support aggregation (or class object is remote)"},
        {CLASS_E_CLASSNOTAVAILABLE, L"ClassFactory cannot supply requested class"},
        {REGDB_E_CLASSNOTREG, L"Class not registered"},
        {REGDB_E_READREGDB, L"Could not read key from registry"},
        {REGDB_E_WRITEREGDB, L"Could not write key to registry"},
        {REGDB_E_KEYMISSING, L"Could not find the key in the registry"},
        {CO_E_NOTINITIALIZED, L"CoInitialize has not been called."},
        {CO_E_CLASSSTRING, L"Invalid class string"},
        {CO_E_DLLNOTFOUND, L"DLL for class not found"},
        {CO_E_ERRORINDLL, L"Error in the DLL"},
        {CO_E_OBJNOTCONNECTED, L"Object is not connected to server"},
        {RPC_E_CHANGED_MODE, L"Cannot change thread mode after it is set."},
        {RPC_E_WRONG_THREAD, L"The application called an interface that was marshalled for a different thread."},
        {RPC_E_DISCONNECTED, L"The object invoked has disconnected from its clients."},
        {DISP_E_TYPEMISMATCH, L"Type mismatch."},
        {DISP_E_OVERFLOW, L"Out of present range."},
        {DISP_E_BADVARTYPE, L"Bad variable type."},
        {STG_E_INVALIDFUNCTION, L"Unable to perform requested operation."},
        {STG_E_FILENOTFOUND, L"The file could not be found."},
        {STG_E_ACCESSDENIED, L"Access Denied."},
        {STG_E_INVALIDPOINTER, L"Invalid pointer error."},
        {STG_E_MEDIUMFULL, L"There is insufficient disk space to complete operation."},
        {STG_E_READFAULT, L"A disk error occurred during a read operation."},
        {STG_E_WRITEFAULT, L"A disk error occurred during a write operation."},
        {STG_E_SEEKERROR, L"An error occurred during a seek operation."},
        {STG_E_INVALIDPARAMETER, L"Invalid parameter error."},
        {STG_E_CANTSAVE, L"Can't save."},
        {HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), L"The data area passed to a system call is too small."},
        {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), L"The system cannot find the file specified."},
        {HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), L"The system cannot find the path specified."},
    };
    // The table goes first, so a listed code keeps its own text whatever its facility.
    for (const Entry& e : table)
        if (e.hr == hr) return e.text;
    wchar_t buf[64];
    // Interface-defined codes count from 0x200: 0x80040203 has code 0x203 and gives "IDispatch
    // error #3". An unlisted 0x8000FFF0 has another facility and gives "Unknown error 0x8000FFF0".
    if (HRESULT_FACILITY(hr) == FACILITY_ITF && HRESULT_CODE(hr) >= 0x200)
        std::swprintf(buf, 64, L"IDispatch error #%u", HRESULT_CODE(hr) - 0x200);
    else
        std::swprintf(buf, 64, L"Unknown error 0x%08X", static_cast<unsigned>(hr));
    return buf;
}

// Without addRef the exception adopts the caller's reference, which the caller must not release;
// with it the exception adds its own.
_com_error::_com_error(HRESULT hr, IErrorInfo* info, bool addRef) : hr_(hr)
{
    if (addRef)
        info_ = info;
    else
        info_.Attach(info);
}

// Undoes the same 0x200 offset that HResultMessage uses, so 0x80040203 gives 3. Zero is ambiguous:
// it stands for code 0x200 itself as well as for an HRESULT outside the range.
WORD _com_error::WCode() const noexcept
{
    return HRESULT_FACILITY(hr_) == FACILITY_ITF && HRESULT_CODE(hr_) >= 0x200
               ? static_cast<WORD>(HRESULT_CODE(hr_) - 0x200)
               : 0;
}

IErrorInfo* _com_error::ErrorInfo() const
{
    if (info_) info_->AddRef();
    return info_.get();
}

_bstr_t _com_error::Description() const
{
    BSTR text = nullptr;
    if (info_) info_->GetDescription(&text);
    // The false hands the allocated string to the wrapper instead of copying it; text stays null
    // when there is no error information.
    return _bstr_t(text, false);
}

_bstr_t _com_error::Source() const
{
    BSTR text = nullptr;
    if (info_) info_->GetSource(&text);
    return _bstr_t(text, false);
}

::GUID _com_error::Guid() const
{
    ::GUID guid{};
    if (info_) info_->GetGUID(&guid);
    return guid;
}

const wchar_t* _com_error::ErrorMessage() const
{
    // Built on the first call and kept in the object, so the returned pointer stays valid only as
    // long as this exception does and is not assigned to.
    if (message_.empty()) message_ = HResultMessage(hr_);
    return message_.c_str();
}

void _com_issue_errorex(HRESULT hr, IUnknown*, REFIID)
{
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK) info = nullptr;
    // GetErrorInfo's reference passes straight to the exception, as addRef defaults to false, so
    // no Release belongs here. The thread's slot is empty from then on.
    throw _com_error(hr, info);
}

// Unlike _com_issue_errorex, this leaves the thread's slot untouched and throws without error
// information.
void _com_issue_error(HRESULT hr) { throw _com_error(hr); }
