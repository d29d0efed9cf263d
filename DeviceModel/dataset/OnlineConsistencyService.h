// Reads the online parameters that depend on the device into the online store before the online
// control works on it, with progress to the frame and notices to the controls (141 start, 140
// progress, 142 end with "success", "partial" (the device refused some values, which stay marked
// as not valid), "canceled" or "error").
//
// Threads: a run on the DTM worker; Abort and the flag's readers on the frame's thread. Both
// flags are atomic. The reads name the online store for the worker's thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "DeviceModel/dataset/IOnlineConsistencyService.h"
#include "DeviceModel/parameters/KeptLanguageText.h"

class CParameters;
class ICommunication;
class IDTMNotification;
class IUIManager;
class IVirtualMemory;

class COnlineConsistencyService : public IOnlineConsistencyService {
public:
    // None is owned; the controls' outlet and the frame's outlet may be null.
    COnlineConsistencyService(ICommunication* communication, CParameters* stores, IUIManager* controls,
                              IDTMNotification* frame);

    bool CreateConsistentOnlineDataSet() override;
    bool IsConsistent() override { return m_consistent; }
    void SetInconsistent() override { m_consistent = false; }
    void SetConsistent() override { m_consistent = true; }
    void Abort() override { m_abortRequested = true; }
    int GetReadAllParameters() override { return m_readAll; }
    void SetReadAllParameters(int choice) override { m_readAll = choice; }

private:
    // Acts on a pending abort: raises, so that the run ends as cancelled.
    void CheckAbort();
    void SignalStart();
    void ReadConsistencyList();
    void ReadParameters(const std::vector<std::int32_t>& ids);
    bool AllRead(IVirtualMemory& online) const;
    void SignalEnd(bool success, bool aborted, bool complete);
    void NotifyControls(std::int32_t id, const std::wstring& text);

    std::vector<std::int32_t> m_parameters;  // the worker's
    ICommunication* m_communication;
    CParameters* m_stores;
    IUIManager* m_controls;
    IDTMNotification* m_frame;
    // The progress title of every parameter read: looked up once per language.
    CKeptLanguageText m_loadingTitle;
    std::atomic<bool> m_consistent{false};
    std::atomic<bool> m_abortRequested{false};
    std::atomic<int> m_readAll{0};
};
