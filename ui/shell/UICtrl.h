// The control's COM class: its own dual interface, the DTM's notification interface, the FDT
// control interface, and the interfaces by which a container draws, keeps, activates and
// describes it (the control bases do their work). One class serves both libraries; each
// library's description (identity, resources, differences) is given at creation.
#pragma once

#include <memory>

#include "dtm/interfaces/IUpdateUI.h"
#include "platform/atl/ComMap.h"
#include "platform/atl/CompositeControl.h"
#include "platform/atl/ControlImpl.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "ui/edit/EditModelBase.h"
#include "ui/shell/FdtActiveXImpl.h"
#include "ui/shell/IUICtrl.h"

class CUICtrl : public CComObjectRoot,
                public CComCoClass<CUICtrl>,
                public IUICtrl,
                public IPersistStreamInitImpl<CUICtrl>,
                public IOleControlImpl<CUICtrl>,
                public IOleObjectImpl<CUICtrl>,
                public IOleInPlaceActiveObjectImpl<CUICtrl>,
                public IViewObjectExImpl<CUICtrl>,
                public IOleInPlaceObjectWindowlessImpl<CUICtrl>,
                public ISupportErrorInfo,
                public IPersistStorageImpl<CUICtrl>,
                public ISpecifyPropertyPagesImpl<CUICtrl>,
                public IQuickActivateImpl<CUICtrl>,
                public CFdtActiveXImpl,
                public IDataObjectImpl<CUICtrl>,
                public IProvideClassInfo2Impl<CUICtrl>,
                public CComCompositeControl<CUICtrl>,
                public IUpdateUI,
                public IDtmActiveXControl {
public:
    explicit CUICtrl(const ControlLibrary& library);
    ~CUICtrl() override;

    HRESULT FinalConstruct();

    static const DialogTemplate& GetDialogTemplate() { return GetControlTemplate(); }

    // IDispatch is the notification interface's; IUnknown is the first entry's.
    BEGIN_COM_MAP(CUICtrl)
    COM_INTERFACE_ENTRY_IID(GetLibrary().interfaceId, IUICtrl)
    COM_INTERFACE_ENTRY2(IDispatch, IUpdateUI)
    COM_INTERFACE_ENTRY(IViewObjectEx)
    COM_INTERFACE_ENTRY(IViewObject2)
    COM_INTERFACE_ENTRY(IViewObject)
    COM_INTERFACE_ENTRY(IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY(IOleInPlaceObject)
    COM_INTERFACE_ENTRY2(IOleWindow, IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY(IOleInPlaceActiveObject)
    COM_INTERFACE_ENTRY(IOleControl)
    COM_INTERFACE_ENTRY(IOleObject)
    COM_INTERFACE_ENTRY(IPersistStreamInit)
    COM_INTERFACE_ENTRY2(IPersist, IPersistStreamInit)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(ISpecifyPropertyPages)
    COM_INTERFACE_ENTRY(IQuickActivate)
    COM_INTERFACE_ENTRY(IPersistStorage)
    COM_INTERFACE_ENTRY(IDataObject)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
    COM_INTERFACE_ENTRY(IUpdateUI)
    COM_INTERFACE_ENTRY(IDtmActiveXControl)
    END_COM_MAP()

    // What the container keeps of the control: its extent.
    BEGIN_PROP_MAP(CUICtrl)
    PROP_DATA_ENTRY("_cx", m_sizeExtent.cx, VT_UI4)
    PROP_DATA_ENTRY("_cy", m_sizeExtent.cy, VT_UI4)
    END_PROP_MAP()

    DECLARE_VIEW_STATUS(VIEWSTATUS_SOLIDBKGND | VIEWSTATUS_OPAQUE)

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
    // ISupportErrorInfo: the control's own interface leaves error information.
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

    // What the control bases ask of the class: the library's identities and the control's status.
    CLSID GetObjectCLSID() const { return GetLibrary().clsid; }
    static DWORD GetObjectMiscStatus() { return kControlMiscStatus; }
    TypeLibrary GetTypeLibrary() const { return GetLibrary().GetTypeLibrary(); }
    // Keyboard messages the container offers go to the panes' dialog message hook.
    BOOL PreTranslateAccelerator(LPMSG message);

    CEditModelBase2& GetEditModel() { return *m_editModelObject; }

protected:
    IUnknown* GetControlUnknown() override { return GetUnknown(); }
    HWND GetControlWindow() override { return m_hWnd; }
    void OnFinalMessage(HWND) override { OnControlWindowFinal(); }

private:
    // The print request is the online control's; the offline control prints from its toolbar.
    LRESULT OnPrintRequest(UINT, WPARAM, LPARAM, BOOL& bHandled);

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
