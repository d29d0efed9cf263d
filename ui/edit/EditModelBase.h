// The common part of the controls' edit models: the context given by the control object, the
// routing of user-interface events to the operation of their kind, and the summary indicator of
// the views' states. Every operation has a default; a concrete model overrides what it needs.
#pragma once

#include <string>
#include <vector>

#include "dtm/interfaces/IDTMBaseServices.h"
#include "platform/com/ComPtr.h"
#include "ui/edit/IUIEditModel.h"
#include "ui/shell/IUIEventCallback.h"

class CEditModelBase : public IUIEditModel, public IUIEventCallback {
public:
    void OnUpdateUI(int, const std::wstring&) override {}
    // A DTM that does not offer the services leaves them empty; any other failure of the query
    // is raised to the caller.
    void SetContext(IUIController* controller, CTextProvider* textProvider, IUnknown* dtm, const std::wstring& invokeId,
                    const std::wstring& progId) override;
    void Detach() override;
    bool OnUIEvent(CUIEventBase& event) override;
    void ShowHelp(int, unsigned long) override {}
    void SetContextText(const std::wstring& text) override { m_contextText = text; }
    void SetUserLevel(const std::wstring& userLevel) override { m_userLevel = userLevel; }
    bool IsEditAllowed() override;
    bool CanClose() override { return true; }
    // Shows the worst state of all views in the status area's value-state pane.
    void OnViewStateChanged(int viewId) override;

    bool OnAction(CActionEvent&) override { return false; }
    bool OnViewActivated(CViewActivatedEvent&) override { return false; }
    bool OnViewRequest(CViewRequestEvent&) override { return false; }
    bool OnBitEnumSet(CBitEnumSetEvent&) override { return false; }
    bool OnComboBoxSet(CComboBoxSetEvent&) override { return false; }
    bool OnTextDataSet(CTextDataSetEvent&) override { return false; }
    bool OnGenericSet(CGenericSetEvent&) override { return false; }
    bool OnOptionSet(COptionSetEvent&) override { return false; }
    bool OnStatusAreaEvent(CStatusAreaEvent&) override { return false; }
    bool OnViewChanging(CViewChangingEvent&) override { return false; }

    // The status area's value-state code for the worst view state.
    static int SummaryIndicator(int worstViewState);

protected:
    // Asks the frame, through the base services, to print the kind of document; nothing
    // without the services.
    void RequestFramePrint(int printKind);
    // Asks the frame to close the user interface of this invocation; nothing without the services.
    void RequestFrameClose();

    // A text typed into a field that the field's check or the DTM did not take: its parameter's
    // tag, the text and the DTM's message, or the field's reason (empty when it gave none).
    struct UntakenValue {
        std::wstring tag;
        std::wstring text;
        std::wstring why;
    };
    // The texts not taken since the last close check, a later text taken for the same parameter
    // removing its entry: they are said when the control is asked to close.
    std::vector<UntakenValue> m_untaken;

    IUIController* m_controller = nullptr;
    ComPtr<IDTMBaseServices> m_baseServices;
    std::wstring m_invokeId;
    CTextProvider* m_textProvider = nullptr;
    std::wstring m_contextText;
    std::wstring m_userLevel;
    std::wstring m_progId;
};

class CEditModelBase2 : public CEditModelBase {
public:
    virtual void EnableToolbarActions(bool) {}
    // What the online consistency upload asks of the model when its work ends: the user
    // interface built, and the rebuilds the DTM asked for meanwhile.
    virtual void OnConsistencyUploadFinished() {}
    virtual void RebuildUserInterface() {}
    virtual void ReloadLayout() {}
    // A device method or an edit action runs and shows its pages.
    virtual bool IsMethodRunning() const { return false; }

protected:
    // A value typed into a field of the views and not sent yet goes now, as the field's loss of the
    // keyboard sends it: the keyboard moves to the views' parent. Then each typed value that was
    // not taken is said through the DTM's user dialog (under the title of the key; `dataSetId`
    // names the field by its parameter's label). The window that had the keyboard, so that a close
    // the user refuses gives it back; null when no window of the views had it.
    HWND CommitTypedValue(long dataSetId, const wchar_t* titleKey);
    // The keyboard back to the window that had it, when the window is still there.
    static void GiveKeyboardBack(HWND window);

    // The DTM's interface of that kind; empty without a DTM or when it does not offer one.
    template <class I>
    ComPtr<I> DtmInterface() const
    {
        ComPtr<I> part;
        if (m_dtm) m_dtm.As(part);
        return part;
    }

    ComPtr<IUnknown> m_dtm;

private:
    void SayNotApplied(long dataSetId, const wchar_t* titleKey, const UntakenValue& value);
    std::wstring ParameterLabel(long dataSetId, const std::wstring& tag) const;
};
