#include "ui/edit/EditModelBase.h"

#include <algorithm>
#include <optional>

#include "platform/com/ComError.h"
#include "ui/shell/IApplicationView.h"
#include "ui/shell/IStatusArea.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/UIEvents.h"

void CEditModelBase::SetContext(IUIController* controller, CTextProvider* textProvider, IUnknown* dtm,
                                const std::wstring& invokeId, const std::wstring& progId)
{
    m_controller = controller;
    m_textProvider = textProvider;
    m_invokeId = invokeId;
    m_progId = progId;
    m_baseServices = nullptr;
    if (!dtm) return;
    IDTMBaseServices* services = nullptr;
    const HRESULT hr = dtm->QueryInterface(IDTMBaseServices::iid, reinterpret_cast<void**>(&services));
    if (FAILED(hr) && hr != E_NOINTERFACE) _com_issue_error(hr);
    m_baseServices.Attach(services);
}

void CEditModelBase::Detach() { m_baseServices = nullptr; }

bool CEditModelBase::OnUIEvent(CUIEventBase& event) { return event.Accept(*this); }

bool CEditModelBase::IsEditAllowed()
{
    return m_controller && m_controller->GetUserLevel() != L"observer" && m_controller->IsDataSetLocked();
}

int CEditModelBase::SummaryIndicator(int worstViewState)
{
    switch (worstViewState) {
    case 3: return 2;
    case 4: return 1;
    case 5: return 0;
    default: return 3;
    }
}

void CEditModelBase::OnViewStateChanged(int)
{
    if (!m_controller) return;
    std::optional<int> worst;
    for (const auto& [id, view] : m_controller->GetViews())
        worst = std::max(worst.value_or(view->GetState()), view->GetState());
    if (IStatusArea* status = m_controller->GetStatusArea())
        status->SetValueState(SummaryIndicator(worst.value_or(-1)));
}

void CEditModelBase::RequestFramePrint(int printKind)
{
    if (!m_baseServices) return;
    VARIANT print;
    VariantInit(&print);
    print.vt = VT_INT;
    print.intVal = printKind;
    VARIANT_BOOL done = VARIANT_FALSE;
    m_baseServices->SetItem(_bstr_t(L"PrintRequest"), print, &done);
}

void CEditModelBase::RequestFrameClose()
{
    if (!m_baseServices) return;
    _bstr_t invokeId(m_invokeId.c_str());
    m_baseServices->CloseRequest(m_invokeId.empty() ? static_cast<BSTR>(nullptr) : static_cast<BSTR>(invokeId));
}
