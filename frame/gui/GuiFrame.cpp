#include "frame/gui/GuiFrame.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "dtm/interfaces/IMethodInteraction.h"
#include "frame/DtmControl.h"
#include "frame/FrameError.h"
#include "frame/MessagePump.h"
#include "frame/MethodAbort.h"
#include "frame/gui/PrintedDocumentation.h"
#include "frame/gui/UserMessageBox.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "platform/fdt/IDtm.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Printing.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/UserInterface.h"
#include "platform/xml/XmlDocument.h"

namespace frame {

namespace {

constexpr wchar_t kFrameClass[] = L"QuillonFrameWindow";
constexpr wchar_t kHostClass[] = L"QuillonFrameControlHost";
constexpr UINT WM_SERVE_REQUESTS = WM_APP + 0x137;
// A page of the method the window's close ends, to be answered once the DTM's call that brought it
// has returned; its number in the method's run.
constexpr UINT WM_ANSWER_PAGE = WM_APP + 0x138;
// Due when the window's close has waited the limit for a method's end: an abort that hangs ends
// the control's notice, which nobody may be there to answer.
constexpr UINT_PTR kMethodEndLimitTimer = 1;
constexpr UINT_PTR kWaitWatchTimer = 2;

// Pixels of the window's parts; the control's area takes the rest.
constexpr int kWidth = 1600;
constexpr int kHeight = 800;
// Where the window opens, from the corner of the screen's free area; as much again is left on the
// other side for the window manager's frame.
constexpr int kOffset = 40;
// The list is as wide as its widest name, within these bounds: the control gets the rest.
constexpr int kListMinimum = 120;
constexpr int kListMaximum = 220;
constexpr int kListMargin = 12;
constexpr int kStatusHeight = 22;
constexpr int kGap = 4;
// A control lays itself out from messages it posts itself; these rounds are more than enough.
constexpr int kSettleRounds = 200;

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure)
{
    WNDCLASSEXW windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);  // a second window finds its class registered
}

