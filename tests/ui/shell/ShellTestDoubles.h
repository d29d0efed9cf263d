// Doubles of the controller's neighbours: a view that counts what it is asked, and an edit model
// that records what reaches it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/edit/EditModelBase.h"
#include "ui/shell/IApplicationView.h"
#include "ui/shell/UIEvents.h"

namespace uishelltest {

// Records notices, view data and refreshes in order of arrival; other requests are ignored or get
// fixed answers. RecomputeState changes nothing, so the state a test passes to the constructor is
// the one it reads back throughout.
class CountingView : public IApplicationView {
public:
    explicit CountingView(unsigned long id, int state = 0, HWND window = nullptr)
        : id_(id), state_(state), window_(window)
    {
    }
    unsigned long GetViewId() const override { return id_; }
    HWND GetWindow() const override { return window_; }
    bool IsActive() const override { return active_; }
    void Activate() override { active_ = true; }
    void Deactivate() override { active_ = false; }
    void UpdateFromViewData(const std::wstring& data) override { viewData.push_back(data); }
    void SetController(IUIController*) override {}
    // Reports success without writing the point, so the caller keeps whatever it had put there.
    bool GetScrollOffset(POINT&) const override { return true; }
    void SetScrollOffset(POINT) override {}
    void SetTooltip(HWND, const std::wstring&) override {}
    void RemoveTooltip(HWND) override {}
    void RecomputeState(unsigned long) override {}
    int GetState() const override { return state_; }
    void OnUpdateUI(int id, const std::wstring&) override { notices.push_back(id); }
    std::wstring GetListOfControls() const override { return L""; }
    void RefreshControlsEnabled() override { ++refreshes; }
    void DetachHostedDialogs() override {}
    // Built from the same fields as GetState and GetViewId, so the summary agrees with them.
    ViewSummarizedInfo GetSummary() const override { return {state_, id_, L""}; }

    std::vector<int> notices;
    std::vector<std::wstring> viewData;
    int refreshes = 0;

private:
    unsigned long id_;
    int state_;
    HWND window_;
    bool active_ = false;
};

// Accepts every view request and action, keeping only the id of each.
class RecordingEditModel : public CEditModelBase2 {
public:
    void Init() override {}
    void OnUpdateUI(int id, const std::wstring&) override { notices.push_back(id); }
    bool OnViewRequest(CViewRequestEvent& event) override
    {
        requests.push_back(event.GetViewId());
        return true;
    }
    bool OnAction(CActionEvent& event) override
    {
        // Recorded before the hook runs, so nested actions stay in order: if action 5 sets off
        // action 7 from duringAction, the list reads 5, 7.
        actions.push_back(event.GetActionId());
        if (duringAction) duringAction(event);
        return true;
    }
    std::vector<int> notices;
    std::vector<int> requests;
    std::vector<int> actions;
    // Optional; while empty it is skipped. It gets the event by reference and runs before OnAction
    // returns, so a test can act in the middle of an action.
    std::function<void(CActionEvent&)> duringAction;
};

}  // namespace uishelltest
