// The composite-control base: its template made as a DS_CONTROL child with WM_INITDIALOG,
// geometry in dialog units, the natural extent, and reflection of the children's notifications.
#include <string>
#include <utility>
#include <vector>

#include "platform/atl/CompositeControl.h"
#include "platform/ui/CommonControls.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// Exercises a composite control with a button and a label that it makes while handling
// WM_INITDIALOG. What the children send to the control passes through SampleControl's message map,
// and what concerns a child is sent back to it with OCM__BASE added to the number, where
// ReflectedChild records it and answers. The tests compare window styles and position, the extent
// worked out from the template, the reflected messages and the focus. Each test creates its own
// control under the fixture's parent and destroys it at the end.
constexpr int kButtonId = 40;
constexpr int kLabelId = 41;

// A child that records the reflected messages it gets.
class ReflectedChild : public CWindowImpl<ReflectedChild> {
public:
    // Built on the system's button, so what the map leaves alone keeps its button behaviour; the
    // click test relies on BM_CLICK producing BN_CLICKED.
    DECLARE_WND_SUPERCLASS(nullptr, WC_BUTTON)
    BEGIN_MSG_MAP(ReflectedChild)
    REFLECTED_COMMAND_CODE_HANDLER(BN_CLICKED, OnClicked)
    MESSAGE_RANGE_HANDLER(OCM__BASE, OCM__BASE + 0x3FF, OnReflected)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    std::vector<UINT> reflected;
    // Clicks are counted apart from `reflected`: the click entry stands before the range entry in
    // the map, so a click is handled there and is not recorded as well.
    int clicks = 0;

private:
    LRESULT OnClicked(WORD, WORD, HWND, BOOL&)
    {
        ++clicks;
        return 0;
    }
    // The range takes message numbers from 0 to 0x3FF after the shift, which covers the system's
    // messages below WM_USER.
    LRESULT OnReflected(UINT message, WPARAM, LPARAM, BOOL&)
    {
        reflected.push_back(message);
        // An answer the default handling is unlikely to give, so the test can tell that the sender
        // received this handler's result.
        return 17;
    }
};

class SampleControl : public CComCompositeControl<SampleControl> {
public:
    // An empty child dialog of 443 × 320 dialog units in 8-point "MS Sans Serif".
    static const DialogTemplate& GetDialogTemplate()
    {
        // Built on the first call and kept until the program ends, so the returned reference stays
        // valid.
        static const DialogTemplate t = [] {
            DialogTemplate d;
            // DS_CONTROL is left out here, yet the creation test expects it on the window: the
            // base has to add it.
            d.style = WS_CHILD | DS_SETFONT;
            d.exStyle = WS_EX_CONTROLPARENT;
            d.cx = 443;
            d.cy = 320;
            d.fontName = L"MS Sans Serif";
            return d;
        }();
        return t;
    }

    // The extent is worked out before a window exists; the extent test later compares it with what
    // the live dialog measures.
    SampleControl() { CalcExtent(m_sizeExtent); }

    // The order matters: the control's own handler comes first, then the base's map, and
    // reflection gets what neither of them handled.
    BEGIN_MSG_MAP(SampleControl)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    CHAIN_MSG_MAP(CComCompositeControl<SampleControl>)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    ReflectedChild button;
    HWND label = nullptr;
    int inits = 0;

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
    {
        ++inits;
        RECT r{10, 10, 90, 30};
        // The one child with WS_TABSTOP, which makes it the target in the focus test. Its creation
        // already sends WM_PARENTNOTIFY to the control, so `reflected` is not empty once the
        // control is made.
        button.Create(m_hWnd, r, L"Go", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, kButtonId);
        // For a child window the menu argument carries the control id, hence the casts.
        label = CreateWindowExW(0, WC_STATIC, L"", WS_CHILD | WS_VISIBLE, 10, 40, 80, 20, m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kLabelId)), nullptr, nullptr);
        return TRUE;
    }
};

using CompositeControlTest = CountedControls;

TEST_F(CompositeControlTest, TemplateBecomesAControlChildBuiltOnInitDialog)
{
    SampleControl control;
    RECT position{5, 6, 205, 106};
    HWND hwnd = control.Create(parent, position);
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(control.inits, 1);
    EXPECT_EQ(GetParent(hwnd), parent);
    // WS_POPUP is in the mask so that the comparison also proves it is not set.
    EXPECT_EQ(control.GetStyle() & (WS_CHILD | DS_CONTROL | WS_POPUP), WS_CHILD | DS_CONTROL);
    EXPECT_TRUE(control.GetExStyle() & WS_EX_CONTROLPARENT);
    EXPECT_EQ(control.GetDlgItem(kButtonId), control.button.m_hWnd);
    RECT r;
    control.GetWindowRect(&r);
    POINT origin{r.left, r.top};
    // GetWindowRect answers in screen coordinates, while the position given to Create was in the
    // parent's client area.
    ScreenToClient(parent, &origin);
    EXPECT_EQ(origin.x, 5);
    EXPECT_EQ(origin.y, 6);
    EXPECT_EQ(r.right - r.left, 200);
    control.DestroyWindow();
}