std::wstring WindowText(HWND hwnd)
{
    std::wstring text(static_cast<std::size_t>(std::max(GetWindowTextLengthW(hwnd), 0)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The window's rectangle: its size where the screen's free area (without panels) has room for it,
// else what the area leaves, so that its edges and the buttons at them are on the screen. A
// picture without a screen keeps the size.
RECT OpeningRect()
{
    RECT rect{kOffset, kOffset, kOffset + kWidth, kOffset + kHeight};
    MONITORINFO screen;
    const HMONITOR monitor = MonitorFromPoint(POINT{kOffset, kOffset}, MONITOR_DEFAULTTOPRIMARY);
    if (!quillon::ui::ShowsOnScreen() || !monitor || !GetMonitorInfoW(monitor, &screen)) return rect;
    const RECT& area = screen.rcWork;
    rect.left = area.left + std::min<LONG>(kOffset, (area.right - area.left) / 20);
    rect.top = area.top + std::min<LONG>(kOffset, (area.bottom - area.top) / 20);
    rect.right = std::min<LONG>(rect.left + kWidth, area.right - (rect.left - area.left));
    rect.bottom = std::min<LONG>(rect.top + kHeight, area.bottom - (rect.top - area.top));
    return rect;
}

bool MessageWaiting()
{
    MSG msg;
    return PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) != FALSE;
}

}  // namespace

GuiFrame::GuiFrame(ComPtr<IDtm> dtm, std::wstring systemTag, const std::wstring& functions, const std::string& language)
    : texts_(language),
      dtm_(std::move(dtm)),
      systemTag_(std::move(systemTag)),
      functions_(UserInterfaceFunctions(functions)),
      methodEndLimit_(MethodAbort::LongestServing())
{
    watched_ = std::make_unique<WatchedDtm>(
        dtm_, WatchedDtm::Observer{[this](const std::wstring& method) { OnMethod(MethodEvent::Started, method); },
                                   [this](bool taken) {
                                       if (taken) OnMethod(MethodEvent::Taken, method_);
                                       else OnMethod(MethodEvent::NotTaken, L"");
                                   },
                                   [this](const std::wstring& page) { OnPage(page); },
                                   [this] { pageAnswered_ = true; },
                                   [this](const std::wstring& end) {
                                       OnMethod(MethodEvent::Ended, end);
                                       KeepKeyboardOffThePage();
                                       if (ending_) EndNotice();
                                   },
                                   [this] { keyboardBeforePage_ = GetFocus(); }});
    for (UiFunction& function : functions_) function.label = texts_.FunctionName(function);
    RegisterWindowClass(kFrameClass, &GuiFrame::WindowProc);
    RegisterWindowClass(kHostClass, &DefWindowProcW);
    const std::wstring title = texts_(FrameText::Title, {systemTag_});
    const RECT opening = OpeningRect();
    CreateWindowExW(0, kFrameClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, opening.left, opening.top,
                    opening.right - opening.left, opening.bottom - opening.top, nullptr, nullptr, nullptr, this);
    if (!window_) throw FrameError("the frame's window cannot be created (is the user interface started?)");
    CreateChildren();
    keys_ = std::make_unique<FrameKeys>(window_, tree_, [this] { return control_ ? control_->Window() : nullptr; });
    Layout();
    ShowWindow(window_, SW_SHOW);
    SetFocus(tree_);  // a keyboard user starts in the function list
    const FrameText count = functions_.size() == 1 ? FrameText::OneFunction : FrameText::Functions;
    SetStatus(functions_.empty() ? texts_(FrameText::NoFunction)
                                 : texts_(count, {std::to_wstring(functions_.size()), systemTag_}));
}

GuiFrame::~GuiFrame()
{
    *alive_ = false;
    if (window_) DestroyWindow(window_);
}

void GuiFrame::CreateChildren()
{
    tree_ = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_SHOWSELALWAYS, 0,
                            0, 0, 0, window_, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    host_ = CreateWindowExW(0, kHostClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, window_,
                            reinterpret_cast<HMENU>(2), nullptr, nullptr);
    notice_ = CreateWindowExW(0, WC_STATIC, texts_(FrameText::Choose).c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 0,
                              0, 0, host_, reinterpret_cast<HMENU>(3), nullptr, nullptr);
    status_ = CreateWindowExW(0, WC_STATIC, L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_ENDELLIPSIS, 0, 0, 0, 0, window_,
                              reinterpret_cast<HMENU>(4), nullptr, nullptr);
    for (const UiFunction& function : functions_) {
        TVINSERTSTRUCTW insert;
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        std::wstring label = function.label;
        insert.item.pszText = label.data();
        insert.item.lParam = function.id;
        const auto line =
            reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        RECT name{};
        std::memcpy(static_cast<void*>(&name), &line, sizeof line);  // the line goes in where its place comes out
        if (line && SendMessageW(tree_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&name)))
            listWidth_ = std::max<int>(listWidth_, name.right + kListMargin);
    }
    listWidth_ = std::clamp(listWidth_, kListMinimum, kListMaximum);
}

RECT GuiFrame::HostArea() const
{
    RECT area{};
    GetClientRect(host_, &area);
    return area;
}

