/*
 * Wraps COM's global interface table in one process-wide object, so that an interface registered
 * on one thread can be fetched on another. Registration yields a cookie, each fetch turns it into
 * a reference the caller must release, and revoking ends it; cookie 0 stands for no registration.
 */
#include "dtm/runtime/apartments/GIT.h"

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "platform/base/ProcessLifetime.h"
#include "platform/com/ClassRegistry.h"

namespace {

ComPtr<IGlobalInterfaceTable> CreateTable()
{
    ComPtr<IUnknown> unknown;
    if (FAILED(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_ALL, IUnknown::iid,
                                reinterpret_cast<void**>(&unknown))))
        return nullptr;
    if (FAILED(OleRun(unknown))) return nullptr;
    ComPtr<IGlobalInterfaceTable> table;
    if (FAILED(unknown.QueryInterface(&table))) return nullptr;
    return table;
}

}  // namespace

CGIT::CGIT() : m_pGIT(CreateTable()) {}

CGIT::~CGIT() = default;

CGIT& CGIT::GetInstance()
{
    static auto& instance = quillon::ProcessLifetime<CGIT>("threads of the library may still use it at exit");
    return instance;
}

CGIT& GetGIT() { return CGIT::GetInstance(); }

IGlobalInterfaceTable* CGIT::Table()
{
    std::lock_guard lock(m_creation);
    // Retries a creation that failed earlier, as when the first use came from a thread that had
    // not initialised COM.
    if (!m_pGIT) m_pGIT = CreateTable();
    return m_pGIT.get();
}

IGlobalInterfaceTable* CGIT::TableOrThrow()
{
    IGlobalInterfaceTable* table = Table();
    if (!table) throw _com_error(E_POINTER);
    return table;
}

DWORD CGIT::RegisterInterface(IUnknown* object, REFIID iid)
{
    DWORD cookie = 0;
    if (FAILED(TableOrThrow()->RegisterInterfaceInGlobal(object, iid, &cookie)))
        throw CBaseException(FixedLocation(L"CGIT::RegisterInterface"), ErrorCode::GITRegistrationFailed, _bstr_t());
    return cookie;
}

void* CGIT::GetInterface(DWORD cookie, REFIID iid)
{
    if (cookie == 0) return nullptr;
    void* object = nullptr;
    // A failed lookup gives null, but a missing table still throws, so callers must expect both.
    if (FAILED(TableOrThrow()->GetInterfaceFromGlobal(cookie, iid, &object))) return nullptr;
    return object;
}

void CGIT::RevokeInterface(DWORD cookie)
{
    if (cookie == 0) return;
    // The reference is copied under the lock and used outside it, because revoking may release the
    // object and run its code. No table is created here: without one, nothing was registered.
    ComPtr<IGlobalInterfaceTable> table;
    {
        std::lock_guard lock(m_creation);
        table = m_pGIT;
    }
    if (table) table->RevokeInterfaceFromGlobal(cookie);
}
