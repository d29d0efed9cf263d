// The DTM's data set as the frame stores it: the counted data-set lock of the DTM's own code over
// the frame's lock, the published image of the whole data set in memory, the frame's save and
// load of that image, and the dirty flag that IPersistStreamInit::IsDirty reports.
//
// Locks: the lock-count lock (re-entrant for one COM logical thread) guards the lock count, the
// held-back release and the frame's lock-elsewhere flag; the data lock guards the dirty flag,
// the image and its size, the participants and every read or write of an image. Where both are
// held the lock-count lock comes first; frame calls for a save request are made outside the
// data lock.
#pragma once

#include <vector>

#include "dtm/core/Repository.h"
#include "dtm/core/StorageHeader.h"
#include "dtm/runtime/errors/LocationLine.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/runtime/threading/LogicalThreadLock.h"
#include "dtm/runtime/text/Persistence.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"

class CDataSetImage;
class IContainerServices;
class IDTMBaseCallback;
class IDTMNotification;
class IDTMStatus;
class IInternalPersistenceAdapter;

class CPersistenceManager {
public:
    // Raises 534 when its memory stream cannot be made.
    CPersistenceManager();
    CPersistenceManager(const CPersistenceManager&) = delete;
    CPersistenceManager& operator=(const CPersistenceManager&) = delete;
    // Logs "Missing UnlockDataSet!" while a lock is held; never calls the frame.
    virtual ~CPersistenceManager();

    // The collaborators outlive the manager; they are not reference counted.
    void Initialize(IDTMStatus* status, IDTMNotification* notification, IContainerServices* container,
                    IDTMBaseCallback* callback, IInternalPersistenceAdapter* adapter);
    // Participants write their texts after the fixed part of the image, in registration order.
    void RegisterParticipant(IPersistence* participant);

    // The first lock asks the frame; a release held back for a save is taken over.
    bool LockDataSet();
    // The last release gives the frame's lock back, or, while the data set is dirty, asks the
    // frame to save and keeps it until the save. Never raises.
    void UnlockDataSet();
    // A lock of the DTM's own code is held and the frame did not report the data set locked
    // elsewhere.
    bool HoldsLock();
    void SetLockedElsewhere(bool locked);
    // Callers waiting for the lock-count lock.
    LONG GetWaitingCount();

    bool IsDirty();
    void SetDirty();
    void ClearDirty();
    // Bytes of the image that the next Save writes.
    DWORD GetDataSize();
    IRepository& GetRepository() { return repository_; }

    // Writes the image when something changed (or when forced) and, with requireLock, asks the
    // frame to save; with requireLock and no lock held it only logs. A failure raises and leaves
    // the previous image.
    void Publish(bool requireLock, bool force);
    // Copies the image to the frame's stream; clearDirty clears the dirty flag (and reports the
    // change of the stored parameters). Gives back a frame lock that waited for this save.
    void Save(IStream* stream, bool clearDirty);
    // Reads an image from the frame's stream, setting the DTM up from its device type when it
    // has none. The whole image is read and checked before the data set changes; a failure
    // leaves the data set and the image as they were (a DTM that the load set up keeps the
    // stored device type).
    void Load(IStream* stream);

private:
    // With dataLock_ held.
    bool IsDataSetModified();
    void WriteToInternalStream();
    // With dataLock_ held: every change flag of what the image holds, as a written image leaves them.
    void ClearChanges();
    void WriteToStream(IStream* stream, bool clearDirty);
    void ReadFromStream(IStream* stream);
    void HandleReadStream(IStream* stream);
    void ReadImage(IStream* stream);
    // With dataLock_ held: hands each participant its text; on a failure the participants get
    // their previous texts.
    void ApplyParticipantTexts(const CDataSetImage& image);
    // With lockCountLock_ held.
    void ExecuteUnlock();
    void FireOnBeginImportDataSet();
    void FireOnEndImportingDataSet();
    void FireOnBeginExportingDataSet();
    void FireOnEndExportingDataSet();
    // A failure of the event is logged at the caller's location.
    void FireStatusEvent(LONG code, LocationLine where = {});
    _bstr_t LogContext();
    size_t ParticipantCount();

    // Set by Initialize, before the manager is used from more than one thread.
    IDTMStatus* status_ = nullptr;
    IDTMNotification* notification_ = nullptr;
    IContainerServices* container_ = nullptr;
    IDTMBaseCallback* callback_ = nullptr;
    IInternalPersistenceAdapter* adapter_ = nullptr;

    // Takes its own lock.
    CRepository repository_;

    // The data set: its participants, the image and what is known of it.
    Threading::CCriticalSection dataLock_;
    std::vector<IPersistence*> participants_;  // guarded by dataLock_
    CStorageHeader header_;                    // guarded by dataLock_
    bool dirty_ = true;                        // guarded by dataLock_
    DWORD dataSize_ = 0;                       // guarded by dataLock_
    ComPtr<IStream> internalStream_;           // guarded by dataLock_

    // The frame's data-set lock as this DTM holds it; held by one logical thread at a time.
    Threading::CLogicalThreadLock lockCountLock_;
    ULONG lockCount_ = 0;          // guarded by lockCountLock_
    bool unlockPending_ = false;   // guarded by lockCountLock_
    bool lockedElsewhere_ = false; // guarded by lockCountLock_
};
