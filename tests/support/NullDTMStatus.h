// The DTM's status holder that checks nothing and keeps nothing: an online DTM named
// "QUILLON-1" in an FDT 1.2.1 frame, English, idle. A test's double derives from it and overrides
// what the test looks at.
#pragma once

#include "dtm/interfaces/IDTMStatus.h"

namespace quillon::test {

class NullDTMStatus : public IDTMStatus {
public:
    void SetState(LONG, bool, const _bstr_t&) override {}
    void SetDataSetState(LONG) override {}
    void SetIsCommunicating(LONG) override {}
    void SetIsCommunicating(bool) override {}
    LONG GetState() override { return 0; }
    LONG GetDataSetState() override { return 0; }
    void VerifyOutgoingCondition(DWORD) override {}
    void VerifyCondition(DWORD) override {}
    bool IsBusy() override { return false; }
    void SetBusy(bool) override {}
    _bstr_t GetTag() override { return L"QUILLON-1"; }
    _bstr_t GetSystemTag() override { return L""; }
    _bstr_t GetVersionInfo() override { return L""; }
    bool IsPrivateDialogEnabled() override { return false; }
    void CanOpenPrivateDialog(bool) override {}
    LONG GetFdtVersion() override { return 1; }
    _bstr_t GetStatusText() override { return L""; }
    void SetStatusText(const _bstr_t&) override {}
    void SetIsModifiedInDevice(bool) override {}
    bool GetIsModifiedInDevice() override { return false; }
    _bstr_t GetLanguage() override { return L"1033"; }
};

}  // namespace quillon::test
