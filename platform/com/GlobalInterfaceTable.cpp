/*
 * Maps cookies to interface pointers so that one apartment can register an object and another can
 * fetch it. Registration decides whether an entry holds the pointer itself or a stub tied to an
 * apartment, and fetching follows that choice: a query on the pointer, a query on the stub's
 * object at home, or a new proxy elsewhere. One mutex guards the map and the cookie counter;
 * queries and final releases of entries run outside it. A static initializer registers the factory
 * that hands out the single table.
 */
#include "platform/com/GlobalInterfaceTable.h"

#include <mutex>
#include <unordered_map>

#include "platform/base/HashTables.h"
#include "platform/base/ProcessLifetime.h"
#include "platform/com/ClassObjectTable.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Proxy.h"

using namespace quillon::com;

namespace {

// One entry: a free-threaded object's pointer, or the stub of an object of an STA.
struct Entry {
    IID iid;
    ComPtr<IUnknown> agile;
    StubRef stub;
};

// The process's one table; it lives as long as the process, so its count is not kept.
class GlobalInterfaceTable final : public IGlobalInterfaceTable, public IAgileObject {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        // Both bases derive from IUnknown, so IUnknown is answered through the same base each
        // time, which keeps the object's COM identity stable. No AddRef follows because the counts
        // are constants.
        if (riid == IUnknown::iid || riid == IGlobalInterfaceTable::iid)
            *object = static_cast<IGlobalInterfaceTable*>(this);
        else if (riid == IAgileObject::iid)
            *object = static_cast<IAgileObject*>(this);
        return *object ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    HRESULT RegisterInterfaceInGlobal(IUnknown* object, REFIID riid, DWORD* cookie) override
    {
        if (!object || !cookie) return E_INVALIDARG;
        *cookie = 0;
        std::shared_ptr<Apartment> home = CurrentApartment();
        if (!home) return CO_E_NOTINITIALIZED;
        void* pointer = nullptr;
        if (HRESULT hr = object->QueryInterface(riid, &pointer); FAILED(hr)) return hr;
        auto* unknown = static_cast<IUnknown*>(pointer);
        Entry entry{riid, nullptr, nullptr};
        // A proxy is registered by the stub behind it, so a later fetch reaches the original
        // object instead of stacking a proxy on a proxy. The stub is read before the Release,
        // which may end the proxy.
        if (ProxyBase* proxy = AsProxy(unknown)) {
            entry.stub = proxy->GetStub();
            unknown->Release();
        } else if (IsMultithreaded(*home) || IsAgile(unknown)) {
            // Takes over the reference that QueryInterface returned, so no Release follows.
            entry.agile.Attach(unknown);
        } else {
            entry.stub = std::make_shared<Stub>(std::move(home), unknown);
        }
        std::lock_guard lock(lock_);
        // 0 never names an entry: if the counter wraps from 0xFFFFFFFF to 0, it steps on to 1.
        if (nextCookie_ == 0) ++nextCookie_;
        *cookie = nextCookie_++;
        entries_.emplace(*cookie, std::move(entry));
        return S_OK;
    }

    HRESULT RevokeInterfaceFromGlobal(DWORD cookie) override
    {
        Entry revoked;  // released after the lock: the release may run the object's code
        {
            std::lock_guard lock(lock_);
            auto it = entries_.find(cookie);
            if (it == entries_.end()) return E_INVALIDARG;
            revoked = std::move(it->second);
            entries_.erase(it);
            ShrinkAfterErase(entries_);
        }
        return S_OK;
    }

    HRESULT GetInterfaceFromGlobal(DWORD cookie, REFIID riid, void** object) override
    {
        if (!object) return E_INVALIDARG;
        *object = nullptr;
        Entry entry;
        {
            std::lock_guard lock(lock_);
            auto it = entries_.find(cookie);
            if (it == entries_.end()) return E_INVALIDARG;
            // The copy holds its own reference to the pointer or stub, so a revoke on another
            // thread after the unlock cannot end it during the query.
            entry = it->second;
        }
        // Answered before the apartment check, so a thread without an apartment can still fetch a
        // free-threaded object.
        if (entry.agile) return entry.agile->QueryInterface(riid, object);
        if (!CurrentApartment()) return CO_E_NOTINITIALIZED;
        if (!entry.stub->IsConnected()) return CO_E_OBJNOTCONNECTED;
        if (entry.stub->IsHome()) return entry.stub->Object()->QueryInterface(riid, object);
        // The factory is looked up by the interface that was registered, not the one asked for
        // now; the query on the finished proxy then leads to riid.
        ProxyFactory factory = FindProxyFactory(entry.iid);
        if (!factory) return E_NOINTERFACE;
        ComPtr<IUnknown> proxy;
        // Attach adopts the new proxy's reference. The query below adds the caller's own, and this
        // one is dropped on return, which also ends the proxy if the query fails.
        proxy.Attach(static_cast<IUnknown*>(factory(entry.stub)));
        return proxy->QueryInterface(riid, object);
    }

private:
    std::mutex lock_;
    std::unordered_map<DWORD, Entry> entries_;
    DWORD nextCookie_ = 1;
};

GlobalInterfaceTable& TheTable()
{
    static auto& table =
        quillon::ProcessLifetime<GlobalInterfaceTable>("threads may still use or revoke interfaces at exit");
    return table;
}

// The class object of CLSID_StdGlobalInterfaceTable: every instance is the one table.
class TableFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = (riid == IUnknown::iid || riid == IClassFactory::iid) ? static_cast<IClassFactory*>(this) : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return TheTable().QueryInterface(riid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

const bool kTableClassRegistered = [] {
    // Static because the class table is given its address and uses it after this lambda has
    // returned.
    static TableFactory factory;
    DWORD cookie = 0;
    return SUCCEEDED(CoRegisterClassObject(CLSID_StdGlobalInterfaceTable, &factory, CLSCTX_INPROC_SERVER,
                                           REGCLS_MULTIPLEUSE, &cookie));
}();

}  // namespace

HRESULT OleRun(IUnknown* object) { return object ? S_OK : E_INVALIDARG; }
