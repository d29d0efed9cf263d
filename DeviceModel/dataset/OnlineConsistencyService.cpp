/*
 * Brings the online store into line with the device in one run: signal the start, read the chosen
 * parameters, check their validity, run the updaters and apply, signal the end. An abort request
 * is an atomic flag that CheckAbort turns into an exception, which unwinds to
 * CreateConsistentOnlineDataSet. Whatever way the run ends, the end notices go out and
 * m_consistent holds its outcome.
 */
#include "DeviceModel/dataset/OnlineConsistencyService.h"

#include <stdexcept>
#include <string>

#include "DeviceModel/communication/ICommunication.h"
#include "DeviceModel/communication/ICommunicationOptimizer.h"
#include "DeviceModel/parameters/IParameterBufferAdministration.h"
#include "DeviceModel/parameters/IUIManager.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/ParameterTexts.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "dtm/interfaces/IDTMNotification.h"
#include "dtm/interfaces/NotificationIds.h"

namespace {

constexpr ParameterText kLoading{L"ONLINE_CONSISTENCY_LOADING", L"Reading the device's data"};

// The run ended on an abort request.
struct ConsistencyAborted : std::runtime_error {
    ConsistencyAborted() : std::runtime_error("Online Consistency Aborted") {}
};

}  // namespace

COnlineConsistencyService::COnlineConsistencyService(ICommunication* communication, CParameters* stores,
                                                     IUIManager* controls, IDTMNotification* frame)
    : m_communication(communication), m_stores(stores), m_controls(controls), m_frame(frame), m_loadingTitle(kLoading)
{
}

bool COnlineConsistencyService::CreateConsistentOnlineDataSet()
{
    bool success = false;
    bool aborted = false;
    bool complete = true;
    try {
        SignalStart();
        IVirtualMemory* online = m_stores->GetVirtualMemory(kOnlineStore);
        m_parameters = m_readAll ? online->GetReadableParameterIds() : online->GetUpdatedParameterIds();
        ReadConsistencyList();
        // Checked before the updaters run. A refused value changes only the wording of the end
        // notice: the run still succeeds and the data set counts as consistent.
        complete = AllRead(*online);
        CAutoLock lock(m_stores->GetLock());
        online->RunUpdaters(true);
        online->GetAdministration()->Apply();
        success = true;
    } catch (const ConsistencyAborted&) {
        aborted = true;
    } catch (...) {
        // The end notice tells the controls; the read reported its own failure.
    }
    // ReadConsistencyList marks ids as read before any read is sent. After a broken-off run those
    // marks would make the next run skip parameters that were never read, so they are dropped.
    if (!success && m_communication)
        if (ICommunicationOptimizer* optimizer = m_communication->GetOptimizer()) optimizer->Reset();
    // Set before the end notices, so a control that asks on receiving them finds the new state.
    m_consistent = success;
    SignalEnd(success, aborted, complete);
    return success;
}

void COnlineConsistencyService::CheckAbort()
{
    // The exchange takes the request and clears it in one step, so one request stops one run; a
    // request made between runs stops the next at its start.
    if (!m_abortRequested.exchange(false)) return;
    m_consistent = false;
    throw ConsistencyAborted();
}

void COnlineConsistencyService::SignalStart()
{
    CheckAbort();
    if (m_frame) m_frame->SignalProgress(L"", 0, true);
    NotifyControls(NotificationId::ConsistencyStarted, L"");
    NotifyControls(NotificationId::ConsistencyProgress, L"0");
}

void COnlineConsistencyService::ReadConsistencyList()
{
    ICommunicationOptimizer* optimizer = m_communication ? m_communication->GetOptimizer() : nullptr;
    if (!optimizer) return ReadParameters(m_parameters);
    std::vector<std::int32_t> needed;
    for (const std::int32_t id : m_parameters) {
        if (!optimizer->IsReadNeeded(id)) continue;
        optimizer->SetParameterRead(id);
        needed.push_back(id);
    }
    ReadParameters(needed);
}

void COnlineConsistencyService::ReadParameters(const std::vector<std::int32_t>& ids)
{
    if (ids.empty()) return;
    CParameters::CStoreScope online(*m_stores, kOnlineStore);
    unsigned count = 0;
    for (const std::int32_t id : ids) {
        CheckAbort();
        if (m_communication) m_communication->ReadParameter(id);
        ++count;
        // Counted after the read, so the last one gives 100; the cast drops the fraction. The
        // third of eight ids gives 37.5, reported as 37.
        const auto percent = static_cast<unsigned>(static_cast<double>(count) / ids.size() * 100.0);
        if (m_frame) m_frame->SignalProgress(m_loadingTitle.Bstr(), static_cast<LONG>(percent), true);
        NotifyControls(NotificationId::ConsistencyProgress, std::to_wstring(percent));
    }
}

// A command the device refuses does not end the run: its values are marked as not valid, and the
// run counts as only partly done.
bool COnlineConsistencyService::AllRead(IVirtualMemory& online) const
{
    CAutoLock lock(m_stores->GetLock());
    // Goes through the whole chosen list, not only the reads sent, so values that came along with
    // another parameter's command are checked too. Ids without a primitive parameter are passed
    // over.
    for (const std::int32_t id : m_parameters) {
        const CPrimitiveParameter* parameter = online.FindPrimitiveParameter(id);
        if (parameter && !parameter->IsValueValid()) return false;
    }
    return true;
}

void COnlineConsistencyService::SignalEnd(bool success, bool aborted, bool complete)
{
    NotifyControls(NotificationId::ConsistencyProgress, L"100");
    if (m_frame) m_frame->SignalProgress(L"", 100, true);
    // CheckAbort has already cleared the flag when it ended the run, hence the argument; the flag
    // itself covers a request that arrived while another error was ending the run. A run that
    // succeeded reports its success even with a request pending.
    const bool canceled = aborted || m_abortRequested;
    const wchar_t* const done = complete ? L"success" : L"partial";
    NotifyControls(NotificationId::ConsistencyEnded, success ? done : canceled ? L"canceled" : L"error");
    if (m_frame) m_frame->SignalProgress(L"", 100, false);
    // Cleared last, so that a request which came too late for this run does not stop the next one.
    m_abortRequested = false;
}

void COnlineConsistencyService::NotifyControls(std::int32_t id, const std::wstring& text)
{
    if (m_controls) m_controls->NotifyAll(id, text);
}
