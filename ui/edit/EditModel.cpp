#include "ui/edit/EditModel.h"

#include <optional>
#include <utility>

#include "dtm/interfaces/IMethodInteraction.h"
#include "dtm/interfaces/IParameterAccess.h"
#include "dtm/interfaces/IUserInteraction.h"
#include "platform/com/ComError.h"
#include "ui/shell/IActionArea.h"
#include "ui/shell/IIdentificationArea.h"
#include "ui/shell/INavigationArea.h"
#include "ui/shell/IStatusArea.h"
#include "ui/shell/IToolbarArea.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/ResourceLibrary.h"
#include "ui/shell/TextProvider.h"
#include "ui/shell/UIEvents.h"
#include "ui/shell/UIUtilities.h"

namespace {

// Notifications of a device method: a page, and its end.
constexpr int kMethodPage = 5000;
constexpr int kMethodEnded = 5001;
// Edit-session requests: cancel a running job, end the control's edit session.
constexpr LONG kCancelRequest = 1;
constexpr LONG kCloseRequest = 14;
// The share of the control's width the navigation tree starts with.
constexpr double kNavigationShare = 0.25;
// The user-interaction message type of an information.
constexpr LONG kInformation = 1;
// The DTM's print of the online user interface.
constexpr int kOnlinePrint = 3;
// Actions: the Close button, the toolbar's navigation-tree and print buttons.
constexpr int kCloseAction = 400;
constexpr int kNavigationTreeAction = 10;
constexpr int kPrintAction = 11;
// The data target "Device".
constexpr int kDeviceTarget = 2;
// Icons: the navigation tree's in the resource library, the print icon of the control library.
constexpr int kNavigationTreeIcon = 20;
constexpr int kPrintIcon = 202;
// A question whose answer is Yes or No, with No as its default.
constexpr LONG kQuestion = 2;
constexpr LONG kYesNo = 4;
constexpr LONG kYes = 6;
constexpr LONG kNo = 7;
// The control window's message that sends the print request.
constexpr UINT kPrintRequestMessage = 0x9020;

}  // namespace

CEditModel::CEditModel(long dataSetId) : m_dataSetId(dataSetId) {}

template <class I>
ComPtr<I> CEditModel::DtmInterface() const
{
    ComPtr<I> part;
    if (m_dtm) m_dtm.As(part);
    return part;
}

void CEditModel::SetContext(IUIController* controller, CTextProvider* textProvider, IUnknown* dtm,
                            const std::wstring& invokeId, const std::wstring& progId)
{
    CEditModelBase2::SetContext(controller, textProvider, dtm, invokeId, progId);
    m_dtm = dtm;
    // Lent before anything is built, so that the first layout finds the custom control kinds.
    if (m_controller && DtmInterface<IParameterAccess>())
        m_controller->SetCustomControlFactory(&m_customControlFactory);
}

void CEditModel::Init()
{
    if (!m_controller) return;
    m_controller->SetSplitterRatio(kNavigationShare);
    if (m_dataSetId == kOnlineDataSet) BuildAreas();
    // Both controls name the device the same way.
    FillIdentificationArea();
    LoadLayout();
    if (m_dataSetId == kOnlineDataSet) {
        m_controller->HideToolbarArea(false);
        CreateToolbarButtons();
    }
}

void CEditModel::BuildAreas()
{
    if (IActionArea* actions = m_controller->GetActionArea()) {
        actions->RemoveAction(kCloseAction);
        const std::wstring close = m_textProvider ? m_textProvider->GetTextByName(L"BUTTON_LABEL_CLOSE") : L"";
        actions->AddActionAutoSize(kCloseAction, close, 0, false);
    }
    if (IStatusArea* status = m_controller->GetStatusArea()) {
        status->SetDataTarget(kDeviceTarget);
        status->SetDirectMode(true);
    }
}

// None for a property the DTM does not answer: the area keeps what it shows.
std::optional<std::wstring> CEditModel::DtmProperty(const wchar_t* name) const
{
    if (!m_baseServices) return std::nullopt;
    _variant_t value;
    if (FAILED(m_baseServices->GetItem(_bstr_t(name), &value))) return std::nullopt;
    _variant_t text;
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return std::nullopt;
    return text.bstrVal ? std::wstring(text.bstrVal, SysStringLen(text.bstrVal)) : std::wstring();
}

void CEditModel::FillIdentificationArea()
{
    IIdentificationArea* area = m_controller->GetIdentificationArea();
    if (!area) return;
    using Setter = void (IIdentificationArea::*)(const std::wstring&);
    const std::pair<const wchar_t*, Setter> properties[] = {
        {L"CompanyLogoPath", &IIdentificationArea::SetCompanyLogoFile},
        {L"DeviceImagePath", &IIdentificationArea::SetDevicePictureFile},
        {L"DeviceCategory", &IIdentificationArea::SetSecondLine},
        {L"Manufacturer", &IIdentificationArea::SetThirdLine},
        {L"CompanyHomePageURL", &IIdentificationArea::SetHomePage},
    };
    for (const auto& [name, set] : properties)
        if (const std::optional<std::wstring> value = DtmProperty(name)) (area->*set)(*value);
    area->SetController(m_controller);
}

void CEditModel::CreateToolbarButtons()
{
    IToolbarArea* toolbar = m_controller->GetToolbarArea();
    if (!toolbar || !m_textProvider) return;
    toolbar->RemoveButton(kNavigationTreeAction);
    toolbar->RemoveButton(kPrintAction);
    const int treeKind = m_controller->IsNavigationAreaHidden() ? 1 : 0;
    toolbar->AddIconButton(kNavigationTreeAction, GetResourceIcon(kNavigationTreeIcon), treeKind,
                           m_textProvider->GetTextByName(L"TOOLBAR_SHOW_NAV_TREE"));
    auto print =
        static_cast<HICON>(LoadImageW(GetControlModuleInstance(), MAKEINTRESOURCEW(kPrintIcon), IMAGE_ICON, 16, 16, 0));
    toolbar->AddIconButton(kPrintAction, print, 2, m_textProvider->GetTextByName(L"TOOLBAR_PRINT_UI"));
    if (print) DestroyIcon(print);
}

