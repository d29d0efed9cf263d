// The process's global interface table: an interface pointer registered on the thread that owns
// it is fetched, marshalled for the fetching thread, anywhere else in the process.
#pragma once

#include <mutex>

#include "platform/com/ComPtr.h"
#include "platform/com/GlobalInterfaceTable.h"

class CGIT {
public:
    // Creates the table; when that fails the wrapper stays empty and tries again on first use.
    CGIT();
    CGIT(const CGIT&) = delete;
    CGIT& operator=(const CGIT&) = delete;
    virtual ~CGIT();

    static CGIT& GetInstance();

    // The cookie of the new entry. A failed registration raises CBaseException 548; a table that
    // cannot be created raises _com_error E_POINTER.
    DWORD RegisterInterface(IUnknown* object, REFIID iid);
    // The interface with one reference for the caller, or null (cookie 0, revoked, failed fetch).
    // A table that cannot be created raises _com_error E_POINTER.
    void* GetInterface(DWORD cookie, REFIID iid);
    template <class I>
    ComPtr<I> GetInterface(DWORD cookie)
    {
        ComPtr<I> result;
        result.Attach(static_cast<I*>(GetInterface(cookie, I::iid)));
        return result;
    }
    // Ignores cookie 0 and any failure.
    void RevokeInterface(DWORD cookie);

private:
    // The table, created when missing; null when it cannot be created.
    IGlobalInterfaceTable* Table();
    IGlobalInterfaceTable* TableOrThrow();

    std::mutex m_creation;  // the first use may come from several threads at once
    ComPtr<IGlobalInterfaceTable> m_pGIT;
};

CGIT& GetGIT();
