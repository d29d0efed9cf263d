#include "frame/gui/WatchedDtm.h"

#include "dtm/interfaces/IDTMBaseServices.h"
#include "dtm/interfaces/IMethodInteraction.h"
#include "dtm/interfaces/IUpdateUI.h"
#include "dtm/interfaces/NotificationIds.h"
#include "frame/FrameError.h"
#include "platform/com/ComObject.h"
#include "platform/com/Proxy.h"

namespace frame {

namespace {

using Observer = WatchedDtm::Observer;

// A null BSTR is COM's usual form of an empty string, and a wstring must not be built from a null
// pointer.
std::wstring Text(BSTR text) { return text ? std::wstring(text) : std::wstring(); }

// Whether the object answers the interface as its own, not through the one it stands in for. It
// is neither a proxy nor free-threaded: its calls come on the window's thread, as the control's
// and the DTM's own do.
template <class... Own>
bool Answers(REFIID riid)
{
    return riid == IUnknown::iid || riid == IDispatch::iid || ((riid == Own::iid) || ...);
}
bool Withheld(REFIID riid) { return riid == quillon::com::ProxyBase::iid || riid == IAgileObject::iid; }

// The control as the DTM registers it: its notices go to the control, and the window hears a
// method's pages and end after the control has taken them.
class WatchedControl : public ComObject<WatchedControl, IDtmActiveXControl, IUpdateUI> {
public:
    WatchedControl(ComPtr<IDtmActiveXControl> control, std::shared_ptr<Observer> observer)
        : control_(std::move(control)), observer_(std::move(observer))
    {
        // The result is not checked: update_ stays null for a control without IUpdateUI, and
        // QueryInterface and UpdateUI test for that.
        control_.As(update_);
    }
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        // A control without IUpdateUI must not seem to have it through the wrapper, so that query
        // goes on to the control's own answer.
        if (Answers<IDtmActiveXControl, IUpdateUI>(riid) && (riid != IUpdateUI::iid || update_))
            return ComObject::QueryInterface(riid, object);
        if (!object) return E_POINTER;
        *object = nullptr;
        // A pointer obtained here belongs to the control itself, so calls made through it are not
        // observed.
        return Withheld(riid) ? E_NOINTERFACE : control_->QueryInterface(riid, object);
    }
    HRESULT Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) override
    {
        return control_->Init(invokeId, functionCall, dtm, result);
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override { return control_->PrepareToRelease(result); }
    HRESULT UpdateUI(LONG id, VARIANT data) override
    {
        // Comes before the control gets the page, while `page` and `ended` follow once it has
        // returned. Each callback is tested first, as the observer may leave any of them unset or
        // have been emptied in the meantime.
        if (id == NotificationId::MethodPage && observer_->pageComing) observer_->pageComing();
        const HRESULT hr = update_ ? update_->UpdateUI(id, data) : E_NOINTERFACE;
        // Data that is not a BSTR is reported as empty text. The observer is told even if the
        // control failed the call, and the control's result is what the DTM gets back.
        const std::wstring text = data.vt == VT_BSTR ? Text(data.bstrVal) : std::wstring();
        if (id == NotificationId::MethodPage && observer_->page) observer_->page(text);
        if (id == NotificationId::MethodEnded && observer_->ended) observer_->ended(text);
        return hr;
    }

private:
    ComPtr<IDtmActiveXControl> control_;
    ComPtr<IUpdateUI> update_;
    std::shared_ptr<Observer> observer_;
};

// The DTM with the two interfaces a control runs its methods through watched; every other
// interface is the DTM's own.
class DtmFacade : public ComObject<DtmFacade, IDtm, IMethodInteraction, IDTMBaseServices> {
public:
    DtmFacade(ComPtr<IDtm> dtm, std::shared_ptr<Observer> observer)
        : dtm_(std::move(dtm)), observer_(std::move(observer))
    {
        dtm_.As(methods_);
        dtm_.As(services_);
    }
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        // The method and service calls below use methods_ and services_ without a null test.
        // Offering these interfaces only when the DTM has them is what keeps a caller from
        // reaching a null pointer.
        if (Answers<IDtm>(riid) || (riid == IMethodInteraction::iid && methods_) ||
            (riid == IDTMBaseServices::iid && services_))
            return ComObject::QueryInterface(riid, object);
        if (!object) return E_POINTER;
        *object = nullptr;
        return Withheld(riid) ? E_NOINTERFACE : dtm_->QueryInterface(riid, object);
    }

