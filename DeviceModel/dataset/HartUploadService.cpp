/*
 * Runs an upload by reading the listed parameters into the offline store, then running the
 * updaters and applying the result. PerformUploadFromDevice takes a before-image first, so that a
 * run ending in an exception can put the store back. ReadsToDo thins the list through the
 * communication's optimizer, and the loop stops at the first read that fails or at an abort.
 */
#include "DeviceModel/dataset/HartUploadService.h"

#include "DeviceModel/communication/ICommunication.h"
#include "DeviceModel/communication/ICommunicationOptimizer.h"
#include "DeviceModel/dataset/DataSetTexts.h"
#include "DeviceModel/parameters/IParameterBufferAdministration.h"
#include "DeviceModel/parameters/Parameters.h"
#include "dtm/runtime/errors/BaseException.h"

CHartUploadService::CHartUploadService(const CUpDownLoadEnvironment& environment) : CUploadService(environment) {}

CHartUploadService::~CHartUploadService() = default;

bool CHartUploadService::PerformUploadFromDevice(bool& aborted)
{
    aborted = false;
    if (!StartRun()) return false;
    bool result = true;
    // Stays false until the image exists, so a failure in Pause or in taking the image does not
    // restore one that this run never took.
    bool imageTaken = false;
    try {
        Pause();
        CParameters::CStoreScope offline(Stores(), kOfflineStore);
        TakeBeforeImage();
        imageTaken = true;
        DiscardUnappliedData();
        PrepareRun();
        const auto parameterCount = static_cast<std::uint32_t>(Listed().size());
        const auto commandCount = static_cast<std::uint32_t>(m_commands.size());
        ProcessParameterList(parameterCount, parameterCount + commandCount);
        ProcessCommandList(commandCount, parameterCount + commandCount);
        if (IsAbortRaised()) {
            // Set before HandleAbort, so that Publish stays skipped even if HandleAbort throws and
            // the catch restores the image.
            aborted = true;
            HandleAbort();
            result = false;
        } else {
            Complete();
        }
    } catch (...) {
        // The parameter step logged its failure; the offline store goes back to where it was.
        if (imageTaken) ApplyBeforeImage();
        result = false;
    }
    if (!aborted) Publish(true);
    return result;
}

std::vector<std::int32_t> CHartUploadService::ReadsToDo()
{
    ICommunication* communication = Environment().GetCommunication();
    ICommunicationOptimizer* optimizer = communication ? communication->GetOptimizer() : nullptr;
    std::vector<std::int32_t> reads;
    if (optimizer) optimizer->Reset();
    for (const std::int32_t id : Listed()) {
        if (optimizer && !optimizer->IsReadNeeded(id)) continue;
        // Marked while the list is still being built, so the next ids are judged as if this read
        // were done. If 5 and 6 share a read command, a list of 5, 6, 7 gives the reads 5 and 7.
        // Without an optimizer every listed id is read, duplicates included.
        if (optimizer) optimizer->SetParameterRead(id);
        reads.push_back(id);
    }
    return reads;
}

void CHartUploadService::ProcessParameterList(std::uint32_t count, std::uint32_t total)
{
    const std::vector<std::int32_t> reads = ReadsToDo();
    // The total came in with the listed count; it is cut to the reads really made so that progress
    // fits them. Ten listed ids, no commands and four reads give 10 - 10 + 4 = 4.
    total = total - count + static_cast<std::uint32_t>(reads.size());
    ICommunication* communication = Environment().GetCommunication();
    if (!communication) return;
    if (reads.empty()) {
        ReportProgress(50);
        return;
    }
    for (std::uint32_t i = 0; i < reads.size(); ++i) {
        if (IsAbortRaised()) return;
        try {
            communication->ReadParameter(reads[i]);
        } catch (...) {
            const CBaseException error = ConvertCurrentException(CurrentLocation());
            LogError(L"Error during upload", DataSetTexts::kErrorReading.Format({ParameterName(reads[i]), reads[i]}));
            throw error;
        }
        ReportStepProgress(i, total);
    }
}

void CHartUploadService::ProcessCommandList(std::uint32_t, std::uint32_t)
{
    // No command is listed for this device type: the phase only marks its place in the progress.
    ReportProgress(99);
}

void CHartUploadService::Complete()
{
    // Before Apply, so that what the updaters set is applied together with the values read.
    RunStoreUpdaters();
    {
        CAutoLock lock(Stores().GetLock());
        Stores().GetVirtualMemory(kOfflineStore)->GetAdministration()->Apply();
    }
    ReportCompleted();
}
