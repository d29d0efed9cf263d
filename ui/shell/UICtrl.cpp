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

LRESULT CUICtrl::OnPrintRequest(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    if (!GetLibrary().handlesPrintRequest) {
        bHandled = FALSE;
        return 0;
    }
    // The printout waits for the device's values, serving the thread's messages meanwhile.
    const StaysWhileHandling stays(*this);
    try {
        if (auto* online = dynamic_cast<CEditModel*>(m_editModelObject.get())) online->RequestPrint();
    } catch (const _com_error&) {
    }
    return 1;
}

// The window goes before the edit model: its destruction still reaches the controller's parts.
CUICtrl::~CUICtrl() { DeactivateInPlace(); }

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

HRESULT CUICtrl::InterfaceSupportsErrorInfo(REFIID riid) { return riid == GetLibrary().interfaceId ? S_OK : S_FALSE; }

BOOL CUICtrl::PreTranslateAccelerator(LPMSG message) { return TranslateKeyboardMessage(message); }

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
