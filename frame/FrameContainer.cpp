#include "frame/FrameContainer.h"

#include <algorithm>

#include "platform/com/Bstr.h"

namespace frame {

namespace {
VARIANT_BOOL Bool(bool yes) { return yes ? VARIANT_TRUE : VARIANT_FALSE; }
}  // namespace

FrameContainer::FrameContainer(std::wstring schemaPath) : schemaPath_(std::move(schemaPath)) {}

void FrameContainer::AddDtm(const std::wstring& systemTag, IDtm* dtm) { dtms_[systemTag] = dtm; }

void FrameContainer::RemoveDtm(const std::wstring& systemTag)
{
    dtms_.erase(systemTag);
    locked_.erase(systemTag);
}

std::vector<std::wstring> FrameContainer::TakeSaveRequests() { return std::exchange(saveRequests_, {}); }

HRESULT FrameContainer::Record(EventKind kind, BSTR subject, BSTR text, long number, bool flag)
{
    events_.Add({kind, BstrText(subject), BstrText(text), number, flag});
    return S_OK;
}

HRESULT FrameContainer::Answer(EventKind kind, BSTR subject, bool yes, VARIANT_BOOL* result, BSTR text)
{
    if (!result) return E_POINTER;
    *result = Bool(yes);
    return Record(kind, subject, text, 0, yes);
}

HRESULT FrameContainer::GetXMLSchemaPath(BSTR* path)
{
    if (!path) return E_POINTER;
    *path = SysAllocString(schemaPath_.c_str());
    return S_OK;
}

HRESULT FrameContainer::LockDataSet(BSTR systemTag, VARIANT_BOOL* result)
{
    // A data set the frame holds locked already cannot be locked a second time.
    const bool granted = answers_.lockDataSet && !IsLocked(BstrText(systemTag));
    if (granted && result) locked_.insert(BstrText(systemTag));
    return Answer(EventKind::LockDataSet, systemTag, granted, result);
}

HRESULT FrameContainer::UnlockDataSet(BSTR systemTag, VARIANT_BOOL* result)
{
    const bool wasLocked = IsLocked(BstrText(systemTag));
    if (wasLocked && result) locked_.erase(BstrText(systemTag));
    return Answer(EventKind::UnlockDataSet, systemTag, wasLocked, result);
}

HRESULT FrameContainer::SaveRequest(BSTR systemTag, VARIANT_BOOL* result)
{
    const std::wstring tag = BstrText(systemTag);
    bool granted = answers_.saveRequest && result;
    if (granted && save_) {
        // The DTM's data-set lock is re-entered by the nested Save: it is the same chain of calls.
        try {
            granted = save_(tag);
        } catch (...) {
            granted = false;
        }
    } else if (granted && std::find(saveRequests_.begin(), saveRequests_.end(), tag) == saveRequests_.end()) {
        saveRequests_.push_back(tag);
    }
    return Answer(EventKind::SaveRequest, systemTag, granted, result);
}

HRESULT FrameContainer::OnParameterChanged(BSTR systemTag, BSTR parameter)
{
    return Record(EventKind::ParameterChanged, systemTag, parameter);
}

HRESULT FrameContainer::OnErrorMessage(BSTR systemTag, BSTR message)
{
    return Record(EventKind::ErrorMessage, systemTag, message);
}

HRESULT FrameContainer::OnProgress(BSTR systemTag, BSTR title, LONG percent, VARIANT_BOOL show)
{
    return Record(EventKind::Progress, systemTag, title, percent, show == VARIANT_TRUE);
}

HRESULT FrameContainer::OnUploadFinished(BSTR invokeId, VARIANT_BOOL success)
{
    return Record(EventKind::UploadFinished, invokeId, nullptr, 0, success == VARIANT_TRUE);
}

HRESULT FrameContainer::OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success)
{
    return Record(EventKind::DownloadFinished, invokeId, nullptr, 0, success == VARIANT_TRUE);
}

HRESULT FrameContainer::OnApplicationClosed(BSTR invokeId) { return Record(EventKind::ApplicationClosed, invokeId); }

HRESULT FrameContainer::OnFunctionChanged(BSTR systemTag) { return Record(EventKind::FunctionChanged, systemTag); }

HRESULT FrameContainer::OnPrint(BSTR systemTag, BSTR functionCall)
{
    return Record(EventKind::Print, systemTag, functionCall);
}

