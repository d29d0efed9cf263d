// The control's COM class: the FDT control interface, the DTM's notification interface and the
// in-place activation a frame places it with. One class serves both libraries; each library's
// description (identity, resources, differences) is given at creation.
#pragma once

#include <memory>

#include "dtm/interfaces/IUpdateUI.h"
#include "platform/atl/CompositeControl.h"
#include "platform/com/ComObject.h"
#include "platform/com/OleInPlace.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "ui/edit/EditModelBase.h"
#include "ui/shell/FdtActiveXImpl.h"

class CUICtrl : public ComObject<CUICtrl, IUpdateUI, IOleInPlaceObject, IOleObject, IDtmActiveXControl>,
                public CFdtActiveXImpl,
                public CComCompositeControl<CUICtrl> {
public:
    explicit CUICtrl(const ControlLibrary& library);
    ~CUICtrl() override;

    HRESULT FinalConstruct();

    static const DialogTemplate& GetDialogTemplate() { return GetControlTemplate(); }

    BEGIN_MSG_MAP(CUICtrl)
    CHAIN_MSG_MAP(CFdtActiveXImpl)
    CHAIN_MSG_MAP(CComCompositeControl<CUICtrl>)
    MESSAGE_HANDLER(WM_PRINT_REQUEST, OnPrintRequest)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    // IDtmActiveXControl
    HRESULT Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) override;
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override;
    // IUpdateUI
    HRESULT UpdateUI(LONG notificationId, VARIANT data) override;

    // IOleWindow
    HRESULT GetWindow(HWND* window) override;
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // IOleInPlaceObject
    HRESULT InPlaceDeactivate() override;
    HRESULT UIDeactivate() override { return S_OK; }
    HRESULT SetObjectRects(LPCRECT position, LPCRECT clip) override;
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
    // IOleObject
    HRESULT SetClientSite(IOleClientSite*) override { return S_OK; }
    HRESULT GetClientSite(IOleClientSite** site) override;
    HRESULT SetHostNames(const wchar_t*, const wchar_t*) override { return S_OK; }
    HRESULT Close(DWORD saveOption) override;
    HRESULT SetMoniker(DWORD, IUnknown*) override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IUnknown**) override { return E_NOTIMPL; }
    HRESULT InitFromData(IUnknown*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IUnknown**) override { return E_NOTIMPL; }
    HRESULT DoVerb(LONG verb, LPMSG message, IOleClientSite* site, LONG index, HWND parent, LPCRECT position) override;
    HRESULT EnumVerbs(IUnknown**) override { return E_NOTIMPL; }
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(CLSID* clsid) override;
    HRESULT GetUserType(DWORD, wchar_t**) override { return E_NOTIMPL; }
    HRESULT SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT GetExtent(DWORD drawAspect, SIZEL* size) override;
    HRESULT Advise(IUnknown*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumAdvise(IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;
    HRESULT SetColorScheme(void*) override { return E_NOTIMPL; }

    CEditModelBase2& GetEditModel() { return *m_editModelObject; }

protected:
    IUnknown* GetControlUnknown() override { return GetUnknown(); }
    HWND GetControlWindow() override { return m_hWnd; }

private:
    // The print request is the online control's; the offline control prints from its toolbar.
    LRESULT OnPrintRequest(UINT, WPARAM, LPARAM, BOOL& bHandled);
    void DestroyControlWindow();

    // The online or the offline edit model, as the library's data set says.
    std::unique_ptr<CEditModelBase2> m_editModelObject;
};

// The class factory of one library's control class.
class UICtrlFactory : public ComObject<UICtrlFactory, IClassFactory> {
public:
    static constexpr bool kLocksModule = false;
    explicit UICtrlFactory(const ControlLibrary& library) : library_(library) {}
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override;
    HRESULT LockServer(BOOL lock) override;

private:
    const ControlLibrary& library_;
};
