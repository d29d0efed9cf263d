// The DTM's status holder and call guard: the lifecycle state, the data-set state and the flags
// its controls show, and the checks of incoming and outgoing calls against the state.
#pragma once

#include "platform/com/Bstr.h"

class IDTMStatus {
public:
    virtual ~IDTMStatus() = default;

    // Raises 518 for a transition the state machine forbids (unless forced).
    virtual void SetState(LONG newState, bool force, const _bstr_t& text) = 0;
    virtual void SetDataSetState(LONG dataSetState) = 0;
    // Mode 1 stopped, 2 started, 3 activity pulse.
    virtual void SetIsCommunicating(LONG mode) = 0;
    virtual void SetIsCommunicating(bool communicating) = 0;
    virtual LONG GetState() = 0;
    virtual LONG GetDataSetState() = 0;
    // Raises 525 when the current state forbids the outgoing call (codes 0 to 29).
    virtual void VerifyOutgoingCondition(DWORD outgoingCall) = 0;
    // Raises 525 when the current state forbids the incoming call condition.
    virtual void VerifyCondition(DWORD condition) = 0;
    virtual bool IsBusy() = 0;
    virtual void SetBusy(bool busy) = 0;
    // The DTM's tag, the context of its log entries.
    virtual _bstr_t GetTag() = 0;
    virtual _bstr_t GetSystemTag() = 0;
    virtual _bstr_t GetVersionInfo() = 0;
    virtual bool IsPrivateDialogEnabled() = 0;
    virtual void CanOpenPrivateDialog(bool enabled) = 0;
    // 0 for an FDT 1.2 frame, 1 for FDT 1.2.1.
    virtual LONG GetFdtVersion() = 0;
    virtual _bstr_t GetStatusText() = 0;
    virtual void SetStatusText(const _bstr_t& text) = 0;
    virtual void SetIsModifiedInDevice(bool modified) = 0;
    virtual bool GetIsModifiedInDevice() = 0;
    virtual _bstr_t GetLanguage() = 0;
};
