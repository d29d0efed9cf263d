// Doubles around the persistence manager: the frame side (status, events, container lock),
// the device DTM core's hooks, the DTM's own persistence adapter and participants, and a test
// fixture that wires them to a manager.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PersistenceFixtures.h"
#include "dtm/core/DTMBase.h"
#include "dtm/interfaces/IInternalPersistenceAdapter.h"
#include "dtm/core/PersistenceManager.h"
#include "tests/dtm/core/DTMDoubles.h"

namespace persist_test {

// The service object's frame side: records the container's lock and unlock among its events.
class FrameDouble : public FakeServiceObject {
public:
    explicit FrameDouble(ServiceScript& script) : FakeServiceObject(script), script_(script) {}

    bool LockDataSet() override;
    bool UnlockDataSet() override;
    _bstr_t GetTag() override { return L"GD101"; }

    bool lockAnswer = true;
    bool unlockAnswer = true;
    std::function<void()> onLock;  // runs inside the frame's lock call

private:
    ServiceScript& script_;
};

// The device DTM core's hooks that the persistence manager calls.
class CoreDouble : public CDTMBase {
public:
    bool Callback_IsDeviceTypeSupported(CDeviceType& deviceType) override;
    void Callback_SetDeviceType(CDeviceType& deviceType) override;
    void Callback_StatusEvent(LONG eventCode) override;
    // Never initialised as a DTM object: the persistence manager only calls its hooks.
    IDTMServiceObject* CreateServiceObject() override { return nullptr; }

    bool supported = true;
    bool failStatusEvents = false;
    std::vector<std::wstring> offeredNames;  // the device-type names the core was asked about
    int setDeviceTypeCalls = 0;
    std::function<void()> onSetDeviceType;
    std::vector<LONG> statusEvents;
};

class AdapterDouble : public IInternalPersistenceAdapter {
public:
    bool IsModified() override { return modified; }
    void SetModified() override { modified = true; }
    void ClearModified() override { modified = false; }
    _bstr_t GetDeviceTypeXML() override { return deviceTypeXml.c_str(); }
    LONG GetDataSetState() override { return dataSetState; }
    bool GetModifiedInDevice() override { return modifiedInDevice; }
    void SetModifiedInDevice(bool value) override { modifiedInDevice = value; }
    void SetDataSetState(LONG state) override { dataSetState = state; }
    void AssignDeviceType(CDeviceType& deviceType) override;
    bool IsDeviceTypeEmpty() override { return deviceTypeXml.empty(); }

    std::wstring deviceTypeXml;
    LONG dataSetState = 0;
    bool modifiedInDevice = false;
    bool modified = true;
    int assignments = 0;
};

// A participant whose text is kept as given; it refuses texts without its prefix, as the bus
// information refuses a text it cannot read.
class ParticipantDouble : public IPersistence {
public:
    explicit ParticipantDouble(std::wstring prefix = L"") : prefix_(std::move(prefix)) {}

    void ReadFromXML(const _bstr_t& text) override;
    _bstr_t WriteToXML() override;
    bool IsDirty() override { return dirty; }
    void ClearDirty() override { dirty = false; }

    std::wstring text;
    bool dirty = true;
    bool failWrite = false;
    int reads = 0;
    int writes = 0;

private:
    std::wstring prefix_;
};

// What a test compares to see that a failed operation changed nothing.
struct DataSetSnapshot {
    std::wstring deviceType;
    LONG dataSetState;
    bool modifiedInDevice;
    bool adapterModified;
    std::vector<std::wstring> texts;
    std::vector<bool> dirtyFlags;
    Bytes repository;
    bool repositoryModified;
    Bytes image;
    DWORD dataSize;
    bool dirty;
    bool operator==(const DataSetSnapshot&) const = default;
};

// The persistence manager wired to the doubles, over the test's service script.
class DataSetWiring {
public:
    explicit DataSetWiring(ServiceScript& script);

    // The DTM as IDtm::InitNew leaves it: a device type and the three participants.
    void Initialise();
    // The DTM right after creation: no device type; the core registers the participants when
    // it receives one.
    void LeaveFresh();
    void RegisterParticipants();

    DataSetSnapshot Snapshot();
    // The published image as Save writes it (without clearing the dirty flag).
    Bytes SavedImage();
    // Loads the bytes; returns the raised exception (none: HasError() false).
    CBaseException LoadBytes(const Bytes& bytes);

    std::vector<std::wstring> FrameEvents() const { return script_.events; }
    std::vector<std::wstring> TextsHeld() const;

    FrameDouble frame;
    CoreDouble core;
    AdapterDouble adapter;
    ParticipantDouble tag;
    ParticipantDouble bus{L"<BusInformation"};
    ParticipantDouble model{L"<DeviceModel"};
    std::unique_ptr<CPersistenceManager> manager;

protected:
    // A new manager over the same doubles.
    void Renew();

private:
    ServiceScript& script_;
};

struct ServiceHolder {
    ServiceScript service;
};

class DataSetTest : public ::testing::Test, protected ServiceHolder, public DataSetWiring {
protected:
    DataSetTest() : DataSetWiring(service) {}
};

std::wstring W(std::u16string_view units);

}  // namespace persist_test