void GuiFrame::Layout()
{
    if (!status_) return;  // sized while it is made, before its parts exist
    RECT client{};
    GetClientRect(window_, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const int body = std::max(0, height - kStatusHeight - kGap);
    MoveWindow(tree_, 0, 0, listWidth_, body, TRUE);
    MoveWindow(host_, listWidth_ + kGap, 0, std::max(0, width - listWidth_ - kGap), body, TRUE);
    MoveWindow(status_, kGap, height - kStatusHeight, std::max(0, width - 2 * kGap), kStatusHeight, TRUE);
    const RECT area = HostArea();
    MoveWindow(notice_, 0, area.bottom / 3, area.right, 3 * kStatusHeight, TRUE);
    if (control_) control_->Place(area);
}

LRESULT CALLBACK GuiFrame::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* created = reinterpret_cast<GuiFrame*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        created->window_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<GuiFrame*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT GuiFrame::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: Layout(); return 0;
    case WM_NOTIFY: return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_SERVE_REQUESTS: ServeRequests(); return 0;
    case WM_ANSWER_PAGE:
        if (ending_ && wParam == methodPages_) AnswerPage();
        return 0;
    case WM_TIMER:
        if (wParam == kWaitWatchTimer) {
            if (waitWatch_) waitWatch_();
            return 0;
        }
        if (wParam != kMethodEndLimitTimer) return DefWindowProcW(window_, message, wParam, lParam);
        KillTimer(window_, kMethodEndLimitTimer);
        if (ending_) EndNotice();
        return 0;
    case WM_CLOSE:
        // The person's second close while the window's first ends a device method, the control's
        // notice still up included: the window goes at once (once the device has answered the
        // abort's request that puts it back), with the rest of the abort where it is.
        if (holdingPage_) {
            if (givingUp_) givingUp_(false);
            abandoned_ = true;
            EndNotice();
            return 0;
        }
        if (!Refused() && CloseControlForWindow()) DestroyWindow(window_);
        return 0;
    case WM_DESTROY: {
        // The control goes before the window it lives in.
        control_.reset();
        keys_.reset();
        const HWND window = window_;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        window_ = tree_ = host_ = notice_ = status_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    default: return DefWindowProcW(window_, message, wParam, lParam);
    }
}

LRESULT GuiFrame::OnNotify(const NMHDR& header)
{
    if (header.hwndFrom != tree_ || selecting_) return 0;
    const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
    switch (header.code) {
    // Another function is chosen only when the open control lets go; one that runs a device method
    // is not asked (it would refuse with its notice): the status line says why the pick stays.
    case TVN_SELCHANGINGW:
        if (change.itemNew.lParam == openFunction_) return FALSE;
        if (!method_.empty() && !closing_) {
            SetStatus(texts_(FrameText::MethodRuns, {LabelOf(openFunction_), method_}));
            return TRUE;
        }
        return !CloseControl();
    case TVN_SELCHANGEDW:
        // The click that chooses a line opens its function; the click's end opens nothing more.
        chosenByClick_ = change.action == TVC_BYMOUSE;
        if (change.itemNew.hItem) Open(static_cast<long>(change.itemNew.lParam));
        return 0;
    case NM_CLICK:
    case NM_DBLCLK:
        if (!std::exchange(chosenByClick_, false)) OpenChosen(LineAtCursor());
        return 0;
    case NM_RETURN:
        OpenChosen(reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_CARET, 0)));
        return 0;
    default: return 0;
    }
}

HTREEITEM GuiFrame::LineAtCursor() const
{
    const DWORD position = GetMessagePos();
    TVHITTESTINFO hit;
    hit.pt = POINT{static_cast<SHORT>(LOWORD(position)), static_cast<SHORT>(HIWORD(position))};
    ScreenToClient(tree_, &hit.pt);
    const auto line = reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    return (hit.flags & TVHT_ONITEM) ? line : nullptr;
}

// The chosen line stays chosen when its control closes itself (the offline control's Cancel,
// the online control's Close): a click, a double click or Enter on it opens its function again.
void GuiFrame::OpenChosen(HTREEITEM line)
{
    if (!line || line != reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_CARET, 0))) return;
    TVITEMW entry;
    entry.mask = TVIF_PARAM | TVIF_HANDLE;
    entry.hItem = line;
    SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry));
    if (entry.lParam != openFunction_) Open(static_cast<long>(entry.lParam));
}

std::wstring GuiFrame::Status() const { return status_ ? WindowText(status_) : std::wstring(); }

