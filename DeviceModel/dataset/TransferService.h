// What the upload and the download share: the parameter list, the abort flag and the invoke id
// of the request, the progress towards the frame and the connected-device check.
//
// Threads: the list is filled at start; Abort and a new request's invoke id come from the
// frame's thread while a run reads the flag on the worker. The flag is atomic and lowered when
// a new request is accepted, so a cancel reaches only the request it was meant for.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "DeviceModel/model/UpDownLoadEnvironment.h"
#include "DeviceModel/parameters/IParameters.h"
#include "DeviceModel/parameters/KeptLanguageText.h"
#include "DeviceModel/parameters/ParameterTexts.h"
#include "platform/com/Bstr.h"

class CParameters;

class CTransferService {
public:
    CTransferService(const CUpDownLoadEnvironment& environment, ParameterText progressTitle);
    virtual ~CTransferService() = default;
    CTransferService(const CTransferService&) = delete;
    CTransferService& operator=(const CTransferService&) = delete;

protected:
    void AddListed(std::int32_t parameterId);
    void RemoveListed(std::int32_t parameterId);
    void ClearListed();
    bool IsListed(std::int32_t parameterId);
    std::vector<std::int32_t> Listed();

    void RaiseAbort() { m_abort = true; }
    void LowerAbort() { m_abort = false; }
    bool IsAbortRaised() const { return m_abort; }
    void KeepInvokeId(const _bstr_t& invokeId);

    // Progress 0 and the connected-device check; false (after the error report) when another
    // device is connected.
    bool StartRun();
    // Every value but 100 keeps the frame's progress display shown.
    void ReportProgress(std::uint16_t percent);
    // Step i of total, as a whole percentage cut towards zero.
    void ReportStepProgress(std::uint32_t step, std::uint32_t total);
    // Progress 100 and the data set marked "allDataLoaded".
    void ReportCompleted();
    // Progress 100 and the frame's error event.
    void ReportConnectedDeviceError();
    // Without an identification service nothing can be checked, and the run goes ahead.
    bool IsExpectedDeviceConnected();
    // The name for the log and the failure texts; "No name for <id>" when it has none.
    std::wstring ParameterName(std::int32_t parameterId);
    void LogError(const wchar_t* description, const std::wstring& text);
    // The data set published with a save request (the caller holds the data-set lock); a
    // failure is logged, the run's result stays.
    void Publish(bool setDirty);
    // The run waits a moment after the device check, as the device expects.
    static void Pause();

    const CUpDownLoadEnvironment& Environment() const { return m_environment; }
    CParameters& Stores() const;

private:
    CUpDownLoadEnvironment m_environment;
    // Shown with every step of a run: looked up once per language.
    CKeptLanguageText m_progressTitle;
    std::mutex m_listLock;
    std::vector<std::int32_t> m_parameters;  // guarded by m_listLock
    // The same ids sorted: a transfer's end asks of every parameter of the device whether it is listed.
    std::vector<std::int32_t> m_sorted;  // guarded by m_listLock
    std::atomic<bool> m_abort{false};
    std::mutex m_invokeLock;
    _bstr_t m_invokeId{L""};  // guarded by m_invokeLock
};

// The list, cancel and invoke-id operations of a transfer interface, served by the shared state.
template <class Interface>
class CTransferServiceOf : public Interface, public CTransferService {
public:
    using CTransferService::CTransferService;

    void AddParameter(std::int32_t parameterId) override { AddListed(parameterId); }
    void RemoveParameter(std::int32_t parameterId) override { RemoveListed(parameterId); }
    void ClearParameters() override { ClearListed(); }
    bool ContainsParameter(std::int32_t parameterId) override { return IsListed(parameterId); }
    void Abort(const _bstr_t&) override { RaiseAbort(); }
    void SetInvokeId(const _bstr_t& invokeId) override { KeepInvokeId(invokeId); }
    // Called once the run works on the offline store; nothing to prepare here.
    virtual void PrepareRun() {}
};
