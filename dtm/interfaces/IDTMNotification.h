// The DTM's outlet for events towards its frame application. Every operation may be called from
// any thread of the DTM, never throws and only logs what the frame refused.
#pragma once

#include "platform/com/Bstr.h"

class IDTMNotification {
public:
    virtual ~IDTMNotification() = default;

    virtual void SignalParameterChanged() = 0;
    // True when the frame accepted the save request.
    virtual bool SignalSaveRequest() = 0;
    virtual void SignalFunctionChanged() = 0;
    virtual void SignalFunctionFinished(const _bstr_t& invokeId, bool success) = 0;
    virtual void SingalApplicationClosed(const _bstr_t& invokeId) = 0;
    virtual void SignalPreparedToRelease() = 0;
    virtual void SignalScanResponse(const _bstr_t& invokeId, const _bstr_t& response) = 0;
    virtual void SignalError(const _bstr_t& message) = 0;
    virtual void SignalOnlineStateChanged(bool online) = 0;
    virtual void SignalPreparedToReleaseCommunication() = 0;
    virtual void SignalProgress(const _bstr_t& title, LONG percent, bool show) = 0;
    virtual void SignalUploadFinished(const _bstr_t& invokeId, bool success) = 0;
    virtual void SignalDownloadFinished(const _bstr_t& invokeId, bool success) = 0;
    virtual void SignalPrint(LONG functionId, bool checkPrintable) = 0;
    // Starts (true) or ends (false) an audit-trail transaction; true when the frame accepted.
    virtual bool SignalAuditTrailTransaction(bool start) = 0;
    virtual void SignalAuditTrailEvent(const _bstr_t& auditTrailEvent) = 0;
    virtual void SignalExplorerView1(const _bstr_t& first, const _bstr_t& second) = 0;
    virtual void SignalExplorerView2(const _bstr_t& first, const _bstr_t& second) = 0;
    virtual void SignalExplorerView3(const _bstr_t& first, const _bstr_t& second) = 0;
};