std::wstring GuiFrame::ControlStatusText() const
{
    const HWND control = control_ ? control_->Window() : nullptr;
    if (!control) return {};
    HWND bar = nullptr;
    EnumChildWindows(
        control,
        [](HWND child, LPARAM found) {
            wchar_t name[64] = {};
            if (!GetClassNameW(child, name, 64) || std::wstring(name) != STATUSCLASSNAMEW) return TRUE;
            *reinterpret_cast<HWND*>(found) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&bar));
    if (!bar) return {};
    std::wstring text;
    const auto parts = static_cast<int>(SendMessageW(bar, SB_GETPARTS, 0, 0));
    for (int part = 0; part < parts; ++part) {
        const auto length = LOWORD(static_cast<DWORD>(SendMessageW(bar, SB_GETTEXTLENGTHW, part, 0)));
        std::wstring piece(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(bar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(piece.data()));
        piece.resize(length);
        if (!piece.empty()) text += (text.empty() ? L"" : L" | ") + piece;
    }
    return text;
}

std::wstring GuiFrame::LabelOf(long functionId) const
{
    const auto found =
        std::find_if(functions_.begin(), functions_.end(), [&](const UiFunction& f) { return f.id == functionId; });
    return found != functions_.end() ? found->label : texts_(FrameText::FunctionNumber, {std::to_wstring(functionId)});
}

void GuiFrame::SetStatus(const std::wstring& text) { SetWindowTextW(status_, text.c_str()); }

void GuiFrame::ShowNotice(const std::wstring& text)
{
    SetWindowTextW(notice_, text.c_str());
    ShowWindow(notice_, SW_SHOW);
}

bool GuiFrame::Open(long functionId) { return OpenCall(functionId, FunctionCallDocument(functionId)); }

// While the frame opens or closes a control, the control and the DTM may show dialogs whose loops
// serve the window's messages; what the user or the DTM asks in the meantime waits until then.
class GuiFrame::Busy {
public:
    explicit Busy(GuiFrame& frame) : frame_(frame) { frame_.busy_ = true; }
    ~Busy()
    {
        frame_.busy_ = false;
        if (!frame_.requests_.empty() && frame_.window_) PostMessageW(frame_.window_, WM_SERVE_REQUESTS, 0, 0);
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    GuiFrame& frame_;
};

bool GuiFrame::Refused()
{
    // From the window's close on, nothing else is opened or closed, and the status line keeps
    // saying what the window does.
    if (!window_ || closing_) return true;
    if (!busy_) return false;
    SetStatus(texts_(FrameText::Busy));
    return true;
}

bool GuiFrame::OpenCall(long functionId, const std::wstring& functionCall)
{
    if (Refused()) return false;
    if (control_ && !CloseControl()) return false;
    const Busy busy(*this);
    const std::wstring label = LabelOf(functionId);
    Select(functionId);
    std::wstring reason;
    try {
        const CLSID classId = ControlClassOf(functionCall, label);
        const std::wstring invokeId =
            L"gui-" + systemTag_ + L"-" + std::to_wstring(functionId) + L"-" + std::to_wstring(++opened_);
        ShowWindow(notice_, SW_HIDE);
        control_ = std::make_unique<HostedControl>(classId, host_, HostArea(), invokeId, functionCall, watched_->Get());
    } catch (const ControlNotPlaced& e) {
        reason = NotPlacedText(e, label);
    } catch (const FrameError& e) {
        reason = Utf8ToWide(e.what());
    }
    if (!control_) {
        ShowNotice(reason);
        SetStatus(reason);
        return false;
    }
    openFunction_ = functionId;
    SetStatus(texts_(control_->Initialised() ? FrameText::Open : FrameText::OpenIncomplete, {label}));
    return true;
}

std::wstring GuiFrame::NotPlacedText(const ControlNotPlaced& failure, const std::wstring& label) const
{
    wchar_t code[16] = {};
    std::swprintf(code, 16, L"0x%08X", static_cast<unsigned>(failure.result));
    const FrameText text = failure.step == ControlNotPlaced::Step::Create        ? FrameText::NotCreated
                           : failure.step == ControlNotPlaced::Step::NotAControl ? FrameText::NotAControl
                                                                                 : FrameText::NotPlaced;
    return texts_(text, {label, code, Utf8ToWide(failure.cause)});
}

CLSID GuiFrame::ControlClassOf(const std::wstring& functionCall, const std::wstring& label) const
{
    const auto fail = [&](FrameText text, const std::wstring& progId = {}) {
        return FrameError(WideToUtf8(texts_(text, {label, progId})));
    };
    ComPtr<IDtmActiveXInformation> information;
    if (FAILED(dtm_.As(information))) throw fail(FrameText::NoControls);
    const _bstr_t call(functionCall.c_str());
    _bstr_t text;
    CLSID classId{};
    if (SUCCEEDED(information->GetActiveXGuid(call, text.GetAddress())) && GuidFromString(text.str(), classId))
        return classId;
    // The DTM names no class where its control is not registered; its ProgID says which is missing.
    _bstr_t progId;
    if (FAILED(information->GetActiveXProgId(call, progId.GetAddress())) || !progId.length())
        throw fail(FrameText::NoControl);
    if (FAILED(CLSIDFromProgID(progId.str().c_str(), &classId))) throw fail(FrameText::NotRegistered, progId.str());
    return classId;
}

void GuiFrame::Select(long functionId)
{
    selecting_ = true;
    for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
         item = reinterpret_cast<HTREEITEM>(
             SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        TVITEMW entry;
        entry.mask = TVIF_PARAM | TVIF_HANDLE;
        entry.hItem = item;
        SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry));
        if (entry.lParam == functionId) SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    }
    selecting_ = false;
}