bool CEditModel::OnAction(CActionEvent& event)
{
    switch (event.GetActionId()) {
    case kCloseAction: RequestClose(); break;
    case kNavigationTreeAction:
        if (m_controller) m_controller->HideNavigationArea(event.GetButtonState() != 0);
        break;
    case kPrintAction:
        if (HWND views = m_controller ? m_controller->GetViewParentWindow() : nullptr)
            PostMessageW(GetParent(views), kPrintRequestMessage, 0, 0);
        event.SetButtonState(CActionEventImpl::kPlainButton);
        break;
    default: return false;
    }
    return true;
}

// While a device method runs, closing asks the user first.
void CEditModel::RequestClose()
{
    if (IActionArea* actions = m_controller ? m_controller->GetActionArea() : nullptr)
        actions->EnableAction(kCloseAction, 0);
    if (!m_baseServices) return;
    if (m_methodRunning) {
        const ComPtr<IUserInteraction> user = DtmInterface<IUserInteraction>();
        if (!user || !m_textProvider) return;
        LONG answer = kNo;
        user->ShowUserQuestion(kQuestion, _bstr_t(m_textProvider->GetTextByName(L"ONLINEUI_MSGBOX_TITLE")),
                               _bstr_t(m_textProvider->GetTextByName(L"ONLINEUI_CANNOT_CLOSE_UI")), kYesNo, kNo,
                               &answer);
        if (answer != kYes) return;
    }
    _bstr_t invokeId(m_invokeId);
    m_baseServices->CloseRequest(m_invokeId.empty() ? static_cast<BSTR>(nullptr) : static_cast<BSTR>(invokeId));
}

void CEditModel::LoadLayout()
{
    const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>();
    if (!access) return;
    BSTR layout = nullptr;
    if (FAILED(access->GetLayoutDescription(_bstr_t(m_progId.c_str()), m_dataSetId, &layout))) return;
    HandLayout(layout);
    INavigationArea* navigation = m_controller->GetNavigationArea();
    if (navigation && !m_controller->IsNavigationAreaHidden()) navigation->ExpandAll();
}

void CEditModel::HandLayout(BSTR layout)
{
    const _bstr_t text(layout, false);
    const std::wstring xml = text.str();
    if (!CreateXmlDocument(xml)) return;
    try {
        m_controller->LoadLayout(xml);
    } catch (...) {
        // A layout the controls cannot read leaves what was built before it.
    }
}

bool CEditModel::OnViewRequest(CViewRequestEvent& event)
{
    const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>();
    if (!access || !m_controller) return true;
    BSTR layout = nullptr;
    if (SUCCEEDED(access->GetControlLayoutDescription(_bstr_t(m_progId.c_str()), m_dataSetId, event.GetViewId(),
                                                      &layout)))
        HandLayout(layout);
    return true;
}

void CEditModel::OnUpdateUI(int notificationId, const std::wstring&)
{
    if (notificationId == kMethodPage) m_methodRunning = true;
    if (notificationId == kMethodEnded) m_methodRunning = false;
}

void CEditModel::TellCannotClose()
{
    const ComPtr<IUserInteraction> user = DtmInterface<IUserInteraction>();
    if (!user || !m_textProvider) return;
    const std::wstring title = m_textProvider->GetTextByName(L"ONLINEUI_MSGBOX_TITLE");
    const std::wstring text = m_textProvider->GetTextByName(L"ONLINEUI_CANNOT_CLOSE_UI");
    user->ShowUserMessage(kInformation, _bstr_t(title), _bstr_t(text));
}

bool CEditModel::CanClose()
{
    if (m_methodRunning) {
        TellCannotClose();
        return false;
    }
    const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>();
    if (!access) _com_issue_error(E_POINTER);
    VARIANT_BOOL answer = VARIANT_FALSE;
    access->ManageEditSession(m_dataSetId, kCloseRequest, _bstr_t(L""), &answer);
    return true;
}

void CEditModel::RequestPrint()
{
    if (!m_baseServices) return;
    VARIANT print;
    VariantInit(&print);
    print.vt = VT_INT;
    print.intVal = kOnlinePrint;
    VARIANT_BOOL done = VARIANT_FALSE;
    m_baseServices->SetItem(_bstr_t(L"PrintRequest"), print, &done);
}

void CEditModel::Detach()
{
    if (m_methodRunning) {
        if (const ComPtr<IMethodInteraction> methods = DtmInterface<IMethodInteraction>()) {
            VARIANT_BOOL done = VARIANT_FALSE;
            methods->CancelMethod(_bstr_t(L""), &done);
        }
        m_methodRunning = false;
    }
    if (const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>()) {
        VARIANT_BOOL done = VARIANT_FALSE;
        access->CancelParameterReads(_bstr_t(m_progId), VARIANT_FALSE, &done);
        // The consistency upload is the online control's; the offline control leaves it alone, as
        // an online control may still be waiting for it.
        if (m_dataSetId == kOnlineDataSet)
            access->ManageEditSession(m_dataSetId, kCancelRequest, _bstr_t(L"CancelConsistencyUpload"), &done);
    }
    m_dtm = nullptr;
    if (m_controller && m_controller->GetCustomControlFactory() == &m_customControlFactory)
        m_controller->SetCustomControlFactory(nullptr);
    CEditModelBase2::Detach();
}
