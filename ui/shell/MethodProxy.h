// The control's side of a device method or an edit action that talks to the user: it starts the
// method, locks the rest of the user interface while it runs, shows each page the DTM sends as
// the method view, writes the user's inputs into the page and sends it back when a page button
// is pressed, and gives the user interface back when the method ends. The edit model owns it and
// offers it every notification and user-interface event before handling them itself.
#pragma once

#include <string>

#include "dtm/interfaces/IMethodInteraction.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/Xml.h"

class CEditModelBase2;
class CUIEventBase;
class IUIController;

class CMethodProxy {
public:
    // The view id every method page is shown under.
    static constexpr int kMethodViewId = 999999;
    // The tag of a page's Cancel button.
    static constexpr wchar_t kCancelTag[] = L"cancel";

    // The DTM may lack the method interface; starting, cancelling and answering then raise
    // E_POINTER.
    void Init(IUIController* controller, IUnknown* dtm, CEditModelBase2* editModel);
    void SetProgId(const std::wstring& progId) { progId_ = progId; }
    // Lets go of the DTM and the controller when the control goes away.
    void Release();

    // The method of a method button; nothing while a method or edit action runs.
    void StartMethod(const std::wstring& argument);
    // The DTM runs an edit action whose pages follow.
    void LockUserInterface();
    // Ends a running method without giving the user interface back: the control goes away.
    void CancelMethod();
    // Asks the DTM to cancel the running method; the method still ends with its end notice, which
    // gives the user interface back.
    void RequestCancel();
    bool IsRunning() const { return running_; }
    bool IsEditAction() const { return editAction_; }
    // While the end of a method or edit action gives the user interface back: the view shown
    // again is not a new visit, so it asks the DTM for no edit action.
    bool IsEnding() const { return ending_; }

    // True when the proxy took the notification.
    bool OnUpdateUI(int notificationId, const std::wstring& text);
    // True when the proxy took the event: only events of the method view.
    bool OnUIEvent(CUIEventBase& event);
    void EnableOkButton(bool enabled);

    // The page last received, as the proxy holds it (with the user's inputs).
    std::wstring GetPageXml() const;

private:
    enum class FollowUp { None, ReloadLayout, Rebuild };

    ComPtr<IMethodInteraction> Methods() const;
    // Disables the navigation and action areas and hides the toolbar; the user level and the view
    // on show are kept for the end.
    void Lock();
    void ShowMethodPage(const std::wstring& page);
    void EndOfMethod();
    void SetPageValue(const std::wstring& tag, const std::wstring& value);
    bool OnPageButton(const std::wstring& actionText);
    void FollowUserLevel(const std::wstring& notice);
    void SetUserLevel(const std::wstring& level);
    void FocusView(int viewId) const;
    void FocusAfterMethod() const;

    IUIController* controller_ = nullptr;
    ComPtr<IMethodInteraction> methods_;
    bool running_ = false;
    bool editAction_ = false;
    bool ending_ = false;
    XmlDocument page_;
    int savedViewId_ = 0;
    unsigned long savedHelpId_ = 0;
    std::wstring progId_;
    // The user level before the lock: a page raises it so that its inputs can be edited, and
    // nothing the pages do may leave it raised once the method is over.
    std::wstring savedUserLevel_;
    // The level the pages set (raised while a page shows, lowered while its answer travels);
    // empty until the first page.
    std::wstring pageLevel_;
    CEditModelBase2* editModel_ = nullptr;
    FollowUp pending_ = FollowUp::None;
};