HRESULT FrameContainer::OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online)
{
    return Record(EventKind::OnlineStateChanged, systemTag, nullptr, 0, online == VARIANT_TRUE);
}

HRESULT FrameContainer::OnPreparedToRelease(BSTR systemTag) { return Record(EventKind::PreparedToRelease, systemTag); }

HRESULT FrameContainer::OnPreparedToReleaseCommunication(BSTR systemTag)
{
    return Record(EventKind::PreparedToReleaseCommunication, systemTag);
}

HRESULT FrameContainer::OnInvokedFunctionFinished(BSTR invokeId, VARIANT_BOOL success)
{
    return Record(EventKind::InvokedFunctionFinished, invokeId, nullptr, 0, success == VARIANT_TRUE);
}

HRESULT FrameContainer::OnScanResponse(BSTR invokeId, BSTR response)
{
    return Record(EventKind::ScanResponse, invokeId, response);
}

HRESULT FrameContainer::OnStateChanged(BSTR systemTag, BSTR stateTransition)
{
    return Record(EventKind::StateChanged, systemTag, stateTransition);
}

HRESULT FrameContainer::OnStartTransaction(BSTR systemTag, VARIANT_BOOL* result)
{
    return Answer(EventKind::AuditTrailStart, systemTag, answers_.auditTrailTransaction, result);
}

HRESULT FrameContainer::OnAuditTrailEvent(BSTR systemTag, BSTR auditTrailEvent)
{
    return Record(EventKind::AuditTrailEvent, systemTag, auditTrailEvent);
}

HRESULT FrameContainer::OnEndTransaction(BSTR systemTag, VARIANT_BOOL* result)
{
    return Answer(EventKind::AuditTrailEnd, systemTag, answers_.auditTrailTransaction, result);
}

HRESULT FrameContainer::OpenActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result)
{
    return Answer(EventKind::OpenActiveXControl, systemTag, answers_.openActiveX, result, functionCall);
}

HRESULT FrameContainer::CloseActiveXControlRequest(BSTR invokeId, VARIANT_BOOL* result)
{
    return Answer(EventKind::CloseActiveXControl, invokeId, answers_.closeActiveX, result);
}

HRESULT FrameContainer::UserDialog(BSTR systemTag, BSTR userMessage, BSTR* answer)
{
    if (!answer) return E_POINTER;
    *answer = nullptr;
    std::wstring reply;
    HRESULT hr = S_OK;
    if (!dialog_) {
        hr = E_NOTIMPL;
    } else {
        try {
            reply = dialog_(BstrText(systemTag), BstrText(userMessage));
        } catch (...) {
            hr = E_FAIL;
        }
    }
    _bstr_t text(reply);
    Record(EventKind::UserDialog, systemTag, userMessage, 0, SUCCEEDED(hr));
    if (FAILED(hr)) return hr;
    *answer = text.Detach();
    return S_OK;
}

HRESULT FrameContainer::GetChildren(BSTR, BSTR, BSTR* children)
{
    if (children) *children = nullptr;
    return E_NOTIMPL;
}

HRESULT FrameContainer::CreateChild(BSTR, BSTR, BSTR* child)
{
    if (child) *child = nullptr;
    return E_NOTIMPL;
}

HRESULT FrameContainer::DeleteChild(BSTR, BSTR, VARIANT_BOOL* result)
{
    if (result) *result = VARIANT_FALSE;
    return E_NOTIMPL;
}

HRESULT FrameContainer::GetDtmForSystemTag(BSTR systemTag, IDtm** dtm)
{
    if (!dtm) return E_POINTER;
    *dtm = nullptr;
    auto it = dtms_.find(BstrText(systemTag));
    const bool found = it != dtms_.end();
    Record(EventKind::GetDtmForSystemTag, systemTag, nullptr, 0, found);
    if (!found) return E_INVALIDARG;
    ++lent_[it->first];
    return it->second.CopyTo(dtm);
}

HRESULT FrameContainer::ReleaseDtmForSystemTag(BSTR systemTag, VARIANT_BOOL* result)
{
    auto it = lent_.find(BstrText(systemTag));
    const bool wasLent = it != lent_.end() && it->second > 0;
    if (wasLent && result && --it->second == 0) lent_.erase(it);
    return Answer(EventKind::ReleaseDtmForSystemTag, systemTag, wasLent, result);
}

}  // namespace frame
