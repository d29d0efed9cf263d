// The numbered notifications the DTM sends its user-interface controls through IUpdateUI, each
// declared here once: the DTM's senders and both control libraries' receivers name them so, and
// no other file declares one. The numbers cross COM and never change.
#pragma once

#include "platform/base/BaseTypes.h"

namespace NotificationId {
enum : LONG {
    // A DTMInfo element with one changed attribute (state, user level, communicating, language...).
    StatusNotice = 1,
    // For the explorer view's control only.
    ExplorerViewNotice = 3,
    // A parameter's value was read from the device or written into its store: the parameter id.
    ParameterNotice = 100,
    // A parameter's label, help, visibility, handling or dynamic flag changed: the parameter id.
    ParameterAttributesChanged = 110,
    // The active view's layout is to be built anew. The controls take it; the DTM sends none.
    ReloadLayout = 120,
    // A parameter's value changed through a write or a device answer: the parameter id. The
    // controls build their whole user interface anew on it.
    ParameterValueChanged = 130,
    // The offline control's view states: its navigation's ApplicationView states.
    ViewStates = 131,
    // The online consistency upload: its percentage, its start, its end ("success", "canceled",
    // "error").
    ConsistencyProgress = 140,
    ConsistencyStarted = 141,
    ConsistencyEnded = 142,
    // The identity check of the connected device: its start, its result ("1" the configured
    // device, "2" another one).
    IdentityCheckStarted = 150,
    IdentityCheckResult = 151,
    // Whole-dataset transfers: start, and end with the result text.
    DownloadStarted = 500,
    UploadStarted = 501,
    DownloadEnded = 502,
    UploadEnded = 503,
    // A failed exchange's communication status; a response code the command defines.
    CommunicationStatus = 550,
    ResponseCodeInformation = 551,
    // A control's single write has ended, whatever became of it (carried out, refused, failed,
    // dropped by the worker, or removed from the queue before it ran): a WriteEnded element with
    // the parameter's id, the number of the command that writes it (empty when none does) and the
    // key the control asked for the write under (controlKey). Every control hears it. The device's
    // answer to that command came before it as notification 551 (or 550), so a control that waits
    // for this notice judges the write by the answer, not by a value the store happens to show. An
    // answer no table defines for its command gets no notification 551: when one ended the write (a
    // read the write needed, or the write itself), the element names its command
    // (undefinedCodeCommand), its code (undefinedCode) and whether the DTM took it as carried out
    // (undefinedCodeCarriedOut, 1 or 0). The online control reads a value again that the DTM could
    // not write, and ends its own record of the write under way by the key.
    WriteEnded = 552,
    // A pre-edit or post-edit action: its page, and its end.
    EditActionPage = 1600,
    EditActionFinished = 1601,
    // A parameter was added to or removed from the observed ones.
    ObserveListChanged = 1700,
    // A device method's page, and its end (its text below).
    MethodPage = 5000,
    MethodEnded = 5001,
};
}  // namespace NotificationId

// The text of MethodEnded: its first line tells how the run ended, in one of these words; the
// lines after it, when there are any, are the method's own word for why a run did not complete.
// A control that only waits for the end may ignore it.
namespace MethodEndText {
// The method did its work, whether its body returned or ended through its abort methods.
inline constexpr wchar_t kCompleted[] = L"completed";
// The method gave up before its work was done, as for an answer it does not handle.
inline constexpr wchar_t kAborted[] = L"aborted";
// A step failed: the device refused a command, communication broke down, or the method broke.
inline constexpr wchar_t kFailed[] = L"failed";
// The user or the DTM cancelled it.
inline constexpr wchar_t kCancelled[] = L"cancelled";
}  // namespace MethodEndText
