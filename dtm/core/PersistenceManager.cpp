/*
 * Keeps the data set as a complete image in a memory stream, saves that image to a caller's
 * stream, loads a stored one and counts the data-set lock. Publish gathers the current values into
 * a new image and marks it unsaved; Save copies it out and finishes an unlock that had waited for
 * it. Load reads into local objects before it replaces the data set. lockCountLock_ guards the
 * lock count, dataLock_ the image, the dirty flag and the participant list. Initialize must supply
 * the collaborators before publishing, locking or loading.
 */
#include "dtm/core/PersistenceManager.h"

#include <algorithm>

#include "dtm/core/DTMStateMachine.h"
#include "dtm/core/DataSetImage.h"
#include "dtm/core/StreamWrapper.h"
#include "dtm/interfaces/IContainerServices.h"
#include "dtm/interfaces/IDTMBaseCallback.h"
#include "dtm/interfaces/IDTMNotification.h"
#include "dtm/interfaces/IDTMStatus.h"
#include "dtm/interfaces/IInternalPersistenceAdapter.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/Check.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/xml/DeviceType.h"

namespace {

// Data-set events of the device DTM core.
constexpr LONG kBeginImport = 2;
constexpr LONG kEndImport = 3;
constexpr LONG kBeginExport = 4;
constexpr LONG kEndExport = 5;

// The default argument is evaluated at the call, so the error names the place that needed the
// missing collaborator and not this helper.
template <class T>
T* Required(T* collaborator, const wchar_t* name, std::source_location where = std::source_location::current())
{
    if (!collaborator) throw CBaseException(CurrentLocation(where), ErrorCode::ClassNotInitialized, name);
    return collaborator;
}

}  // namespace

CPersistenceManager::CPersistenceManager() : internalStream_(CStreamWrapper::CreateMemoryStream()) {}

CPersistenceManager::~CPersistenceManager()
{
    if (lockCount_ > 0 && IsRuntimeLogged(LOG_LEVEL_ERROR))
        RuntimeLog(LOG_LEVEL_ERROR, L"", FixedLocation(L"CPersistenceManager::~CPersistenceManager"),
                   L"Missing UnlockDataSet!", L"");
}

void CPersistenceManager::Initialize(IDTMStatus* status, IDTMNotification* notification,
                                     IContainerServices* container, IDTMBaseCallback* callback,
                                     IInternalPersistenceAdapter* adapter)
{
    status_ = status;
    notification_ = notification;
    container_ = container;
    callback_ = callback;
    adapter_ = adapter;
}

void CPersistenceManager::RegisterParticipant(IPersistence* participant)
{
    if (!participant) return;
    CAutoLock lock(dataLock_);
    // The order of registration is the order of the texts in the image, and a load matches them by
    // position alone.
    participants_.push_back(participant);
}

size_t CPersistenceManager::ParticipantCount()
{
    CAutoLock lock(dataLock_);
    return participants_.size();
}

_bstr_t CPersistenceManager::LogContext()
{
    try {
        return status_ ? status_->GetTag() : _bstr_t();
    } catch (...) {
        return _bstr_t();
    }
}

// ---- The data-set lock -----------------------------------------------------------------------

bool CPersistenceManager::LockDataSet()
{
    Threading::CScopedLock lock(&lockCountLock_);
    // While an unlock waits for a save, the container's lock is still held and the count is still
    // 1. This caller takes that lock over: the waiting unlock is cancelled, the count stays 1 and
    // the container is not asked.
    if (unlockPending_) {
        unlockPending_ = false;
        return true;
    }
    if (lockCount_ >= 1) {
        ++lockCount_;
        return true;
    }
    if (!Required(container_, L"IContainerServices")->LockDataSet()) return false;
    // Set after the container agreed, so a refusal or an exception leaves the count at 0.
    lockCount_ = 1;
    return true;
}

void CPersistenceManager::UnlockDataSet()
{
    Threading::CScopedLock lock(&lockCountLock_);
    if (lockCount_ == 0) return;
    if (lockCount_ > 1) {
        --lockCount_;
        return;
    }
    // The last unlock must wait while the image is unsaved. The count stays 1 until WriteToStream
    // has copied the image and calls ExecuteUnlock. With nested locks, a count of 2 has already
    // dropped to 1 above without a save request.
    if (IsDirty()) {
        unlockPending_ = true;
        if (notification_) notification_->SignalSaveRequest();
        return;
    }
    ExecuteUnlock();
}