    // IDtm
    HRESULT Environment(BSTR tag, IFdtContainer* container, VARIANT_BOOL* result) override
    {
        return dtm_->Environment(tag, container, result);
    }
    HRESULT InitNew(BSTR deviceType, VARIANT_BOOL* result) override { return dtm_->InitNew(deviceType, result); }
    HRESULT Config(BSTR user, VARIANT_BOOL* result) override { return dtm_->Config(user, result); }
    HRESULT SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result) override
    {
        return dtm_->SetCommunication(communication, result);
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override { return dtm_->PrepareToRelease(result); }
    HRESULT PrepareToReleaseCommunication(VARIANT_BOOL* result) override
    {
        return dtm_->PrepareToReleaseCommunication(result);
    }
    HRESULT ReleaseCommunication(VARIANT_BOOL* result) override { return dtm_->ReleaseCommunication(result); }
    HRESULT PrepareToDelete(VARIANT_BOOL* result) override { return dtm_->PrepareToDelete(result); }
    HRESULT SetLanguage(LONG language, VARIANT_BOOL* result) override { return dtm_->SetLanguage(language, result); }
    HRESULT GetFunctions(BSTR phase, BSTR* functions) override { return dtm_->GetFunctions(phase, functions); }
    HRESULT InvokeFunctionRequest(BSTR invokeId, BSTR call, VARIANT_BOOL* result) override
    {
        return dtm_->InvokeFunctionRequest(invokeId, call, result);
    }
    HRESULT PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result) override
    {
        return dtm_->PrivateDialogEnabled(enabled, result);
    }

    // IMethodInteraction
    HRESULT StartMethod(BSTR controlId, BSTR name, VARIANT_BOOL* started) override
    {
        // Reported before the DTM is called, so that pages it sends while still inside StartMethod
        // come after the start and not before it.
        if (observer_->started) observer_->started(Text(name));
        const HRESULT hr = methods_->StartMethod(controlId, name, started);
        // The method counts as taken only if the call succeeded and the DTM answered VARIANT_TRUE.
        // A caller that passes no `started` pointer gets a report of false.
        if (observer_->taken) observer_->taken(SUCCEEDED(hr) && started && *started == VARIANT_TRUE);
        return hr;
    }
    HRESULT CancelMethod(BSTR request, VARIANT_BOOL* done) override { return methods_->CancelMethod(request, done); }
    HRESULT SendMethodResponse(BSTR response, VARIANT_BOOL* done) override
    {
        // Told ahead of the DTM for the same reason as a start: the next page may arrive before
        // SendMethodResponse returns.
        if (observer_->responded) observer_->responded();
        return methods_->SendMethodResponse(response, done);
    }

    // IDTMBaseServices
    HRESULT CloseRequest(BSTR invokeId) override { return services_->CloseRequest(invokeId); }
    HRESULT GetText(BSTR key, BSTR* text) override { return services_->GetText(key, text); }
    HRESULT LockDataSet(VARIANT_BOOL* result) override { return services_->LockDataSet(result); }
    HRESULT UnlockDataSet(VARIANT_BOOL* result) override { return services_->UnlockDataSet(result); }
    HRESULT GetVersionInfo(BSTR* version) override { return services_->GetVersionInfo(version); }
    HRESULT GetDTMInfo(BSTR* info) override { return services_->GetDTMInfo(info); }
    HRESULT GetItem(BSTR name, VARIANT* value) override { return services_->GetItem(name, value); }
    HRESULT SetItem(BSTR name, VARIANT value, VARIANT_BOOL* result) override
    {
        return services_->SetItem(name, value, result);
    }
    HRESULT RegisterActiveXControl(BSTR progId, BSTR invokeId, IDtmActiveXControl* control, VARIANT_BOOL lockDataSet,
                                   VARIANT_BOOL* result) override
    {
        // The DTM sends a control's method pages and end through the registration.
        ComPtr<IDtmActiveXControl> watched;
        // A null control is passed on as null, with `watched` left empty. Any failure to create
        // the wrapper is answered with E_OUTOFMEMORY, and the DTM then hears nothing of the
        // registration.
        if (control && FAILED(WatchedControl::CreateInstance(&watched, ComPtr<IDtmActiveXControl>(control), observer_)))
            return E_OUTOFMEMORY;
        // The reference held by `watched` ends with this method, so the wrapper lives on only
        // through a reference the DTM takes for itself.
        return services_->RegisterActiveXControl(progId, invokeId, watched.get(), lockDataSet, result);
    }
    HRESULT UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlockDataSet, VARIANT_BOOL* result) override
    {
        // The registration is named by its invoke id, so no wrapper has to be looked up here.
        return services_->UnregisterActiveXControl(invokeId, unlockDataSet, result);
    }

private:
    ComPtr<IDtm> dtm_;
    ComPtr<IMethodInteraction> methods_;
    ComPtr<IDTMBaseServices> services_;
    std::shared_ptr<Observer> observer_;
};

}  // namespace

WatchedDtm::WatchedDtm(ComPtr<IDtm> dtm, Observer observer) : observer_(std::make_shared<Observer>(std::move(observer)))
{
    // The facade gets the shared pointer and not a copy of the callbacks, which lets the
    // destructor reach them later.
    ThrowIfFailed(DtmFacade::CreateInstance(&facade_, std::move(dtm), observer_), "cannot watch the DTM's methods");
}

WatchedDtm::~WatchedDtm() { *observer_ = Observer(); }

}  // namespace frame
