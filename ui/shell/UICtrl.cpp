#include "ui/shell/UICtrl.h"

#include "ui/edit/EditModel.h"
#include "ui/edit/OfflineEditModel.h"

namespace {

// The control that edits the offline data set commits or discards a working copy of it; the one
// on the online data set works on the device.
std::unique_ptr<CEditModelBase2> MakeEditModel(const ControlLibrary& library)
{
    if (library.dataSetId == COfflineEditModel::kOfflineDataSet) return std::make_unique<COfflineEditModel>();
    return std::make_unique<CEditModel>(library.dataSetId);
}

}  // namespace

CUICtrl::CUICtrl(const ControlLibrary& library) : CFdtActiveXImpl(library), m_editModelObject(MakeEditModel(library))
{
    CalcExtent(m_sizeNatural);
    m_sizeExtent = m_sizeNatural;
}

void CUICtrl::DestroyControlWindow()
{
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

LRESULT CUICtrl::OnPrintRequest(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    if (!GetLibrary().handlesPrintRequest) {
        bHandled = FALSE;
        return 0;
    }
    try {
        if (auto* online = dynamic_cast<CEditModel*>(m_editModelObject.get())) online->RequestPrint();
    } catch (const _com_error&) {
    }
    return 1;
}

// The window goes before the edit model: its destruction still reaches the controller's parts.
CUICtrl::~CUICtrl() { DestroyControlWindow(); }

HRESULT CUICtrl::FinalConstruct()
{
    FinalConstructImpl(m_editModelObject.get());
    return S_OK;
}

HRESULT CUICtrl::Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result)
{
    return CFdtActiveXImpl::Init(invokeId, functionCall, dtm, result);
}

HRESULT CUICtrl::PrepareToRelease(VARIANT_BOOL* result) { return CFdtActiveXImpl::PrepareToRelease(result); }

HRESULT CUICtrl::UpdateUI(LONG notificationId, VARIANT data) { return CFdtActiveXImpl::UpdateUI(notificationId, data); }

HRESULT CUICtrl::GetWindow(HWND* window)
{
    if (!window) return E_POINTER;
    *window = m_hWnd;
    return *window ? S_OK : E_FAIL;
}

HRESULT CUICtrl::InPlaceDeactivate()
{
    DestroyControlWindow();
    return S_OK;
}

HRESULT CUICtrl::SetObjectRects(LPCRECT position, LPCRECT)
{
    if (!position) return E_POINTER;
    if (!m_hWnd) return E_UNEXPECTED;
    ::MoveWindow(m_hWnd, position->left, position->top, position->right - position->left,
                 position->bottom - position->top, TRUE);
    return S_OK;
}

HRESULT CUICtrl::GetClientSite(IOleClientSite** site)
{
    if (!site) return E_POINTER;
    *site = nullptr;
    return S_OK;
}

HRESULT CUICtrl::Close(DWORD) { return InPlaceDeactivate(); }

HRESULT CUICtrl::DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND parent, LPCRECT position)
{
    if (verb != OLEIVERB_PRIMARY && verb != OLEIVERB_SHOW && verb != OLEIVERB_INPLACEACTIVATE &&
        verb != OLEIVERB_UIACTIVATE)
        return E_NOTIMPL;
    if (!parent || !position) return E_INVALIDARG;
    if (m_hWnd) return S_OK;
    RECT placed = *position;
    return Create(parent, placed) ? S_OK : E_FAIL;
}

HRESULT CUICtrl::GetUserClassID(CLSID* clsid)
{
    if (!clsid) return E_POINTER;
    *clsid = GetLibrary().clsid;
    return S_OK;
}

HRESULT CUICtrl::GetExtent(DWORD drawAspect, SIZEL* size)
{
    if (!size) return E_POINTER;
    if (drawAspect != DVASPECT_CONTENT) return E_INVALIDARG;
    if (m_sizeExtent.cx == 0 && !CalcExtent(m_sizeExtent)) return E_FAIL;
    *size = m_sizeExtent;
    return S_OK;
}

HRESULT CUICtrl::GetMiscStatus(DWORD, DWORD* status)
{
    if (!status) return E_POINTER;
    *status = kControlMiscStatus;
    return S_OK;
}

HRESULT UICtrlFactory::CreateInstance(IUnknown* outer, REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return CUICtrl::CreateInstance(riid, object, library_);
}

HRESULT UICtrlFactory::LockServer(BOOL lock)
{
    if (lock)
        ++quillon::com::ModuleLockCount();
    else
        --quillon::com::ModuleLockCount();
    return S_OK;
}
