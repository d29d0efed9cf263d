/*
 * Runs a download by writing each listed parameter of the offline store to the device and keeps
 * the online store honest about a run that broke off. PerformDownloadToDevice drives both phases
 * on the calling thread and turns exceptions into a false result. The parameter phase fills m_sent
 * and m_confirmed as it goes; after a failure or a cancel SettleOnlineImage compares the two to
 * decide which online values to copy over and which to mark invalid.
 */
#include "DeviceModel/dataset/HARTDownloadService.h"

#include <algorithm>

#include "DeviceModel/communication/ICommandBasedCommunication.h"
#include "DeviceModel/communication/ICommunication.h"
#include "DeviceModel/communication/ICommunicationOptimizer.h"
#include "DeviceModel/dataset/DataSetTexts.h"
#include "DeviceModel/parameters/ParameterBase.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "dtm/interfaces/NotificationIds.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"

CHARTDownloadService::CHARTDownloadService(const CUpDownLoadEnvironment& environment) : CDownloadService(environment) {}

CHARTDownloadService::~CHARTDownloadService() = default;

bool CHARTDownloadService::PerformDownloadToDevice(bool& aborted)
{
    aborted = false;
    if (!StartRun()) return false;
    bool result = true;
    m_sent.clear();
    m_confirmed.clear();
    try {
        Pause();
        // The scope ends with the try block, so the settling further down runs without it and has
        // to name the online store itself.
        CParameters::CStoreScope offline(Stores(), kOfflineStore);
        PrepareRun();
        const auto parameterCount = static_cast<std::uint32_t>(Listed().size());
        const auto commandCount = static_cast<std::uint32_t>(m_commands.size());
        ProcessParameterList(parameterCount, parameterCount + commandCount);
        ProcessCommandList(commandCount, parameterCount + commandCount);
        // The phases return quietly when they see an abort, so it is asked for again here; an
        // abort raised after the last write still makes the run count as cancelled.
        if (IsAbortRaised()) {
            LowerAbort();
            aborted = true;
            result = false;
        } else {
            ReportCompleted();
        }
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR);
        result = false;
    }
    if (!result) {
        // A separate try, so that a failure while settling is logged and Publish still runs.
        try {
            SettleOnlineImage();
        } catch (...) {
            LogCaughtException(LOG_LEVEL_ERROR);
        }
    }
    Publish(false);
    return result;
}

void CHARTDownloadService::SettleOnlineImage()
{
    if (m_sent.empty()) return;
    IVirtualMemory* online = Stores().GetVirtualMemory(kOnlineStore);
    if (!online) return;
    const std::vector<std::int32_t> confirmed = Carried(m_confirmed);
    ParameterIds told;
    {
        CAutoLock lock(Stores().GetLock());
        // With writes 1, 2 and 3 begun and 3 failed, confirmed holds 1 and 2 plus what their
        // commands carried; 3 and whatever else only its command carried lose their validity. A
        // parameter already invalid is passed over and not told of here.
        for (const std::int32_t id : Carried(m_sent)) {
            if (std::find(confirmed.begin(), confirmed.end(), id) != confirmed.end()) continue;
            auto* parameter = dynamic_cast<CPrimitiveParameter*>(online->LookupParameter(id));
            if (!parameter || !parameter->IsValueValid()) continue;
            parameter->SetValueValid(false);
            AddOnce(told, id);
        }
        // A write the device answered as done put the values its command sent into the device:
        // that much is known.
        for (const std::int32_t id : CopyOfflineValuesOnline(Stores(), confirmed)) AddOnce(told, id);
    }
    // Told outside the lock: the controls may read the store back.
    TellChanged(*online, told);
}

std::vector<std::int32_t> CHARTDownloadService::Carried(const std::vector<std::int32_t>& writes)
{
    // Starts from the writes themselves, so without command-based communication the result is just
    // that list.
    std::vector<std::int32_t> carried = writes;
    auto* commands = dynamic_cast<ICommandBasedCommunication*>(Environment().GetCommunication());
    if (commands)
        for (const std::int32_t id : CarriedParameters(*commands, writes, true)) AddOnce(carried, id);
    return carried;
}

void CHARTDownloadService::ProcessParameterList(std::uint32_t count, std::uint32_t total)
{
    ICommunication* communication = Environment().GetCommunication();
    if (!communication) return;
    if (ICommunicationOptimizer* optimizer = communication->GetOptimizer()) optimizer->Reset();
    if (count == 0) {
        ReportProgress(50);
        return;
    }
    const std::vector<std::int32_t> writes = Listed();
    for (std::uint32_t i = 0; i < writes.size(); ++i) {
        if (IsAbortRaised()) return;
        // Noted before the write, since a write that throws may still have reached the device; it
        // then stands in m_sent but not in m_confirmed.
        m_sent.push_back(writes[i]);
        try {
            communication->WriteParameter(writes[i], true);
            m_confirmed.push_back(writes[i]);
        } catch (...) {
            const CBaseException error = ConvertCurrentException(CurrentLocation());
            LogError(L"Error during download", DataSetTexts::kErrorWriting.Format({ParameterName(writes[i])}));
            throw error;
        }
        ReportStepProgress(i, total);
    }
}

void CHARTDownloadService::ProcessCommandList(std::uint32_t, std::uint32_t)
{
    // No command is listed for this device type: the phase only marks its place in the progress.
    ReportProgress(99);
}