TEST_F(CompositeControlTest, NaturalExtentIsTheTemplateInDialogUnitsAsHiMetric)
{
    SampleControl control;
    ASSERT_TRUE(control.Create(parent));
    RECT units{0, 0, 443, 320};
    // MapDialogRect needs a live dialog, whose font sets the size of a unit; that is why the
    // control is created before measuring.
    ASSERT_TRUE(MapDialogRect(control, &units));  // what the dialog's own font makes of it
    SIZE pixels{units.right, units.bottom};
    EXPECT_GT(pixels.cx, 443);
    SIZE himetric;
    AtlPixelToHiMetric(&pixels, &himetric);
    EXPECT_EQ(control.m_sizeExtent.cx, himetric.cx);
    EXPECT_EQ(control.m_sizeExtent.cy, himetric.cy);
    // An inch is 2540 HIMETRIC units, and adding 48, half of 96, rounds to the nearest: 100 pixels
    // give 254048 / 96 = 2646.
    EXPECT_EQ(himetric.cx, (pixels.cx * 2540 + 48) / 96);  // 96 pixels per inch
    SIZE back;
    AtlHiMetricToPixel(&himetric, &back);
    // Rounding on the way out must not lose a pixel on the way back.
    EXPECT_EQ(back.cx, pixels.cx);
    control.DestroyWindow();
}

TEST_F(CompositeControlTest, ChildrensNotificationsAreReflectedToTheChildConcerned)
{
    SampleControl control;
    ASSERT_TRUE(control.Create(parent));
    HWND button = control.button;
    // Its own creation was told to the control and reflected to it already.
    EXPECT_EQ(control.button.reflected, (std::vector<UINT>{OCM__BASE + WM_PARENTNOTIFY}));
    // Cleared so that the comparison below holds just the messages sent by the test.
    control.button.reflected.clear();
    NMHDR header{button, kButtonId, NM_CLICK};
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // The child is named differently by each kind: by the window in the header for WM_NOTIFY, by
    // lParam for the colour message and for WM_DESTROY, and by the id in wParam for the item
    // messages. For the mouse press lParam holds coordinates, so the id in the high word of wParam
    // has to do.
    const std::vector<Case> cases = {
        {WM_NOTIFY, kButtonId, reinterpret_cast<LPARAM>(&header)},
        {WM_CTLCOLORBTN, 0, reinterpret_cast<LPARAM>(button)},
        {WM_DRAWITEM, kButtonId, 0},
        {WM_DELETEITEM, kButtonId, 0},
        {WM_PARENTNOTIFY, MAKEWPARAM(WM_LBUTTONDOWN, kButtonId), MAKELPARAM(3, 4)},
        {WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, kButtonId), reinterpret_cast<LPARAM>(button)},
    };
    for (const Case& c : cases) EXPECT_EQ(control.SendMessage(c.message, c.wParam, c.lParam), 17) << c.message;
    std::vector<UINT> expected;
    for (const Case& c : cases) expected.push_back(OCM__BASE + c.message);
    EXPECT_EQ(control.button.reflected, expected);

    // A click goes up as WM_COMMAND and comes back to the button as its own notification.
    SendMessageW(button, BM_CLICK, 0, 0);
    // The path is button, control, button: the control gets WM_COMMAND and the reflected form
    // reaches OnClicked.
    EXPECT_EQ(control.button.clicks, 1);
    // What concerns no child is not reflected: a menu's command, an item message without an id.
    control.SendMessage(WM_COMMAND, MAKEWPARAM(5, 0), 0);
    control.SendMessage(WM_DRAWITEM, 0, 0);
    EXPECT_EQ(control.button.reflected.size(), expected.size());
    control.DestroyWindow();
}

TEST_F(CompositeControlTest, FocusGivenToTheControlGoesToItsFirstTabStop)
{
    SampleControl control;
    ASSERT_TRUE(control.Create(parent));
    // The template has no WS_VISIBLE, so the control is shown before it is given the focus.
    control.ShowWindow(SW_SHOW);
    control.SetFocus();
    EXPECT_EQ(GetFocus(), control.button.m_hWnd);
    control.DestroyWindow();
}

}  // namespace
}  // namespace quillon::test
