// Follows the DTM's identity check and online consistency upload while the online control opens:
// the user can neither navigate nor print meanwhile, the status area shows the progress, and the
// rebuilds the DTM asks for in that time are carried out once, when the work ends.
#pragma once

#include <string>

#include "dtm/interfaces/IUserInteraction.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"

class CEditModelBase2;
class ITextResource;
class IUIController;

class CConsistencyUploaderProxy {
public:
    enum State { Idle = 0, Started = 1, InProgress = 2 };
    // The edit model's own signal that the DTM will check or upload before the control is built.
    static constexpr int kStartSignal = 999;
    // The start signal's text when the start reads the device's values after its identity check.
    static constexpr const wchar_t* kUploadFollows = L"upload";

    explicit CConsistencyUploaderProxy(CEditModelBase2& editModel);

    // The ProgID is taken as the other proxies take it; this one addresses no control by it.
    void Init(IUIController* controller, IUnknown* dtm, ITextResource* textProvider, const std::wstring& progId);
    // Lets go of the DTM when the control detaches.
    void Release();
    // The view to select again when the work ends.
    void SetReturnViewId(int viewId) { m_returnViewId = viewId; }
    int GetState() const { return m_state; }
    // True when the notification was the proxy's (or was kept for the end of its work).
    bool OnUpdateUI(int notificationId, const std::wstring& text);
    // The user interface as without the proxy's work: built, and the remembered view selected.
    void Restore();
    // Whether the upload's end told the user that the device's values were read (all of them, or
    // some), and that word made true again for the values the user now sees: all read, some whose
    // read ended without a value, or reads still under way (then that they are being read, or the
    // upload's word that some were not).
    bool SaidValuesRead() const { return m_saidRead; }
    enum class ViewRead { All, SomeNot, UnderWay };
    void SayValuesRead(ViewRead read);

private:
    void OnUploadStarted();
    void OnProgress(const std::wstring& text);
    void OnUploadEnded(const std::wstring& text);
    void OnIdentityCheckStarted();
    void OnIdentityCheckEnded(const std::wstring& result);
    void ReportFailure();
    void Finish();
    void SetStatusText(const wchar_t* key);
    std::wstring Text(const wchar_t* key) const;
    void ShowProgress(bool show);
    void SetProgress(int position);
    void EnableNavigation(bool enable);
    void SelectReturnView();

    enum Pending { NoFollowUp = 0, ReloadFollowUp = 1, RebuildFollowUp = 2 };

    IUIController* m_controller = nullptr;
    ComPtr<IUnknown> m_dtm;
    ComPtr<IUserInteraction> m_userInteraction;
    ITextResource* m_textProvider = nullptr;
    int m_state = Idle;
    CEditModelBase2& m_editModel;
    int m_returnViewId = 0;
    int m_pending = NoFollowUp;
    bool m_saidRead = false;
    bool m_saidPartial = false;  // the upload's end said some values were not read
    // The start's upload follows its identity check: the tree stays greyed, and the keyboard with
    // the control's window, until the values are read.
    bool m_uploadAwaited = false;
};
