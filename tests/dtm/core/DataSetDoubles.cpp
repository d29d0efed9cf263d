#include "DataSetDoubles.h"

#include "dtm/core/StreamWrapper.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/xml/DeviceType.h"

namespace persist_test {

std::wstring W(std::u16string_view units) { return std::wstring(units.begin(), units.end()); }

bool FrameDouble::LockDataSet()
{
    script_.events.push_back(L"LockDataSet");
    // The event is already recorded when the hook runs, and lockAnswer is read only afterwards, so
    // a hook can still change the answer.
    if (onLock) onLock();
    return lockAnswer;
}

bool FrameDouble::UnlockDataSet()
{
    script_.events.push_back(L"UnlockDataSet");
    return unlockAnswer;
}

bool CoreDouble::Callback_IsDeviceTypeSupported(CDeviceType& deviceType)
{
    offeredNames.push_back(deviceType.GetVerInfo_Name().str());
    return supported;
}

void CoreDouble::Callback_SetDeviceType(CDeviceType&)
{
    ++setDeviceTypeCalls;
    if (onSetDeviceType) onSetDeviceType();
}

void CoreDouble::Callback_StatusEvent(LONG eventCode)
{
    statusEvents.push_back(eventCode);
    // The code is recorded before the throw, so a test sees the event even when its delivery
    // fails.
    if (failStatusEvents) throw CBaseException(FormatLocation(L"Core::StatusEvent"), 517, L"event failed");
}

void AdapterDouble::AssignDeviceType(CDeviceType& deviceType)
{
    deviceTypeXml = deviceType.WriteToXML().str();
    ++assignments;
}

void ParticipantDouble::ReadFromXML(const _bstr_t& value)
{
    ++reads;
    const std::wstring next = value.str();
    // The check comes before text and dirty are assigned, so a refused text leaves the held
    // content alone and only reads counts the attempt. A text shorter than the prefix is refused
    // too.
    if (next.compare(0, prefix_.size(), prefix_) != 0)
        throw CBaseException(FormatLocation(L"CBusInformation::ReadFromXML"), 526, value);
    text = next;
    dirty = false;
}

_bstr_t ParticipantDouble::WriteToXML()
{
    if (failWrite) throw CBaseException(FormatLocation(L"Participant::WriteToXML"), 517, L"");
    ++writes;
    return text.c_str();
}

DataSetWiring::DataSetWiring(ServiceScript& script) : frame(script), script_(script) { Renew(); }

void DataSetWiring::Renew()
{
    manager = std::make_unique<CPersistenceManager>();
    manager->Initialize(&frame, &frame, &frame, &core, &adapter);
}

void DataSetWiring::RegisterParticipants()
{
    // TextsHeld and the snapshot's dirtyFlags list the participants in this same order; keep the
    // three in step.
    for (IPersistence* participant : std::initializer_list<IPersistence*>{&tag, &bus, &model})
        manager->RegisterParticipant(participant);
}

void DataSetWiring::Initialise()
{
    adapter.deviceTypeXml = L"<fdt:DtmDeviceType xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"/>";
    tag.text = L"OLD";
    bus.text = L"<BusInformation old=\"1\"/>";
    model.text = L"<DeviceModel old=\"1\"/>";
    RegisterParticipants();
}

void DataSetWiring::LeaveFresh()
{
    // Nothing is registered until the core receives a device type, and each such call registers
    // all three again.
    core.onSetDeviceType = [this] {
        adapter.deviceTypeXml = L"<fdt:DtmDeviceType xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"/>";
        RegisterParticipants();
    };
}

std::vector<std::wstring> DataSetWiring::TextsHeld() const { return {tag.text, bus.text, model.text}; }

Bytes DataSetWiring::SavedImage()
{
    ComPtr<IStream> stream = EmptyStream();
    manager->Save(stream.get(), false);
    return BytesOf(stream.get());
}

DataSetSnapshot DataSetWiring::Snapshot()
{
    ComPtr<IStream> repository = EmptyStream();
    CStreamWrapper wrapper(repository.get());
    manager->GetRepository().Save(wrapper);
    // SavedImage below runs a real Save, so both lists are copied first and put back at the end.
    // Other records, such as the participants' writes counts, are not restored.
    const std::vector<std::wstring> events = script_.events;
    const std::vector<LONG> statusEvents = core.statusEvents;
    // Braced initialisers are evaluated in order: the adapter's fields and the repository's flag
    // are read before SavedImage runs, the data size and the dirty flag after it.
    DataSetSnapshot snapshot{adapter.deviceTypeXml,
                             adapter.dataSetState,
                             adapter.modifiedInDevice,
                             adapter.modified,
                             TextsHeld(),
                             {tag.dirty, bus.dirty, model.dirty},
                             BytesOf(repository.get()),
                             manager->GetRepository().IsModified(),
                             SavedImage(),
                             manager->GetDataSize(),
                             manager->IsDirty()};
    // Taking the snapshot is no event of the test.
    script_.events = events;
    core.statusEvents = statusEvents;
    return snapshot;
}

CBaseException DataSetWiring::LoadBytes(const Bytes& bytes)
{
    ComPtr<IStream> stream = StreamOf(bytes);
    // Only CBaseException becomes a return value; another exception type still reaches the test.
    try {
        manager->Load(stream.get());
    } catch (const CBaseException& error) {
        return error;
    }
    return CBaseException();
}

}  // namespace persist_test
