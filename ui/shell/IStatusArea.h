// The status bar below the views: connection, data target, data-set and value states, user
// level, diagnosis and progress.
#pragma once

#include <string>

class IStatusArea {
public:
    virtual ~IStatusArea() = default;
    virtual void SetFreeText(const std::wstring& text) = 0;
    virtual void SetConnectionState(int code) = 0;
    virtual void SetDataSetState(int code) = 0;
    virtual void SetDataTarget(int code) = 0;
    virtual void SetDiagnosticStatus(int code) = 0;
    virtual void EnableDiagnosticClick(bool enable) = 0;
    virtual void SetCommunicating(bool communicating) = 0;
    virtual void Ignore(int value) = 0;
    virtual void SetDirectMode(bool on) = 0;
    virtual void SetValueState(int code) = 0;
    virtual void SetUserLevel(int code) = 0;
    virtual void ShowProgress(bool show) = 0;
    virtual void HideDataSetState() = 0;
    virtual void SetProgressRange(int minimum, int maximum) = 0;
    // The previous position, or step; 0 while there is no progress bar.
    virtual int SetProgressPos(int position) = 0;
    virtual int OffsetProgressPos(int delta) = 0;
    virtual int SetProgressStep(int step) = 0;
};