bool GuiFrame::CloseControl()
{
    if (!control_) return true;
    return !Refused() && ReleaseControl();
}

bool GuiFrame::ReleaseControl()
{
    if (!control_) return true;
    if (busy_) return false;
    const Busy busy(*this);
    const std::wstring label = LabelOf(openFunction_);
    releaseAnswer_.clear();
    const HWND typedInto = TakeKeyboard();
    releasing_ = true;
    bool released = false;
    if (releaseAsking_) releaseAsking_();
    try {
        released = control_->Release();
    } catch (...) {
        // A control that throws is no longer being released: a later question is the user's own.
        releasing_ = false;
        throw;
    }
    releasing_ = false;
    if (!released) {
        if (typedInto && IsWindow(typedInto)) SetFocus(typedInto);
        // While the window ends a method, the control's word that it cannot close yet is the
        // window's to hear: the person is asked for nothing.
        if (!closing_)
            SetStatus(texts_(releaseAnswer_ == L"buttonCancel" ? FrameText::CloseCancelled : FrameText::CloseRefused,
                             {label}));
        return false;
    }
    control_.reset();
    // The keyboard the window took from the control's field goes to the list, where the line stays
    // chosen: the next key has a window that takes it.
    if (!GetFocus() || GetFocus() == window_) SetFocus(tree_);
    openFunction_ = -1;
    if (releaseLetGo_) releaseLetGo_();
    ShowNotice(texts_(FrameText::Choose));
    SetStatus(texts_(FrameText::Closed, {label}));
    return true;
}

// A field of the control that holds a typed value sends it as it loses the keyboard: the control
// is asked, and its working copy read for the account, with the value in it.
HWND GuiFrame::TakeKeyboard()
{
    const HWND control = control_ ? control_->Window() : nullptr;
    const HWND focus = GetFocus();
    if (!control || !focus || !IsChild(control, focus)) return nullptr;
    SetFocus(window_);
    return focus;
}

namespace {

// While a cancelled method ends, the control's word that it cannot close yet is answered unseen;
// a question (more than an OK) is still the user's.
bool IsNotice(const UserMessage& message) { return ButtonsOf(message.buttons).size() == 1; }

}  // namespace

void GuiFrame::OnMethod(MethodEvent event, const std::wstring& text)
{
    if (event != MethodEvent::Taken) {
        method_ = event == MethodEvent::Started ? text : L"";
        methodPages_ = 0;
        methodCaption_.clear();
        cancelSent_ = false;
        pageOnShow_.clear();
        pageAnswered_ = true;
    }
    if (methodObserver_) methodObserver_(event, text);
}

