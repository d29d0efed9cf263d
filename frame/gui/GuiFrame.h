// The frame's window for one DTM: the DTM's user-interface functions listed on the left, the open
// function's control beside them, a status line below. Choosing a function, or the DTM's request
// to open one, opens its control in place of the one open; closing the window, or the DTM's
// request, asks the control to let go first, and a control that refuses keeps the window open.
//
// Everything runs on the user-interface thread, which is also the frame's apartment thread.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/FdtDocuments.h"
#include "frame/UserDialogs.h"
#include "frame/gui/FrameKeys.h"
#include "frame/gui/FrameTexts.h"
#include "frame/gui/HostedControl.h"
#include "frame/gui/WatchedDtm.h"
#include "platform/ui/Printing.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WinUser.h"
#include "platform/win32/FileReplace.h"

namespace frame {

class GuiFrame {
public:
    // Shows the window with the functions of the DTM's function list; the frame's own words (its
    // names of standard functions among them) are in the language ("de" German, else English).
    // FrameError when the list does not parse or the window cannot be made.
    GuiFrame(ComPtr<IDtm> dtm, std::wstring systemTag, const std::wstring& functions,
             const std::string& language = "en");
    // The window goes, with a control still open in it.
    ~GuiFrame();
    GuiFrame(const GuiFrame&) = delete;
    GuiFrame& operator=(const GuiFrame&) = delete;

    HWND Window() const { return window_; }
    IDtm* Dtm() const { return dtm_.get(); }
    // The DTM as the window hands it to its controls: the DTM's own interfaces, its device methods
    // watched.
    IDtm* ControlsDtm() const { return watched_->Get(); }
    HWND FunctionTree() const { return tree_; }
    // The area the controls are placed in, and the notice it shows while none is open.
    HWND Host() const { return host_; }
    HWND Notice() const { return notice_; }
    HWND StatusLine() const { return status_; }
    const std::vector<UiFunction>& Functions() const { return functions_; }
    // The open control; null when none is.
    HostedControl* Control() const { return control_.get(); }
    long OpenFunction() const { return openFunction_; }
    bool IsClosed() const { return window_ == nullptr; }
    std::wstring Status() const;
    // What the open control's status bar says, its parts joined by " | "; empty without one.
    std::wstring ControlStatusText() const;

    // Opens the function's control in place of the one open; false when the open one stays or
    // the new one cannot be opened (the reason is shown in the window).
    bool Open(long functionId);
    // Asks the open control to let go; false when it refuses (it stays, and the window says so).
    bool CloseControl();
    // As the window's close box: the control is asked first. A device method still running in it
    // is cancelled through its abort path, served to its end and the control asked again; the
    // window then closes by itself. A close meanwhile (the person's second) closes it at once, as
    // does an abort that has not ended within the limit, which guards against one that hangs.
    void Close();
    // What becomes of the device methods the window's controls run: one started (with its name),
    // the window cancelled it (its close; its name), it ended (with the DTM's text of its end).
    enum class MethodEvent { Started, Taken, NotTaken, Cancelled, Ended };
    void SetMethodObserver(std::function<void(MethodEvent, const std::wstring& method)> observer)
    {
        methodObserver_ = std::move(observer);
    }
    // Called when the window's close gives up on ending a device method: the person closed the
    // window again meanwhile, or (hung) its abort did not end within the limit. Without it, or when
    // it returns, the window closes at once.
    void SetGivingUp(std::function<void(bool hung)> givingUp) { givingUp_ = std::move(givingUp); }
    // The device method a control of the window runs; empty when none does.
    const std::wstring& RunningMethod() const { return method_; }
    // The device method the window's close set out to end, also once it has ended; empty before.
    const std::wstring& EndingMethod() const { return endingMethod_; }
    // Looked at every quarter of a second from now on, from whichever loop serves the window: what
    // it looks at (the channel's record) sends the window no message.
    void SetWaitWatch(std::function<void()> look);
    // The open control is being asked to let go: what it says now, it says of its close.
    bool Releasing() const { return releasing_; }
    // Serves the thread until what is waiting has been handled: a control that was just placed
    // has laid itself out.
    void Settle() const;
    // Writes the window as it shows now as PNG; why it could not, empty when it did.
    std::string SaveImage(const std::string& path) const;
    // The same into the file a walk found before, in the folder it found.
    std::string SaveImage(const FileTarget& target) const;

    // Shows the DTM's message as a message box over the window and answers the button pressed;
    // the user's answer to a question asked while a control is asked to close tells why it stays.
    std::wstring AskUser(const std::wstring& systemTag, const UserMessage& message);

    // The DTM's requests (IFdtActiveX): taken when they concern this window's DTM and control,
    // and carried out from the window's queue after the DTM's call has returned.
    bool RequestOpen(const std::wstring& systemTag, const std::wstring& functionCall);
    bool RequestClose(const std::wstring& invokeId);
    // The DTM's print request (IDtmEvents::OnPrint): the window asks the DTM for the document of
    // the function call and prints it through the print dialog, or says why it cannot.
    bool RequestPrint(const std::wstring& systemTag, const std::wstring& functionCall);

    // What became of a print request: the DTM's document (empty when it gave none) and the
    // window's line on it.
    struct Printout {
        long functionId = -1;
        std::wstring document;
        std::wstring title;  // the frame's title of the printout, in the window's language
        bool printed = false;
        std::wstring status;
    };
    void SetPrintObserver(std::function<void(const Printout&)> observer) { printObserver_ = std::move(observer); }
    // Told before a control is asked to let go, and once it has: what it discarded is the job's
    // to say.
    void SetReleaseWatch(std::function<void()> asking, std::function<void()> letGo)
    {
        releaseAsking_ = std::move(asking);
        releaseLetGo_ = std::move(letGo);
    }
    // Runs the call from the window's queue, after the DTM's call that is under way has returned.
    void Later(std::function<void()> call);
    // The job's own judgement of a file chosen to print into (quillon::ui::PrintFileCheck).
    void SetPrintFileCheck(quillon::ui::PrintFileCheck check) { printFileCheck_ = std::move(check); }

private:
    struct Request {
        enum Kind { Open, Close, Print, Call } kind;
        std::wstring text;  // the function call, or the invoke id
        std::function<void()> call = {};
    };

