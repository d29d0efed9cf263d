// Dialog classes with message maps: creation from a template table, WM_INITDIALOG, answers
// through DWLP_MSGRESULT, modal dialogs and DS_CONTROL children.
#include <string>

#include "platform/atl/DialogImpl.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// Runs one dialog class in three ways: as a DS_CONTROL child, as a modal popup, and as two objects
// whose creations overlap. The template is found by the class's IDD among the registered ones, so
// the fixture registers it before a dialog is made. WM_INITDIALOG brings the creation parameter to
// the object, WM_ASK shows an answer travelling back to the sender, and the OK button either
// counts or ends the modal loop.
constexpr UINT WM_ASK = WM_APP + 5;
constexpr int kOkId = IDOK;

const DialogTemplate& ChildTemplate()
{
    // Static because its address is handed to the registration, which outlasts the call that built
    // it.
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.style = WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT;
        d.cx = 100;
        d.cy = 40;
        d.fontName = L"MS Sans Serif";
        d.items = {{WC_BUTTON, L"OK", kOkId, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 10, 10, 50, 14}};
        return d;
    }();
    return t;
}

class ChildDialog : public CDialogImpl<ChildDialog> {
public:
    enum { IDD = 301 };
    BEGIN_MSG_MAP(ChildDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_ASK, OnAsk)
    COMMAND_ID_HANDLER(kOkId, OnOk)
    END_MSG_MAP()

    LPARAM initParam = 0;
    int oks = 0;
    // Set before DoModal: it makes the dialog click its own OK button and close. Left false, a
    // click is just counted.
    bool endOnOk = false;

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&)
    {
        initParam = lParam;
        // Posted rather than sent, since a sent click would run OnOk and end the dialog while
        // WM_INITDIALOG is still being handled.
        if (endOnOk) PostMessageW(GetDlgItem(kOkId), BM_CLICK, 0, 0);  // served by the modal loop
        return FALSE;                                                  // keeps the focus where it is
    }
    // The doubled number cannot be mistaken for a plain TRUE from the dialog procedure: 21 must
    // come back as 42.
    LRESULT OnAsk(UINT, WPARAM wParam, LPARAM, BOOL&) { return static_cast<LRESULT>(wParam) * 2; }
    LRESULT OnOk(WORD, WORD, HWND, BOOL&)
    {
        ++oks;
        // Ends the modal loop, and 7 becomes DoModal's result; the modeless tests leave endOnOk
        // false and do not come here.
        if (endOnOk) EndDialog(7);
        return 0;
    }
};

class DialogImplTest : public CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        // Registered afresh for each test, because the modal test puts its popup template under
        // the same id.
        AtlRegisterDialogTemplate(ChildDialog::IDD, &ChildTemplate());
    }
};

TEST_F(DialogImplTest, ControlTemplateMakesAChildWithInitDialogAndHandledAnswers)
{
    ChildDialog dialog;
    HWND hwnd = dialog.Create(parent, 77);
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(dialog.m_hWnd, hwnd);
    EXPECT_EQ(dialog.GetParent(), parent);
    EXPECT_TRUE(dialog.GetStyle() & WS_CHILD);
    // The template does not ask for this style; it has to come from the creation of a DS_CONTROL
    // child.
    EXPECT_TRUE(dialog.GetExStyle() & WS_EX_CONTROLPARENT);
    EXPECT_EQ(dialog.initParam, 77);
    // A handled message's answer travels through DWLP_MSGRESULT to the sender.
    EXPECT_EQ(dialog.SendMessage(WM_ASK, 21), 42);
    SendMessageW(dialog.GetDlgItem(kOkId), BM_CLICK, 0, 0);
    EXPECT_EQ(dialog.oks, 1);
    dialog.DestroyWindow();
    // Destroying the window also lets go of the object's handle, so a stale one is not left
    // behind.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(DialogImplTest, ModalDialogEndsWithTheHandlersAnswer)
{
    ChildDialog dialog;
    dialog.endOnOk = true;
    // A copy, so that the shared child template keeps its style, and static because it is
    // registered by address.
    static DialogTemplate popup = ChildTemplate();
    // Replaces the whole style, which drops WS_CHILD and DS_CONTROL; the OK button in the items
    // stays.
    popup.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    AtlRegisterDialogTemplate(ChildDialog::IDD, &popup);
    // Returns once the posted click has been served: WM_INITDIALOG posts it, the loop delivers it,
    // and OnOk ends the dialog with 7.
    EXPECT_EQ(dialog.DoModal(parent), 7);
    EXPECT_EQ(dialog.oks, 1);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(DialogImplTest, UnknownTemplateIdMakesNoDialog)
{
    class Missing : public CDialogImpl<Missing> {
    public:
        // A number that this file does not register, so the lookup has nothing to find.
        enum { IDD = 999 };
        BEGIN_MSG_MAP(Missing)
        END_MSG_MAP()
    } dialog;
    EXPECT_EQ(dialog.Create(parent), nullptr);
}

// A parent that makes a second dialog of the same class while it is told of the first one's
// creation, before the first dialog's procedure has seen a message.
class EagerParent : public CWindowImpl<EagerParent> {
public:
    BEGIN_MSG_MAP(EagerParent)
    MESSAGE_HANDLER(WM_PARENTNOTIFY, OnParentNotify)
    END_MSG_MAP()
    ChildDialog inner;

private:
    LRESULT OnParentNotify(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
    {
        if (LOWORD(wParam) == WM_CREATE && !inner.m_hWnd && !making_) {
            // Set before Create, because making the inner dialog notifies this parent again,
            // possibly while inner.m_hWnd is still null; without the flag the handler could start
            // a second creation.
            making_ = true;
            inner.Create(m_hWnd, 2);
        }
        // Lets the default handling of the notification go on.
        bHandled = FALSE;
        return 0;
    }
    bool making_ = false;
};

TEST_F(DialogImplTest, DialogMadeWhileAnotherOfItsClassIsBeingMadeBindsEachToItsObject)
{
    EagerParent eager;
    RECT r{0, 0, 300, 200};
    ASSERT_TRUE(eager.Create(parent, r));
    ChildDialog outer;
    // The creations nest: outer's window notifies the parent, which makes inner completely before
    // outer's Create returns.
    HWND hwnd = outer.Create(eager, 1);
    ASSERT_TRUE(hwnd);
    ASSERT_TRUE(eager.inner.m_hWnd);
    EXPECT_EQ(outer.m_hWnd, hwnd);
    EXPECT_NE(eager.inner.m_hWnd, hwnd);
    // Had the two objects been mixed up, the parameters 1 and 2 would have arrived at the wrong
    // dialogs.
    EXPECT_EQ(outer.initParam, 1);
    EXPECT_EQ(eager.inner.initParam, 2);
    EXPECT_EQ(outer.SendMessage(WM_ASK, 3), 6);
    // Destroying the parent destroys both children, and each object must notice it through its own
    // window.
    eager.DestroyWindow();
    EXPECT_EQ(outer.m_hWnd, nullptr);
    EXPECT_EQ(eager.inner.m_hWnd, nullptr);
}

}  // namespace
}  // namespace quillon::test