bool GuiFrame::CloseControlForWindow()
{
    abandoned_ = false;
    const bool methodRuns = !method_.empty();
    if (methodRuns) BeginEndingMethod();
    bool released = ReleaseControl();
    // A control the user kept open stays; one that refuses while a device method of it runs lets
    // go once the method has ended.
    if (!released && methodRuns && window_ && releaseAnswer_ != L"buttonCancel") {
        if (!abandoned_ && !AwaitMethodEnd() && !abandoned_ && window_ && givingUp_) givingUp_(true);
        // A method still running (its abort hung past the bound, or the person closed again) goes
        // with the window: the DTM ends it as it lets the device go, and the account says what it
        // left.
        released = window_ && (!method_.empty() || ReleaseControl());
    }
    if (!released && window_ && closing_) StopEnding();
    return released;
}

void GuiFrame::BeginEndingMethod()
{
    // From the close on, the method's page and the function list are the window's: greyed, they
    // take no key meant for the control's notice, nor a pick that would open or close anything.
    closing_ = true;
    endingMethod_ = method_;
    noticeShown_ = false;
    endingSince_ = std::chrono::steady_clock::now();
    HoldPage(true);
    EnableWindow(tree_, FALSE);
    SetStatus(texts_(FrameText::EndingMethod, {LabelOf(openFunction_), method_}));
    ComPtr<IMethodInteraction> methods;
    if (FAILED(dtm_.As(methods))) return;
    ending_ = true;
    SetTimer(window_, kMethodEndLimitTimer, static_cast<UINT>(methodEndLimit_.count()), nullptr);
    if (methodObserver_) methodObserver_(MethodEvent::Cancelled, method_);
    // The page on show first, as its own button would answer it; the cancel after it ends what the
    // method does without a page waiting (a wait of its own, a command), and reaches no page of its
    // abort path, which answers to the window's answers alone.
    AnswerPage();
    VARIANT_BOOL done = VARIANT_FALSE;
    methods->CancelMethod(_bstr_t(L"").GetBSTR(), &done);
    cancelSent_ = true;
}

void GuiFrame::SetWaitWatch(std::function<void()> look)
{
    waitWatch_ = std::move(look);
    constexpr UINT kEvery = 250;
    if (window_) SetTimer(window_, kWaitWatchTimer, kEvery, nullptr);
}

void GuiFrame::HoldPage(bool hold)
{
    holdingPage_ = hold;
    const HWND control = control_ ? control_->Window() : nullptr;
    if (control) EnableWindow(control, hold ? FALSE : TRUE);
}

void GuiFrame::KeepKeyboardOffThePage()
{
    const HWND control = control_ ? control_->Window() : nullptr;
    const HWND focus = GetFocus();
    if (!holdingPage_ || !control || !focus || (focus != control && !IsChild(control, focus))) return;
    // The page took the keyboard as it came: it goes back where it was (the notice that asks the
    // person), else to the window itself, where a key does nothing.
    const HWND before = keyboardBeforePage_;
    const bool elsewhere = before && IsWindow(before) && before != control && !IsChild(control, before);
    SetFocus(elsewhere ? before : window_);
}

void GuiFrame::StopEnding()
{
    closing_ = false;
    ending_ = false;
    KillTimer(window_, kMethodEndLimitTimer);
    HoldPage(false);
    EnableWindow(tree_, TRUE);
}

namespace {

// The buttons a method's page offers, by their tags, and its caption: the title of the method that
// shows it (the method's own, or an abort method's).
struct PageParts {
    bool ok = false;
    bool cancel = false;
    std::wstring caption;
};

PageParts PartsOfPage(const std::wstring& page)
{
    XmlDocument document = XmlDocument::Create();
    document.setValidateOnParse(false);
    if (!document.loadXML(page.c_str())) return {};
    const XmlNode caption = document.selectSingleNode(L"//FdtCaptionControl/@label");
    return {static_cast<bool>(document.selectSingleNode(L"//FdtButtonControl[@tag='ok']")),
            static_cast<bool>(document.selectSingleNode(L"//FdtButtonControl[@tag='cancel']")),
            caption ? caption.text() : std::wstring()};
}

}  // namespace

