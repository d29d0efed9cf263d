// The status bar below the views: connection, data target, data-set and value states, user
// level and progress.
#pragma once

#include <string>

class IStatusArea {
public:
    virtual ~IStatusArea() = default;
    virtual void SetConnectionState(int state) = 0;
    virtual void SetCommunicating(bool communicating) = 0;
    virtual void SetDataTarget(int target) = 0;
    virtual void SetDataSetState(int state) = 0;
    virtual void SetValueState(int state) = 0;
    virtual void SetDirectMode(bool on) = 0;
    virtual void SetDiagnosticStatus(int status) = 0;
    virtual void SetUserLevel(int level) = 0;
    virtual void SetFreeText(const std::wstring& text) = 0;
    virtual void ShowProgress(bool show) = 0;
    virtual void SetProgressRange(int low, int high) = 0;
    virtual void SetProgressPos(int position) = 0;
    virtual void EnableDiagnosticClick(bool enable) = 0;
};
