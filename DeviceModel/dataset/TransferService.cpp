/*
 * Keeps the state and the frame reporting that upload and download runs have in common. The id
 * list is held twice, in order of entry for the run and sorted for quick lookups, and both copies
 * change under one mutex. A run begins with StartRun, reports its steps as percentages and ends
 * with ReportCompleted or an error report, each of which sends 100. Frame, status, identification,
 * logger and persistence manager are optional, and calls to a missing one are skipped.
 */
#include "DeviceModel/dataset/TransferService.h"

#include <algorithm>

#include "DeviceModel/communication/IIdentificationService.h"
#include "DeviceModel/dataset/DataSetTexts.h"
#include "DeviceModel/model/ICommonServices.h"
#include "DeviceModel/parameters/Parameters.h"
#include "dtm/interfaces/IDTMNotification.h"
#include "dtm/interfaces/IDTMStatus.h"
#include "dtm/core/PersistenceManager.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "platform/win32/Threads.h"

CTransferService::CTransferService(const CUpDownLoadEnvironment& environment, ParameterText progressTitle)
    : m_environment(environment), m_progressTitle(progressTitle)
{
}

void CTransferService::AddListed(std::int32_t parameterId)
{
    std::lock_guard<std::mutex> lock(m_listLock);
    m_parameters.push_back(parameterId);
    // Duplicates are kept in both lists. Adding 7 to a sorted {3, 7, 9} inserts before the 9 and
    // gives {3, 7, 7, 9}.
    m_sorted.insert(std::upper_bound(m_sorted.begin(), m_sorted.end(), parameterId), parameterId);
}

void CTransferService::RemoveListed(std::int32_t parameterId)
{
    std::lock_guard<std::mutex> lock(m_listLock);
    const auto found = std::find(m_parameters.begin(), m_parameters.end(), parameterId);
    if (found == m_parameters.end()) return;
    m_parameters.erase(found);
    // Removes one occurrence, as above. Both lists hold the same ids equally often, so an id found
    // in the first is certain to be where lower_bound points.
    m_sorted.erase(std::lower_bound(m_sorted.begin(), m_sorted.end(), parameterId));
}

void CTransferService::ClearListed()
{
    std::lock_guard<std::mutex> lock(m_listLock);
    m_parameters.clear();
    m_sorted.clear();
}

bool CTransferService::IsListed(std::int32_t parameterId)
{
    std::lock_guard<std::mutex> lock(m_listLock);
    return std::binary_search(m_sorted.begin(), m_sorted.end(), parameterId);
}

std::vector<std::int32_t> CTransferService::Listed()
{
    std::lock_guard<std::mutex> lock(m_listLock);
    // Returns a copy, so a run can walk the ids without the lock while the list changes.
    return m_parameters;
}

void CTransferService::KeepInvokeId(const _bstr_t& invokeId)
{
    std::lock_guard<std::mutex> lock(m_invokeLock);
    m_invokeId = invokeId;
    m_abort = false;
}

bool CTransferService::StartRun()
{
    ReportProgress(0);
    if (IsExpectedDeviceConnected()) return true;
    ReportConnectedDeviceError();
    return false;
}

void CTransferService::ReportProgress(std::uint16_t percent)
{
    if (IDTMNotification* frame = m_environment.GetNotification())
        frame->SignalProgress(m_progressTitle.Bstr(), percent, percent != 100);
}

void CTransferService::ReportStepProgress(std::uint32_t step, std::uint32_t total)
{
    // Avoids dividing by zero. Otherwise step 1 of 3 reports 33 and step 3 of 3 reports 100, which
    // closes the progress display; step must not exceed total.
    if (total == 0) return;
    ReportProgress(static_cast<std::uint16_t>(static_cast<double>(step) / total * 100.0));
}

void CTransferService::ReportCompleted()
{
    constexpr LONG kAllDataLoaded = 3;
    ReportProgress(100);
    if (IDTMStatus* status = m_environment.GetDTMStatus()) status->SetDataSetState(kAllDataLoaded);
}

void CTransferService::ReportConnectedDeviceError()
{
    ReportProgress(100);
    if (IDTMNotification* frame = m_environment.GetNotification()) frame->SignalError(DataSetTexts::kConnectedDevice.Text().c_str());
}

bool CTransferService::IsExpectedDeviceConnected()
{
    IIdentificationService* identification = m_environment.GetIdentificationService();
    return !identification || identification->IsExpectedDeviceTypeConnected();
}

std::wstring CTransferService::ParameterName(std::int32_t parameterId)
{
    ICommonServices* services = m_environment.GetCommonServices();
    INameLookup* names = services ? services->GetNameLookup() : nullptr;
    return names ? names->GetNameForID(parameterId) : L"No name for " + std::to_wstring(parameterId);
}

void CTransferService::LogError(const wchar_t* description, const std::wstring& text)
{
    ICommonServices* services = m_environment.GetCommonServices();
    if (IDeviceModelLogger* logger = services ? services->GetLogger() : nullptr)
        logger->Log(DeviceModelSeverity::Error, description, text);
}

void CTransferService::Publish(bool setDirty)
{
    CPersistenceManager* persistence = m_environment.GetPersistenceManager();
    if (!persistence) return;
    try {
        // Marked dirty before publishing, inside the try block, so a failure of either call is
        // logged and does not reach the run.
        if (setDirty) persistence->SetDirty();
        persistence->Publish(true, false);
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR, L">>DeviceModel<<");
    }
}

void CTransferService::Pause() { ::Sleep(20); }

CParameters& CTransferService::Stores() const
{
    // The cast gives null both for missing parameters and for another implementation of the
    // interface, so both cases raise the same error.
    auto* stores = dynamic_cast<CParameters*>(m_environment.GetParameters());
    if (!stores) throw CBaseException(CurrentLocation(), ErrorCode::ClassNotInitialized, L"CParameters");
    return *stores;
}
