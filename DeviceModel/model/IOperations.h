// The method layer as its callers see it: parameters run their edit actions through it, the
// communication service their read and write actions, the controls start and answer methods.
#pragma once

#include <cstdint>
#include <string>

class IMethod;

class IOperations {
public:
    virtual ~IOperations() = default;

    // Runs the method to its end on the calling thread. False when there is no such method or
    // another one runs: a caller's action that did not run must not count as done.
    virtual bool RunMethod(std::int32_t methodId, const std::wstring& controlKey) = 0;
    virtual bool RunMethodByName(const std::wstring& methodName, const std::wstring& controlKey) = 0;
    // True when a method was running.
    virtual bool Cancel() = 0;
    // No method runs, or the running one has an empty abort-method list.
    virtual bool HasNoAbortMethods() = 0;
    // True when a method was running.
    virtual bool Response(const std::wstring& answer) = 0;
    virtual IMethod* GetMethod(std::int32_t methodId) = 0;
    virtual IMethod* GetMethodByName(const std::wstring& methodName) = 0;
    virtual bool IsMethodRunning() = 0;
    // The method run started here is about to tell its end to the control: from now on it no
    // longer counts as running, so whatever the control does on hearing the end is not refused
    // as if the method still ran.
    virtual void OnRunEnding(IMethod* /*method*/) {}
};
