/*
 * Keeps the process's class objects in one mutex-guarded table. Registering hands out the cookie
 * that revoking takes, while lookup goes by class id.
 */
#include "platform/com/ClassObjectTable.h"

#include <map>
#include <mutex>

#include "platform/base/ProcessLifetime.h"

namespace {

struct Registration {
    CLSID clsid;
    ComPtr<IUnknown> classObject;
};

struct Table {
    std::mutex lock;
    std::map<DWORD, Registration> byCookie;
    DWORD nextCookie = 1;
};

Table& Registered()
{
    static auto& table =
        quillon::ProcessLifetime<Table>("servers' threads may still look up or revoke class objects at exit");
    return table;
}

}  // namespace

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD, DWORD, DWORD* cookie)
{
    if (!classObject || !cookie) return E_INVALIDARG;
    Table& table = Registered();
    std::lock_guard lock(table.lock);
    *cookie = table.nextCookie++;
    table.byCookie.emplace(*cookie, Registration{clsid, classObject});
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie)
{
    // A last release can run the object's own code, which would block on the mutex if it called
    // back into this table; declaring this before the guard puts the release after the unlock.
    ComPtr<IUnknown> revoked;  // released after the lock
    Table& table = Registered();
    std::lock_guard lock(table.lock);
    auto it = table.byCookie.find(cookie);
    if (it == table.byCookie.end()) return E_INVALIDARG;
    revoked = std::move(it->second.classObject);
    table.byCookie.erase(it);
    return S_OK;
}

namespace quillon::com {

HRESULT GetRegisteredClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    ComPtr<IUnknown> classObject;
    {
        Table& table = Registered();
        std::lock_guard lock(table.lock);
        // The map runs by ascending cookie: with cookies 1 and 3 for one class, 1 answers until it
        // is revoked, then 3.
        for (const auto& entry : table.byCookie)
            if (entry.second.clsid == clsid) {
                classObject = entry.second.classObject;
                break;
            }
    }
    if (!classObject) return REGDB_E_CLASSNOTREG;
    // The local reference keeps the object alive should another thread revoke it after the unlock.
    return classObject->QueryInterface(riid, object);
}

}  // namespace quillon::com