void GuiFrame::OnPage(const std::wstring& page)
{
    // The method's first page is its own (its start screen): its caption tells its pages from those
    // of its abort methods.
    if (methodPages_++ == 0) methodCaption_ = PartsOfPage(page).caption;
    pageOnShow_ = page;
    pageAnswered_ = false;
    KeepKeyboardOffThePage();
    if (ending_ && window_) PostMessageW(window_, WM_ANSWER_PAGE, methodPages_, 0);
}

// The page answered as its own button ends it: Cancel where it offers Cancel beside OK, OK where
// OK is all it offers. A wait page (Cancel alone) is left to run out: the window's cancel ends a
// wait of the method's own, and a wait of its abort path comes before the next try of a release
// the device refused, which that page's Cancel would give up. A page answered already is not
// answered again: the answer would reach the page after it. Once the window has cancelled the
// method, a page of the method's own is ended by that cancel as it comes: an answer to it would
// reach the abort path's page that follows it.
void GuiFrame::AnswerPage()
{
    if (pageAnswered_ || pageOnShow_.empty() || method_.empty()) return;
    const PageParts parts = PartsOfPage(pageOnShow_);
    if (cancelSent_ && parts.caption == methodCaption_) return;
    ComPtr<IMethodInteraction> methods;
    if (!parts.ok || FAILED(dtm_.As(methods))) return;
    pageAnswered_ = true;
    VARIANT_BOOL done = VARIANT_FALSE;
    methods->SendMethodResponse(_bstr_t(parts.cancel ? kMethodPageCancel : kMethodPageOk).GetBSTR(), &done);
}

bool GuiFrame::AwaitMethodEnd()
{
    const auto settled = [&] { return method_.empty() || !window_ || abandoned_; };
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(endingSince_ + methodEndLimit_ -
                                                                            std::chrono::steady_clock::now());
    PumpUntil(settled, std::max(left, std::chrono::milliseconds::zero()));
    return method_.empty();
}

// The control's notice that a method runs goes as the method ends: it told what the window does,
// and asks nothing.
void GuiFrame::EndNotice()
{
    if (noticeUp_ && noticeBox_ && IsWindow(noticeBox_)) EndDialog(noticeBox_, IDOK);
}

// The notice's box is found from its own loop, where it has the keyboard as it opens: a click
// elsewhere may take the keyboard from it later.
void GuiFrame::FindNoticeBox()
{
    if (!noticeUp_ || noticeBox_) return;
    const HWND focus = GetFocus();
    const HWND box = focus ? GetAncestor(focus, GA_ROOT) : nullptr;
    if (box && box != window_ && GetWindow(box, GW_OWNER) == window_) {
        noticeBox_ = box;
        return;
    }
    quillon::ui::CallFromEveryLoop([this, alive = alive_] {
        if (*alive) FindNoticeBox();
    });
}

std::wstring GuiFrame::AskUser(const std::wstring& systemTag, const UserMessage& message)
{
    // The control says once that a method runs; it goes by itself as the method ends.
    const bool notice = closing_ && releasing_ && IsNotice(message);
    if (notice && std::exchange(noticeShown_, true)) return ButtonsOf(message.buttons).front();
    noticeUp_ = notice;
    noticeBox_ = nullptr;
    FindNoticeBox();
    std::wstring answer = ShowUserMessageBox(window_, systemTag, message);
    noticeUp_ = false;
    noticeBox_ = nullptr;
    if (releasing_) releaseAnswer_ = answer;
    return answer;
}

void GuiFrame::Close()
{
    if (window_) SendMessageW(window_, WM_CLOSE, 0, 0);
}

bool GuiFrame::RequestOpen(const std::wstring& systemTag, const std::wstring& functionCall)
{
    if (!window_ || systemTag != systemTag_) return false;
    requests_.push_back({Request::Open, functionCall});
    return PostMessageW(window_, WM_SERVE_REQUESTS, 0, 0) != FALSE;
}

bool GuiFrame::RequestClose(const std::wstring& invokeId)
{
    if (!window_ || !control_ || control_->InvokeId() != invokeId) return false;
    requests_.push_back({Request::Close, invokeId});
    return PostMessageW(window_, WM_SERVE_REQUESTS, 0, 0) != FALSE;
}