void CPersistenceManager::ExecuteUnlock()
{
    QUILLON_CHECK(lockCountLock_.IsHeldByCaller(), return);
    bool unlocked = false;
    try {
        unlocked = container_ && container_->UnlockDataSet();
    } catch (...) {
        // A refused outgoing call is a refused unlock.
    }
    // The count falls to 0 even when the container refused or threw, so the next LockDataSet asks
    // the container again instead of relying on a lock it may not have.
    --lockCount_;
    unlockPending_ = false;
    if (unlocked || !notification_) return;
    CBaseException refused(FixedLocation(L"CPersistenceManager::ExecuteUnlock()"), ErrorCode::DataSetCannotBeUnlocked,
                           L"");
    notification_->SignalError(refused.GetDescription());
}

bool CPersistenceManager::HoldsLock()
{
    Threading::CScopedLock lock(&lockCountLock_);
    return lockCount_ >= 1 && !lockedElsewhere_;
}

void CPersistenceManager::SetLockedElsewhere(bool locked)
{
    Threading::CScopedLock lock(&lockCountLock_);
    lockedElsewhere_ = locked;
}

LONG CPersistenceManager::GetWaitingCount() { return lockCountLock_.GetPendingCount(); }

// ---- Dirty flag and size -----------------------------------------------------------------------

bool CPersistenceManager::IsDirty()
{
    CAutoLock lock(dataLock_);
    return dirty_;
}

void CPersistenceManager::SetDirty()
{
    CAutoLock lock(dataLock_);
    dirty_ = true;
}

void CPersistenceManager::ClearDirty()
{
    CAutoLock lock(dataLock_);
    dirty_ = false;
}

DWORD CPersistenceManager::GetDataSize()
{
    CAutoLock lock(dataLock_);
    return dataSize_;
}

// ---- Publishing ------------------------------------------------------------------------------

void CPersistenceManager::Publish(bool requireLock, bool force)
{
    if (requireLock && !HoldsLock()) {
        RuntimeLog(LOG_LEVEL_ERROR, LogContext(), FixedLocation(L"CPersistenceManager::Publish()"),
                   L"Publish was called without having a lock!", L"");
        return;
    }
    // Carries the decision out of the block, so that SignalSaveRequest runs after dataLock_ is
    // released and a Save on another thread need not wait for it.
    bool askToSave = false;
    {
        CAutoLock lock(dataLock_);
        if (IsDataSetModified() || force) {
            WriteToInternalStream();
            askToSave = requireLock;
        } else {
            // Nothing new to write, but an earlier image may still be unsaved, so the request is
            // repeated until dirty_ is cleared. Without requireLock no request is made.
            askToSave = requireLock && dirty_;
        }
    }
    if (askToSave && notification_) notification_->SignalSaveRequest();
}

// Tells whether something changed since the last image was written. dirty_ answers a different
// question, whether that image still has to be saved, and so plays no part here.
bool CPersistenceManager::IsDataSetModified()
{
    QUILLON_CHECK(dataLock_.IsHeldByCaller(), return true);  // unsure: the data set is not taken as saved
    if (Required(adapter_, L"IInternalPersistenceAdapter")->IsModified() || repository_.IsModified()) return true;
    return std::any_of(participants_.begin(), participants_.end(), [](IPersistence* p) { return p->IsDirty(); });
}

// The image goes into a new stream that replaces the published one only when it is complete, so
// a failure part-way leaves the previous image, its size and every modified flag as they were.
void CPersistenceManager::WriteToInternalStream()
{
    QUILLON_CHECK(dataLock_.IsHeldByCaller(), return);
    IInternalPersistenceAdapter* adapter = Required(adapter_, L"IInternalPersistenceAdapter");
    CDataSetImage image;
    image.deviceType = adapter->GetDeviceTypeXML();
    image.dataSetState = static_cast<DWORD>(adapter->GetDataSetState());
    image.modifiedInDevice = adapter->GetModifiedInDevice();
    for (IPersistence* participant : participants_) image.participants.push_back(participant->WriteToXML());

    ComPtr<IStream> stream = CStreamWrapper::CreateMemoryStream();
    CStreamWrapper wrapper(stream.get());
    // A copy, because Write puts the participant count into the header; header_ takes it over once
    // the image is complete.
    CStorageHeader header = header_;
    image.Write(wrapper, header, repository_);
    const DWORD size = wrapper.GetDataSizeInBytes();

    internalStream_ = stream;
    dataSize_ = size;
    header_ = header;
    ClearChanges();
    // The change is now in the image but not yet in a caller's stream, so dirty_ takes over from
    // the modified flags just cleared.
    dirty_ = true;
}