    class Busy;

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(const NMHDR& header);
    HTREEITEM LineAtCursor() const;
    void OpenChosen(HTREEITEM line);
    void CreateChildren();
    void Layout();
    RECT HostArea() const;
    // True (and said in the status line) while a control is being opened or closed.
    bool Refused();
    bool OpenCall(long functionId, const std::wstring& functionCall);
    // The class of the function's control; FrameError with what the window says when there is none.
    CLSID ControlClassOf(const std::wstring& functionCall, const std::wstring& label) const;
    std::wstring NotPlacedText(const ControlNotPlaced& failure, const std::wstring& label) const;
    void Select(long functionId);
    // The keyboard taken from the open control to the window; the window of the control that had
    // it, null when none had it.
    HWND TakeKeyboard();
    // The open control let go for the window's close, a device method of it ended first.
    bool CloseControlForWindow();
    // CloseControl without the hold of the window's close.
    bool ReleaseControl();
    // The window's close ends the running method from the close on, whether or not anyone answers
    // the control's notice: the page on show answered as its own button ends it, the method
    // cancelled, and each page after that answered as it comes (OnPage, AnswerPage).
    void BeginEndingMethod();
    // The window stays open after all: the page and the function list are the person's again.
    void StopEnding();
    void OnPage(const std::wstring& page);
    void AnswerPage();
    // Serves the thread until the method has ended, the person closes again, or the limit (against
    // an abort that hangs) from the close is out; whether it ended.
    bool AwaitMethodEnd();
    // The control's notice that a method runs, shown for the window's close, goes.
    void EndNotice();
    void FindNoticeBox();
    // The running method's page greyed and kept from the keyboard while the window ends it; given
    // back when the window stays open.
    void HoldPage(bool hold);
    // A page shown while it is held gives the keyboard back to where it was before the page came.
    void KeepKeyboardOffThePage();
    void OnMethod(MethodEvent event, const std::wstring& text);
    void ServeRequests();
    void ShowNotice(const std::wstring& text);
    void SetStatus(const std::wstring& text);
    void Print(const std::wstring& functionCall);
    // The DTM's document for the function call; empty when it gives none.
    std::wstring DocumentationOf(const std::wstring& functionCall) const;
    // Prints the document, and says what became of it.
    void PrintDocument(const std::wstring& label, Printout& printout);
    std::wstring LabelOf(long functionId) const;

    FrameTexts texts_;
    ComPtr<IDtm> dtm_;
    std::wstring systemTag_;
    std::vector<UiFunction> functions_;
    HWND window_ = nullptr;
    HWND tree_ = nullptr;
    HWND host_ = nullptr;
    HWND notice_ = nullptr;
    HWND status_ = nullptr;
    int listWidth_ = 0;  // of the function list, from its names
    std::unique_ptr<HostedControl> control_;
    std::unique_ptr<FrameKeys> keys_;  // the keyboard between the function list and the control
    long openFunction_ = -1;
    unsigned opened_ = 0;     // numbers the invoke ids
    bool selecting_ = false;  // the tree's selection follows an opening, and opens nothing
    bool chosenByClick_ = false;  // a click chose a line and opened it; its NM_CLICK is not another
    bool busy_ = false;       // a control is being opened or closed
    bool releasing_ = false;  // the open control is being asked to let go
    std::wstring releaseAnswer_;  // the user's last answer while it was asked
    // Longer than any method's abort takes on its own: only one that hangs meets it.
    const std::chrono::milliseconds methodEndLimit_;
    // The window's close serves a method to its end: a close asked meanwhile is that one, and the
    // control's word that it cannot close yet is the window's to hear, not the user's.
    bool closing_ = false;
    bool abandoned_ = false;    // the person closed again meanwhile: the window goes at once
    bool ending_ = false;       // the window cancelled the method and answers its pages
    std::chrono::steady_clock::time_point endingSince_;
    bool noticeShown_ = false;  // the control said, during this close, that a method runs
    bool noticeUp_ = false;     // and that notice is on show
    HWND noticeBox_ = nullptr;  // its box, once found
    // A call the window left for a loop of the thread does nothing once the window object is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::wstring pageOnShow_;   // the method's last page
    bool pageAnswered_ = true;  // by the person or the window
    bool holdingPage_ = false;  // the window's close holds the method's page
    HWND keyboardBeforePage_ = nullptr;
    std::wstring method_;          // the device method a control runs; empty: none
    std::size_t methodPages_ = 0;  // the pages the DTM has sent it so far
    std::wstring methodCaption_;   // the caption of its own pages (not its abort methods')
    bool cancelSent_ = false;      // the window's close cancelled it
    std::wstring endingMethod_;    // the method the window's close set out to end
    std::function<void()> waitWatch_;
    std::function<void(MethodEvent, const std::wstring&)> methodObserver_;
    std::function<void(bool hung)> givingUp_;
    // Last: it goes first, so that no call of a control reaches the window while it goes.
    std::unique_ptr<WatchedDtm> watched_;
    std::deque<Request> requests_;
    std::function<void(const Printout&)> printObserver_;
    quillon::ui::PrintFileCheck printFileCheck_;
    std::function<void()> releaseAsking_;
    std::function<void()> releaseLetGo_;
};

}  // namespace frame
