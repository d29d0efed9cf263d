// The DTM's event outlet that drops every event. A test's double derives from it and overrides
// the events the test looks at.
#pragma once

#include "dtm/interfaces/IDTMNotification.h"

namespace quillon::test {

// Gives the IDTMNotification events empty bodies, so that code under test can raise them with no
// frame behind it. Nothing is recorded or passed on: a double that wants to see an event overrides
// that one method and keeps its own state. SignalSaveRequest and SignalAuditTrailTransaction,
// which return a value, answer false, so a test that needs the other answer must override them.
class NullNotification : public IDTMNotification {
public:
    void SignalParameterChanged() override {}
    bool SignalSaveRequest() override { return false; }
    void SignalFunctionChanged() override {}
    void SignalFunctionFinished(const _bstr_t&, bool) override {}
    void SingalApplicationClosed(const _bstr_t&) override {}
    void SignalPreparedToRelease() override {}
    void SignalScanResponse(const _bstr_t&, const _bstr_t&) override {}
    void SignalError(const _bstr_t&) override {}
    void SignalOnlineStateChanged(bool) override {}
    void SignalPreparedToReleaseCommunication() override {}
    void SignalProgress(const _bstr_t&, LONG, bool) override {}
    void SignalUploadFinished(const _bstr_t&, bool) override {}
    void SignalDownloadFinished(const _bstr_t&, bool) override {}
    void SignalPrint(LONG, bool) override {}
    bool SignalAuditTrailTransaction(bool) override { return false; }
    void SignalAuditTrailEvent(const _bstr_t&) override {}
    void SignalExplorerView1(const _bstr_t&, const _bstr_t&) override {}
    void SignalExplorerView2(const _bstr_t&, const _bstr_t&) override {}
    void SignalExplorerView3(const _bstr_t&, const _bstr_t&) override {}
};

}  // namespace quillon::test
