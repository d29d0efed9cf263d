/*
 * Decides when an interface pointer needs a proxy to leave its apartment, and builds that proxy
 * from a table of factories keyed by interface id. ExportInterface runs on the object's thread and
 * wraps the pointer; RemoteQueryInterface runs on a proxy, sends the query to that thread and
 * exports the answer there before it crosses back. The table is shared between threads, so it is
 * touched only under its lock.
 */
#include "platform/com/Proxy.h"

#include <mutex>
#include <unordered_map>

#include "platform/base/ProcessLifetime.h"

namespace quillon::com {
namespace {

struct Factories {
    std::mutex lock;
    std::unordered_map<GUID, ProxyFactory> byIid;
};

Factories& Registered()
{
    static auto& factories =
        quillon::ProcessLifetime<Factories>("proxies may still be made or released by threads at exit");
    return factories;
}

void* MakeUnknownProxy(StubRef stub)
{
    IUnknown* proxy = new Proxy<IUnknown>(std::move(stub));
    proxy->AddRef();
    return proxy;
}

}  // namespace

void RegisterProxyFactory(REFIID iid, ProxyFactory factory)
{
    Factories& factories = Registered();
    std::lock_guard lock(factories.lock);
    factories.byIid.emplace(iid, factory);
}

ProxyFactory FindProxyFactory(REFIID iid)
{
    if (iid == IUnknown::iid) return MakeUnknownProxy;
    Factories& factories = Registered();
    std::lock_guard lock(factories.lock);
    auto it = factories.byIid.find(iid);
    return it == factories.byIid.end() ? nullptr : it->second;
}

ProxyBase* AsProxy(IUnknown* object)
{
    void* proxy = nullptr;
    if (!object || FAILED(object->QueryInterface(ProxyBase::iid, &proxy))) return nullptr;
    // The caller's own reference keeps the proxy alive, so the one the query added can go. The
    // cast below is right because Proxy::QueryInterface stores a ProxyBase pointer under this id.
    object->Release();
    return static_cast<ProxyBase*>(proxy);
}

bool IsAgile(IUnknown* object)
{
    ComPtr<IAgileObject> agile;
    return object && SUCCEEDED(object->QueryInterface(&agile));
}

HRESULT ExportInterface(REFIID iid, void* pointer, void** exported)
{
    auto* object = static_cast<IUnknown*>(pointer);
    *exported = pointer;
    std::shared_ptr<Apartment> home = CurrentApartment();
    if (!home || IsMultithreaded(*home) || AsProxy(object) || IsAgile(object)) return S_OK;
    ProxyFactory factory = FindProxyFactory(iid);
    if (!factory) {
        *exported = nullptr;
        // The reference was handed over with the pointer, so a failed export has to drop it here.
        object->Release();
        return E_NOINTERFACE;
    }
    *exported = factory(std::make_shared<Stub>(std::move(home), object));
    return S_OK;
}

HRESULT ProxyBase::RemoteQueryInterface(REFIID riid, void** object) const
{
    if (stub_->IsHome())
        return stub_->IsConnected() ? stub_->Object()->QueryInterface(riid, object) : RPC_E_DISCONNECTED;
    // A stub kept from an earlier query saves the trip to the object's thread.
    if (StubRef kept = stub_->FindInterface(riid); kept && kept->IsConnected()) {
        if (ProxyFactory factory = FindProxyFactory(riid)) {
            *object = factory(std::move(kept));
            return S_OK;
        }
    }
    struct Call {
        const Stub* stub;
        REFIID riid;
        void* result;
        HRESULT hr;
    } call{stub_.get(), riid, nullptr, E_NOINTERFACE};
    HRESULT invoked = stub_->Invoke(
        [](void* context) {
            Call& c = *static_cast<Call*>(context);
            void* found = nullptr;
            c.hr = c.stub->Object()->QueryInterface(c.riid, &found);
            // Exporting has to happen here, since ExportInterface takes the current thread's
            // apartment as the object's home.
            if (SUCCEEDED(c.hr)) c.hr = ExportInterface(c.riid, found, &c.result);
        },
        &call);
    if (FAILED(invoked)) return invoked;
    *object = call.result;
    // Only a proxy has a stub to keep; an object exported unwrapped has none.
    if (SUCCEEDED(call.hr) && call.result)
        if (ProxyBase* proxy = AsProxy(static_cast<IUnknown*>(call.result))) stub_->KeepInterface(riid, proxy->GetStub());
    return call.hr;
}

}  // namespace quillon::com
