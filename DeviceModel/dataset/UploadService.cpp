/*
 * Guards the offline store during an upload by copying its working and applied buffers and putting
 * both back after an abort. Each step takes the device-model lock for itself, so the lock is free
 * between steps. TakeBeforeImage must run before DiscardUnappliedData, or the discarded edits are
 * lost.
 */
#include "DeviceModel/dataset/UploadService.h"

#include "DeviceModel/parameters/IParameterBufferAdministration.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/dataset/DataSetTexts.h"

CUploadService::CUploadService(const CUpDownLoadEnvironment& environment)
    : CTransferServiceOf<IUploadService>(environment, DataSetTexts::kUploadProgress)
{
}

void CUploadService::TakeBeforeImage()
{
    CAutoLock lock(Stores().GetLock());
    IVirtualMemory* offline = Stores().GetVirtualMemory(kOfflineStore);
    if (const CBinaryBuffer* working = offline->GetBuffer(true)) m_workingImage = *working;
    if (const CBinaryBuffer* applied = offline->GetBuffer(false)) m_appliedImage = *applied;
}

void CUploadService::ApplyBeforeImage()
{
    CAutoLock lock(Stores().GetLock());
    IVirtualMemory* offline = Stores().GetVirtualMemory(kOfflineStore);
    if (CBinaryBuffer* working = offline->GetBuffer(true)) *working = m_workingImage;
    if (CBinaryBuffer* applied = offline->GetBuffer(false)) *applied = m_appliedImage;
    // The updaters run after both buffers are back, so they work from the restored bytes.
    offline->RunUpdaters(true);
}

void CUploadService::DiscardUnappliedData()
{
    CAutoLock lock(Stores().GetLock());
    IParameterBufferAdministration* administration = Stores().GetVirtualMemory(kOfflineStore)->GetAdministration();
    if (administration->IsModified()) administration->RemakeCopy();
}

void CUploadService::HandleAbort()
{
    ReportProgress(100);
    // Lowered here so the handled abort does not stop the next run as well.
    LowerAbort();
    ApplyBeforeImage();
}

void CUploadService::RunStoreUpdaters()
{
    CAutoLock lock(Stores().GetLock());
    Stores().GetVirtualMemory(kOfflineStore)->RunUpdaters(false);
}
