// The real online control, created as a frame creates it (the DTM's GetActiveXGuid, the class
// registry, in-place activation), bound to the real Quillon DTM on the frame's HART channel to
// the simulated device: it registers, stays open while a device method started from its button
// runs, and unregisters when the method is over and the frame releases it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dtm/interfaces/IUpdateUI.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "platform/com/OleInPlace.h"
#include "tests/ui/shell/ControlDriving.h"
#include "tests/ui/shell/ControlObserver.h"
#include "tests/ui/shell/RealDtmControlFixture.h"

namespace uishellendtoend {
namespace {

using namespace realdtmcontrol;
using servicetest::Make;

// The DTM sends a device method's pages to the first control registered under the ProgID that
// started it. The observer is registered first: the test reads the notices through it and answers
// the pages as the user would, and it hands the method's pages and end on to the real control,
// whose edit model follows them.
class Observer : public ControlObserver<Observer> {
public:
    HRESULT UpdateUI(LONG id, VARIANT data) override
    {
        ids.push_back(id);
        if (control && (id == 5000 || id == 5001)) return control->UpdateUI(id, data);
        return S_OK;
    }
    std::vector<LONG> ids;
};

class ControlEndToEnd : public RealDtmControlFixture {
protected:
    bool Seen(LONG id, std::size_t from) const
    {
        return std::find(observer->ids.begin() + static_cast<std::ptrdiff_t>(from), observer->ids.end(), id) !=
               observer->ids.end();
    }
    // Whether the frame heard that the control's application is closed.
    bool Closed() const
    {
        const auto calls = frameObject->CallsOf(L"OnApplicationClosed");
        return std::find(calls.begin(), calls.end(), L"OnApplicationClosed(online-1)") != calls.end();
    }
    VARIANT_BOOL PrepareToRelease(const ComPtr<IOleObject>& control)
    {
        ComPtr<IDtmActiveXControl> fdt;
        EXPECT_EQ(control.As(fdt), S_OK);
        VARIANT_BOOL result = 7;
        EXPECT_EQ(fdt->PrepareToRelease(&result), S_OK);
        return result;
    }

    ComPtr<Observer> observer = Make<Observer>();
};

TEST_F(ControlEndToEnd, TheFrameOpensTheOnlineControlAndReleasesItAfterTheMethod)
{
    ASSERT_TRUE(RegisterObserver(observer.get()));
    GoOnline();

    // What a frame does: the class of the function's control, created through the registry,
    // placed into the frame's window, then initialised with the function call.
    ComPtr<IOleObject> control;
    const VARIANT_BOOL initialised =
        OpenOnlineControl(control, [&] { ASSERT_EQ(control.As(observer->control), S_OK); });
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(initialised, VARIANT_TRUE);
    // The control registered with the lock of the data set, which the DTM takes from the frame.
    EXPECT_EQ(frameObject->CallsOf(L"LockDataSet").size(), 1u);
    Pump();
    HWND controlWindow = WindowOf(control);
    ASSERT_NE(controlWindow, nullptr);
    EXPECT_EQ(GetParent(controlWindow), window);
    quillon::ui::SaveWindowImage(window, QUILLON_UI_PICTURE_DIR "/online-control-shell.png");

    // The user starts a device method from its button in the diagnostics view: the control
    // refuses to close and stays registered while it runs.
    const std::size_t mark = observer->ids.size();
    auto methods = As<IMethodInteraction>();
    const std::vector<HWND> trees = controldriving::Find(controlWindow, WC_TREEVIEWW);
    ASSERT_EQ(trees.size(), 1u);
    HTREEITEM diagnostics = controldriving::FindItem(trees.front(), GetLanguageText(L"diagnostics_and_service").str());
    ASSERT_NE(diagnostics, nullptr);
    SendMessageW(trees.front(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(diagnostics));
    Pump();
    HWND button = controldriving::FindButton(controldriving::ShownView(trees.front()),
                                             GetLanguageText(L"selectAvgInterval_Label").str());
    ASSERT_NE(button, nullptr);
    SendMessageW(button, BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return Seen(5000, mark); }));
    Pump();
    EXPECT_EQ(PrepareToRelease(control), VARIANT_FALSE);
    EXPECT_EQ(frameObject->CallsOf(L"UserDialog").size(), 1u) << "the control says why, through the DTM";
    EXPECT_FALSE(Closed());

    // The user answers the method's pages until it ends; then the control may go.
    for (std::size_t from = mark; !Seen(5001, mark);) {
        ASSERT_TRUE(WaitUntil([&] { return observer->ids.size() > from; }));
        for (; from < observer->ids.size(); ++from) {
            if (observer->ids[from] != 5000) continue;
            EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return methods->SendMethodResponse(_bstr_t(kOk.c_str()), r); }));
        }
    }
    ASSERT_TRUE(UnregisterObserver());
    EXPECT_TRUE(WaitUntil([&] { return PrepareToRelease(control) == VARIANT_TRUE; }));
    // Unregistered: the DTM tells the frame the application is closed, and gives back the data
    // set's lock (changed by the upload, it asks the frame to save it first).
    EXPECT_TRUE(WaitUntil([&] { return Closed(); }));
    EXPECT_EQ(frameObject->CallsOf(L"SaveRequest").size(), 1u);
    observer->control = nullptr;
    EXPECT_EQ(control->Close(OLECLOSE_NOSAVE), S_OK);
    EXPECT_FALSE(IsWindow(controlWindow));
}

}  // namespace
}  // namespace uishellendtoend
