// The offline edit model against a DTM that records what it is asked and answers as told, and
// areas that record what they are told, with the model bound and started as the control does.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dtm/interfaces/IDTMBaseServices.h"
#include "dtm/interfaces/IMethodInteraction.h"
#include "dtm/interfaces/IParameterAccess.h"
#include "dtm/interfaces/IUserInteraction.h"
#include "tests/support/NullControlDtm.h"
#include "ui/edit/OfflineEditModel.h"
#include "ui/shell/IActionArea.h"
#include "ui/shell/INavigationArea.h"
#include "ui/shell/IStatusArea.h"
#include "ui/shell/IToolbarArea.h"
#include "ui/shell/PopupHandler.h"
#include "ui/shell/UIController.h"
#include "ui/shell/UIEvents.h"

namespace offlinemodeltest {

// Bound ties the doubles together: it owns the DTM, the controller with its recording areas and
// the model, and starts the model before a test acts. A test sets answers in the DtmRecord, sends
// an action through Bound::Action, then compares what was written down. Calls to the DTM become
// short lines of text in one shared list, so their order can be checked across interfaces, while
// each area keeps its own public fields. A null BSTR is written as "(null)", which keeps it apart
// from an empty one.
inline std::wstring Str(BSTR text) { return text ? std::wstring(text) : std::wstring(L"(null)"); }

// What the DTM was asked, in order, and what it answers.
struct DtmRecord {
    std::vector<std::wstring> calls;
    std::vector<std::wstring> questions;
    std::vector<std::wstring> messages;
    MessageAnswer answer = MessageAnswer::NoButton;
    std::wstring setAnswer;
    VARIANT_BOOL methodStarts = VARIANT_TRUE;
    // Starts as VT_EMPTY, so a test can tell that no item was set. SetItem overwrites it whatever
    // the item's name, so it holds the last value.
    VARIANT printItem{};
};

// More lists the interfaces a DTM offers beyond the base ones: DialogDtm adds two, SilentDtm none.
template <class Derived, class... More>
class OfflineDtmBase : public quillon::test::NullControlDtm<Derived, More...> {
public:
    DtmRecord record;

