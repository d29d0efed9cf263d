// The method layer: the one entry through which the DTM runs the device's methods. It owns the
// method store, runs one method at a time, and routes a cancel and the controls' answers to the
// method that runs.
//
// Runs happen on the DTM worker; Cancel, Response and IsMethodRunning come from the frame's
// thread. The running method is one atomic pointer; the method itself outlives its run (the
// store owns it), so a late cancel or answer reaches a method that has just ended.
#pragma once

#include <atomic>
#include <memory>

#include "DeviceModel/methods/MethodStore.h"
#include "DeviceModel/model/IDeviceModelLogger.h"
#include "DeviceModel/model/IOperations.h"

class CMethodEnvironment;

class COperations : public IOperations {
public:
    // Creates the method store and registers it in the environment.
    explicit COperations(CMethodEnvironment* environment);
    ~COperations() override;

    // False when another method runs (the call is refused and logged) or no method has the id;
    // the layer is idle again when it returns, whatever the run raised.
    bool RunMethod(std::int32_t methodId, const std::wstring& controlKey) override;
    // An unknown name raises the name lookup's error.
    bool RunMethodByName(const std::wstring& methodName, const std::wstring& controlKey) override;
    bool Cancel() override;
    bool HasNoAbortMethods() override;
    bool Response(const std::wstring& answer) override;
    IMethod* GetMethod(std::int32_t methodId) override { return m_store->GetMethod(methodId); }
    IMethod* GetMethodByName(const std::wstring& methodName) override;
    bool IsMethodRunning() override { return m_running.load() != nullptr; }
    void OnRunEnding(IMethod* method) override;

    // The DTM releases its communication or itself: the running method is cancelled and every
    // later page of any method ends at once as cancelled, until Reopen.
    void Close();
    void Reopen();

    CMethodStore* GetMethodStore() const { return m_store.get(); }

private:
    void Log(DeviceModelSeverity severity, const std::wstring& description, const std::wstring& detail);
    std::int32_t IdForName(const std::wstring& name);

    CMethodEnvironment* m_environment;
    std::unique_ptr<CMethodStore> m_store;
    std::atomic<IMethod*> m_running{nullptr};
};