// The DTM asks from inside its control's call; the document is fetched once that call returned.
bool GuiFrame::RequestPrint(const std::wstring& systemTag, const std::wstring& functionCall)
{
    if (!window_ || systemTag != systemTag_) return false;
    requests_.push_back({Request::Print, functionCall});
    return PostMessageW(window_, WM_SERVE_REQUESTS, 0, 0) != FALSE;
}

void GuiFrame::Later(std::function<void()> call)
{
    requests_.push_back({Request::Call, L"", std::move(call)});
    if (window_) PostMessageW(window_, WM_SERVE_REQUESTS, 0, 0);
}

void GuiFrame::ServeRequests()
{
    while (!requests_.empty() && window_ && !busy_) {
        const Request request = requests_.front();
        requests_.pop_front();
        if (request.kind == Request::Call) {
            request.call();
            continue;
        }
        // The DTM's requests to open, close or print are dropped once the window's close began.
        if (closing_) continue;
        if (request.kind == Request::Close) {
            // A control closed or replaced since the request is not closed again.
            if (control_ && control_->InvokeId() == request.text) CloseControl();
            continue;
        }
        try {
            if (request.kind == Request::Print)
                Print(request.text);
            else
                OpenCall(FunctionIdOf(request.text), request.text);
        } catch (const FrameError&) {
            SetStatus(texts_(FrameText::UnreadableRequest));
        }
    }
}

void GuiFrame::Print(const std::wstring& functionCall)
{
    Printout printout;
    printout.functionId = FunctionIdOf(functionCall);
    const std::wstring label = LabelOf(printout.functionId);
    SetStatus(texts_(FrameText::Printing, {label}));
    {
        const Busy busy(*this);
        printout.document = DocumentationOf(functionCall);
        if (printout.document.empty())
            printout.status = texts_(FrameText::NoDocumentation, {label});
        else
            PrintDocument(label, printout);
    }
    if (!window_) return;
    SetStatus(printout.status);
    if (printObserver_) printObserver_(printout);
}

std::wstring GuiFrame::DocumentationOf(const std::wstring& functionCall) const
{
    ComPtr<IDtmDocumentation> documentation;
    if (FAILED(dtm_.As(documentation))) return {};
    BSTR text = nullptr;
    const HRESULT result = documentation->GetDocumentation(_bstr_t(functionCall.c_str()), &text);
    const _bstr_t owned(text, false);
    return SUCCEEDED(result) && owned.length() ? std::wstring(owned.str()) : std::wstring();
}

void GuiFrame::PrintDocument(const std::wstring& label, Printout& printout)
{
    printout.title = texts_(FrameText::PrintTitle, {label, systemTag_});
    std::wstring pages;
    try {
        pages = PrintedDocumentation(printout.document, printout.title);
    } catch (const FrameError& e) {
        printout.status = texts_(FrameText::NotPrinted, {label, Utf8ToWide(e.what())});
        return;
    }
    const quillon::ui::PrintResult result = quillon::ui::PrintDocument(window_, printout.title, pages, printFileCheck_);
    switch (result.outcome) {
    case quillon::ui::PrintOutcome::Printed:
        printout.printed = true;
        printout.status = texts_(FrameText::Printed, {label, result.printer});
        break;
    case quillon::ui::PrintOutcome::Cancelled: printout.status = texts_(FrameText::PrintCancelled, {label}); break;
    case quillon::ui::PrintOutcome::Failed:
        printout.status = texts_(FrameText::NotPrinted, {label, result.reason});
        break;
    }
}

void GuiFrame::Settle() const
{
    for (int round = 0; round < kSettleRounds; ++round) {
        quillon::ui::ProcessToolkitEvents();
        PumpWaiting();
        if (!MessageWaiting()) break;
    }
}

std::string GuiFrame::SaveImage(const std::string& path) const { return SaveImage(FindFileTarget(path)); }

std::string GuiFrame::SaveImage(const FileTarget& target) const
{
    if (!window_) return "the window is closed";
    Settle();
    std::string why;
    quillon::ui::SaveWindowImage(window_, target, why);
    return why;
}

}  // namespace frame