    // IDTMBaseServices
    HRESULT CloseRequest(BSTR invokeId) override
    {
        record.calls.push_back(L"close " + Str(invokeId));
        return S_OK;
    }
    // Answers with the key behind a "#", so key "Save" gives "#Save" and a test can recognise a
    // text that came from the DTM. Lookups are left out of the calls, so they do not disturb the
    // expected order.
    HRESULT GetText(BSTR key, BSTR* text) override
    {
        *text = SysAllocString((L"#" + Str(key)).c_str());
        return S_OK;
    }
    HRESULT GetItem(BSTR, VARIANT*) override { return E_FAIL; }
    HRESULT SetItem(BSTR name, VARIANT value, VARIANT_BOOL* result) override
    {
        record.calls.push_back(L"item " + Str(name));
        record.printItem = value;
        *result = VARIANT_TRUE;
        return S_OK;
    }
    // IParameterAccess
    HRESULT SetEngineeringValue(LONG dataSet, LONG id, BSTR value, BSTR* message) override
    {
        // Data set 1, parameter 42 and value "5" are recorded as "set 1 42 5". The call itself
        // succeeds even when setAnswer holds a text; that text reaches the model only through the
        // message.
        record.calls.push_back(L"set " + std::to_wstring(dataSet) + L" " + std::to_wstring(id) + L" " + Str(value));
        *message = SysAllocString(record.setAnswer.c_str());
        return S_OK;
    }
    HRESULT ManageEditSession(LONG dataSet, LONG code, BSTR, VARIANT_BOOL* answer) override
    {
        // Only the data set and the code are recorded, as in "session 1 12"; the text argument is
        // dropped, and the answer is yes for every code.
        record.calls.push_back(L"session " + std::to_wstring(dataSet) + L" " + std::to_wstring(code));
        *answer = VARIANT_TRUE;
        return S_OK;
    }
};

// A DTM with the user dialog and device methods.
class DialogDtm : public OfflineDtmBase<DialogDtm, IUserInteraction, IMethodInteraction> {
public:
    HRESULT ShowUserMessage(LONG type, BSTR, BSTR text) override
    {
        record.messages.push_back(std::to_wstring(type) + L" " + Str(text));
        return S_OK;
    }
    // As the DTM's dialog: a question whose default is no default button reaches nobody.
    HRESULT ShowUserQuestion(LONG type, BSTR title, BSTR text, LONG buttons, LONG defaultButton, LONG* answer) override
    {
        *answer = DialogCode(MessageAnswer::NoButton);
        // The answer is already NoButton here, so a caller that reads it after this early return
        // gets a defined value. Such a question is missing from the record, and the test's own
        // answer is not used.
        if (!IsDefaultButton(defaultButton)) return S_OK;
        record.questions.push_back(std::to_wstring(type) + L" " + Str(title) + L" " + Str(text) + L" " +
                                   std::to_wstring(buttons) + L" " + std::to_wstring(defaultButton));
        *answer = DialogCode(record.answer);
        return S_OK;
    }
    HRESULT StartMethod(BSTR, BSTR name, VARIANT_BOOL* started) override
    {
        // Recorded before the answer is given, so a start refused through methodStarts still shows
        // in the calls.
        record.calls.push_back(L"method " + Str(name));
        *started = record.methodStarts;
        return S_OK;
    }
    HRESULT CancelMethod(BSTR, VARIANT_BOOL* done) override
    {
        record.calls.push_back(L"cancel method");
        *done = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT SendMethodResponse(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
};

// A DTM that has nobody to ask.
class SilentDtm : public OfflineDtmBase<SilentDtm> {};

class RecordingActions : public IActionArea {
public:
    // The keys double as the set of present actions: AddActionAutoSize refuses an id found here,
    // and RemoveAction reports whether it was.
    std::map<int, int> enabled;
    std::vector<int> added;
    void EnableAction(int id, int enable) override { enabled[id] = enable; }
    void EnableAllActions(int enable) override
    {
        // Changes only the ids already present; an action added later starts enabled.
        for (auto& [id, state] : enabled) state = enable;
    }
    bool AddAction(int, const std::wstring&, int, const RECT&) override { return false; }
    bool AddActionAutoSize(int id, const std::wstring&, int, bool) override
    {
        if (enabled.contains(id)) return false;
        // Keeps the order of adding and is not shortened by removal, so an id removed and added
        // again appears twice.
        added.push_back(id);
        enabled[id] = 1;
        return true;
    }
    bool RemoveAction(int id) override { return enabled.erase(id) > 0; }
    bool SetBitmapFile(const std::wstring&) override { return false; }
    bool SetTitleText(const std::wstring&, const LOGFONTW&, COLORREF) override { return false; }
    void RemoveAllActions() override { enabled.clear(); }
    bool SetActionText(int, const std::wstring&) override { return false; }
    void ShowHelpButton(bool) override {}
};

class RecordingToolbar : public IToolbarArea {
public:
    std::map<int, bool> enabled;
    std::vector<std::wstring> buttons;
    bool AddIconButton(int id, HICON, int kind, const std::wstring& text) override
    {
        // Id 5, kind 1 and text "Print" give "5 1 Print". The entry stays after RemoveButton,
        // which clears only the enabled state.
        buttons.push_back(std::to_wstring(id) + L" " + std::to_wstring(kind) + L" " + text);
        enabled[id] = true;
        return true;
    }
    bool AddResourceButton(int, int, int, const std::wstring&) override { return false; }
    bool AddFileButton(int, const std::wstring&, int, const std::wstring&) override { return false; }
    void RemoveButton(int id) override { enabled.erase(id); }
    void EnableButton(int id, bool enable) override { enabled[id] = enable; }
    void AddSeparator() override {}
    bool GetTooltipText(int, NMTTDISPINFOW*) override { return false; }
};

class RecordingNavigation : public INavigationArea {
public:
    // Set by the test and handed to the model by GetOverallState, unlike the fields below, which
    // the model fills.
    int overallState = 0;
    int iconMode = 0;
    std::vector<std::pair<int, int>> stateIcons;
    void ExpandAll() override {}
    void CollapseAll() override {}
    void SetIconMode(int mode) override { iconMode = mode; }
    void RefreshItemState(int) override {}
    void Clear() override {}
    bool DeleteItem(HTREEITEM) override { return false; }
    TreeItemInfo* AddEntry(int, const std::wstring&, HTREEITEM, HTREEITEM) override { return nullptr; }
    void DeleteChildren(HTREEITEM) override {}
    TreeItemInfo* FindEntryByTag(const std::wstring&) override { return nullptr; }
    HTREEITEM FindItem(int) override { return nullptr; }
    TreeItemInfo* GetEntry(HTREEITEM) override { return nullptr; }
    bool SelectView(int) override { return false; }
    int GetOverallState() override { return overallState; }
    void UpdateViewStates(const std::wstring&) override {}
    void LoadDefaultIcons() override {}
    void AddStateIcon(int state, int icon) override { stateIcons.emplace_back(state, icon); }
    // The handler is taken by value and not kept, so it is destroyed once the call ends.
    void SetPopupHandler(std::unique_ptr<CPopupHandler>) override {}
    void Enable(bool) override {}
    HWND GetWindow() const override { return nullptr; }
};

class RecordingStatus : public IStatusArea {
public:
    // Keeps every code in order, whereas directMode holds only the last setting.
    std::vector<int> dataTargets;
    bool directMode = false;
    void SetFreeText(const std::wstring&) override {}
    void SetConnectionState(int) override {}
    void SetDataSetState(int) override {}
    void SetDataTarget(int code) override { dataTargets.push_back(code); }
    void SetDiagnosticStatus(int) override {}
    void EnableDiagnosticClick(bool) override {}
    void SetCommunicating(bool) override {}
    void Ignore(int) override {}
    void SetDirectMode(bool on) override { directMode = on; }
    void SetValueState(int) override {}
    void SetUserLevel(int) override {}
    void ShowProgress(bool) override {}
    void HideDataSetState() override {}
    void SetProgressRange(int, int) override {}
    int SetProgressPos(int) override { return 0; }
    int OffsetProgressPos(int) override { return 0; }
    int SetProgressStep(int) override { return 0; }
};

// The controller with recording areas in place of the windows.
class AreasController : public CUIController {
public:
    RecordingActions actions;
    RecordingToolbar toolbar;
    RecordingNavigation navigation;
    RecordingStatus status;
    std::vector<int> removedViews;
    // The getter is const but the area must be writable. Casting const away is defined because
    // Bound holds its controller as a non-const object.
    IActionArea* GetActionArea() const override { return const_cast<RecordingActions*>(&actions); }
    IToolbarArea* GetToolbarArea() const override { return const_cast<RecordingToolbar*>(&toolbar); }
    INavigationArea* GetNavigationArea() const override { return const_cast<RecordingNavigation*>(&navigation); }
    IStatusArea* GetStatusArea() const override { return const_cast<RecordingStatus*>(&status); }
    IIdentificationArea* GetIdentificationArea() const override { return nullptr; }
    // Only notes the id; no view is taken down.
    void RemoveView(int viewId) override { removedViews.push_back(viewId); }
};

template <class Dtm>
struct Bound {
    // Declared first because record binds to a member of this object, and so that it is released
    // after the model and the controller are destroyed.
    ComPtr<Dtm> dtm{new Dtm()};
    AreasController controller;
    COfflineEditModel model;
    DtmRecord& record = dtm->record;
    explicit Bound(const std::wstring& userLevel = L"maintenance", bool locked = true)
    {
        controller.SetDataSetLocked(locked);
        ComPtr<IDtm> asDtm;
        dtm.As(asDtm);
        model.SetUserLevel(userLevel);
        model.SetContext(&controller, nullptr, asDtm.get(), L"offline-7", L"QuillonOffline.UICtrl");
        // The controller must know the model, and the model its context, before Init runs.
        controller.SetEditModel(&model);
        model.Init();
        // Drops the DTM calls made while starting, so a test sees only its own. Questions,
        // messages and the areas' records from Init remain.
        record.calls.clear();
    }
    // The model is declared after the controller and so is destroyed first; unhooking it here
    // keeps the controller from holding a pointer to a dead model.
    ~Bound() { controller.SetEditModel(nullptr); }
    bool Action(int id, const std::wstring& text = L"")
    {
        CActionEventImpl event(id);
        event.SetActionText(text);
        return model.OnUIEvent(event);
    }
    // An id never added reads as 0, the same as a disabled one, and the lookup itself leaves an
    // entry for it.
    int Enabled(int id) { return controller.actions.enabled[id]; }
};

}  // namespace offlinemodeltest