void CPersistenceManager::ClearChanges()
{
    QUILLON_CHECK(dataLock_.IsHeldByCaller(), return);
    Required(adapter_, L"IInternalPersistenceAdapter")->ClearModified();
    repository_.ClearModifiedIfSaved();
    for (IPersistence* participant : participants_) participant->ClearDirty();
}

// ---- Save ------------------------------------------------------------------------------------

void CPersistenceManager::Save(IStream* stream, bool clearDirty) { WriteToStream(stream, clearDirty); }

void CPersistenceManager::WriteToStream(IStream* stream, bool clearDirty)
{
    // Taken before the copy clears dirty_, since SignalParameterChanged is due when this save
    // turns a dirty data set clean.
    const bool wasDirty = IsDirty();
    CBaseException caught;
    try {
        FireOnBeginExportingDataSet();
        {
            CAutoLock lock(dataLock_);
            CStreamWrapper image(internalStream_.get());
            // Rewound because writing or an earlier copy moves the position. The copy takes
            // dataSize_ bytes of the published image, so changes made since the last Publish are
            // not part of it.
            image.ResetSeekPointer();
            if (!stream) CStreamWrapper(stream).WriteDWORD(0);  // raises "no stream held"
            image.CopyTo(stream, dataSize_);
            // Reached after the full copy, so a failed save stays outstanding.
            if (clearDirty) dirty_ = false;
        }
        if (wasDirty && clearDirty && notification_) notification_->SignalParameterChanged();
        // Taken after dataLock_ was released: UnlockDataSet holds this lock while IsDirty takes
        // dataLock_, and the reverse order here could deadlock.
        Threading::CScopedLock lock(&lockCountLock_);
        if (unlockPending_) ExecuteUnlock();
    } catch (...) {
        caught = ConvertCurrentException(FixedLocation(L"CPersistenceManager::WriteToStream"));
    }
    // The error is held back until the end event has gone out, so a failed export is closed for
    // listeners too.
    FireOnEndExportingDataSet();
    if (caught.HasError()) throw caught;
}

// ---- Load ------------------------------------------------------------------------------------

void CPersistenceManager::Load(IStream* stream) { ReadFromStream(stream); }

void CPersistenceManager::ReadFromStream(IStream* stream)
{
    CBaseException caught;
    try {
        HandleReadStream(stream);
    } catch (...) {
        caught = ConvertCurrentException(FixedLocation(L"CPersistenceManager::ReadFromStream"));
    }
    // Fired on success and failure alike, also when the image was refused before ReadImage fired
    // the begin event.
    FireOnEndImportingDataSet();
    if (caught.HasError()) throw caught;
}

void CPersistenceManager::HandleReadStream(IStream* stream)
{
    try {
        ReadImage(stream);
    } catch (const std::exception& error) {
        // A stream cut short or changed on the way reads as a length or a count no image has: the
        // frame is told that its stored DTM is damaged, not which library call gave up on it.
        throw CBaseException(FixedLocation(L"CPersistenceManager::HandleReadStream"),
                             GetLanguageText(L"PERSISTENCE_DAMAGED_DATA_SET"), error.what());
    } catch (...) {
        throw ConvertCurrentException(FixedLocation(L"CPersistenceManager::HandleReadStream"));
    }
}

