/*
 * Guards the start of a download against unapplied edits in the offline store. An unmodified store
 * passes at once; otherwise the user's answer decides whether the edits are dropped or the
 * download is refused.
 */
#include "DeviceModel/dataset/DownloadService.h"

#include "DeviceModel/dataset/DataSetTexts.h"
#include "DeviceModel/parameters/IParameterBufferAdministration.h"
#include "DeviceModel/parameters/Parameters.h"
#include "dtm/runtime/xml/UserDialog.h"

CDownloadService::CDownloadService(const CUpDownLoadEnvironment& environment)
    : CTransferServiceOf<IDownloadService>(environment, DataSetTexts::kDownloadProgress)
{
}

bool CDownloadService::CheckUnappliedData()
{
    IVirtualMemory* offline = Stores().GetVirtualMemory(kOfflineStore);
    {
        CAutoLock lock(Stores().GetLock());
        if (!offline->GetAdministration()->IsModified()) return true;
    }
    // Asked outside the device-model lock: the frame's dialog may call the DTM back.
    CUserDialog dialog(Environment().GetContainerServices());
    const MessageAnswer answer =
        dialog.ShowDialog(MessageType::Question, DataSetTexts::kDownloadProgress.Text().c_str(),
                          DataSetTexts::kUnappliedData.Text().c_str(), MessageButtons::OkCancel, DefaultButton::Cancel);
    if (answer != MessageAnswer::Ok) return false;
    CAutoLock lock(Stores().GetLock());
    // The lock was released during the dialog, so it is taken again here. The updaters run after
    // the copy is remade, so that they work on the store without the discarded edits.
    offline->GetAdministration()->RemakeCopy();
    offline->RunUpdaters(true);
    return true;
}