// Reads the whole image before anything of the DTM changes. Only a DTM without device type is
// set up from the stored one once the image has been read as far as it can be without knowing
// its participants (all of it, unless it is of version 0).
void CPersistenceManager::ReadImage(IStream* stream)
{
    IInternalPersistenceAdapter* adapter = Required(adapter_, L"IInternalPersistenceAdapter");
    IDTMBaseCallback* callback = Required(callback_, L"IDTMBaseCallback");
    CStreamWrapper wrapper(stream);
    wrapper.FindInitialReadPosition();
    wrapper.StoreSeekPointer();

    CStorageHeader header = header_;
    CDataSetImage image;
    image.ReadHead(wrapper, header);
    CDeviceType deviceType;
    deviceType.ReadFromXML(image.deviceType);
    if (!callback->Callback_IsDeviceTypeSupported(deviceType))
        throw CBaseException(FixedLocation(L"CPersistenceManager::HandleReadStream"), ErrorCode::DeviceTypeNotSupported,
                             L"");

    // Kept in a variable, because AssignDeviceType below may change the answer while later steps
    // still need to know whether this was a first set-up.
    const bool initialise = adapter->IsDeviceTypeEmpty();
    if (initialise && Required(status_, L"IDTMStatus")->GetState() == DTMState::Zombie)
        throw CBaseException(FixedLocation(L"CPersistenceManager::HandleReadStream"), ErrorCode::RejectedByStateMachine,
                             L"Reload in state Zombie not allowed!");
    // Version 0 has no participant count of its own, so its body waits until the device type is
    // set and the registered participants can be counted. For other versions ReadBody does not use
    // the argument 0.
    const bool headerless = header.GetVersion() == 0;
    if (!headerless) image.ReadBody(wrapper, header, 0);
    if (initialise) {
        callback->Callback_SetDeviceType(deviceType);
        // The core sets itself up only once: from here on the DTM has the stored device type, so
        // that a load after a failure of the rest only reads the data set.
        CAutoLock lock(dataLock_);
        adapter->AssignDeviceType(deviceType);
    }
    if (headerless) image.ReadBody(wrapper, header, ParticipantCount());

    // An image that starts at 16 and ends at 416 has 400 bytes. The size must fit the 32 bits of
    // dataSize_ and of the copy's length.
    const ULONGLONG size = wrapper.GetPosition() - wrapper.GetStoredPosition();
    if (size > 0xFFFFFFFFu)
        throw CBaseException(FixedLocation(L"CPersistenceManager::HandleReadStream"), ErrorCode::StreamError,
                             L"Image size");
    ComPtr<IStream> copy = CStreamWrapper::CreateMemoryStream();
    wrapper.RestoreSeekPointer();
    wrapper.CopyTo(copy.get(), static_cast<ULONG>(size));

    FireOnBeginImportDataSet();
    CAutoLock lock(dataLock_);
    // First of the changes under the lock, because it undoes its own work on failure; the values
    // and the stream below are then still the old ones.
    ApplyParticipantTexts(image);
    if (!initialise) adapter->AssignDeviceType(deviceType);
    if (image.dataSetState) adapter->SetDataSetState(static_cast<LONG>(*image.dataSetState));
    if (image.modifiedInDevice) adapter->SetModifiedInDevice(*image.modifiedInDevice);
    if (image.hasRepository) repository_.MergeLoaded(image.repository);
    adapter->ClearModified();
    internalStream_ = copy;
    dataSize_ = static_cast<DWORD>(size);
    header_ = header;
    // A first load counts as saved. A load into a DTM that already had a device type is marked
    // unsaved, so the last unlock will wait for a save.
    dirty_ = !initialise;
}

void CPersistenceManager::ApplyParticipantTexts(const CDataSetImage& image)
{
    QUILLON_CHECK(dataLock_.IsHeldByCaller(), return);
    // A surplus on either side is left alone: with 3 texts and 2 participants the first 2 texts
    // are applied.
    const size_t count = std::min(image.participants.size(), participants_.size());
    std::vector<_bstr_t> previous;
    bool unpublished = false;  // a participant held a change that no image has yet
    try {
        for (size_t i = 0; i < count; ++i) {
            unpublished = unpublished || participants_[i]->IsDirty();
            // Kept before the new text goes in, so the participant that fails is restored too: if
            // the second one throws in ReadFromXML, previous holds 2 texts and the loop below
            // restores index 1, then 0.
            previous.push_back(participants_[i]->WriteToXML());
            participants_[i]->ReadFromXML(image.participants[i]);
            participants_[i]->ClearDirty();
        }
    } catch (...) {
        for (size_t i = previous.size(); i-- > 0;) {
            // Each restore has its own handler, so one failure is logged and the others still go
            // ahead.
            try {
                participants_[i]->ReadFromXML(previous[i]);
                participants_[i]->ClearDirty();
            } catch (...) {
                LogCaughtException(LOG_LEVEL_ERROR, LogContext());
            }
        }
        // The restored texts no longer report that change; the next image must carry it.
        if (unpublished) adapter_->SetModified();
        throw;
    }
}

// ---- Data-set events -------------------------------------------------------------------------

void CPersistenceManager::FireStatusEvent(LONG code, LocationLine where)
{
    // A listener's exception is logged and goes no further, so it can neither stop a load or save
    // nor replace the error the caller is about to throw.
    try {
        if (callback_) callback_->Callback_StatusEvent(code);
    } catch (...) {
        const _bstr_t location = where;
        LogCaughtException(LOG_LEVEL_ERROR, location, location);
    }
}

void CPersistenceManager::FireOnBeginImportDataSet() { FireStatusEvent(kBeginImport); }

void CPersistenceManager::FireOnEndImportingDataSet() { FireStatusEvent(kEndImport); }

void CPersistenceManager::FireOnBeginExportingDataSet() { FireStatusEvent(kBeginExport); }

void CPersistenceManager::FireOnEndExportingDataSet() { FireStatusEvent(kEndExport); }
