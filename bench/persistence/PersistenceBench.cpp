// The frame's Save and Load of a DTM whose DeviceModel text is 100 KB: the save copies the
// published image, the load reads, checks and applies a whole image; the publish that writes
// the image from the live objects is measured beside them.
#include <benchmark/benchmark.h>

#include <string>

#include "dtm/core/DTMBase.h"
#include "dtm/interfaces/IInternalPersistenceAdapter.h"
#include "dtm/core/PersistenceManager.h"
#include "dtm/runtime/text/StringObject.h"
#include "dtm/xml/DeviceType.h"

namespace {

constexpr const wchar_t* kDeviceType =
    L"<fdt:DtmDeviceType xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><fdt:VersionInformation "
    L"name=\"Quillon GD\" vendor=\"Dorwick\" version=\"1.0\" date=\"2024-05-01\"/></fdt:DtmDeviceType>";

// A DeviceModel text of about the given number of characters.
std::wstring DeviceModelText(std::size_t characters)
{
    std::wstring text = L"<DeviceModel version=\"3\"><OnlineData/><OfflineData>";
    const std::wstring tail = L"</OfflineData><TestData/><AdditionalData/></DeviceModel>";
    for (int id = 0; text.size() + tail.size() < characters; ++id)
        text += L"<P id=\"" + std::to_wstring(id) + L"\" v=\"" + std::to_wstring(id * 0.125) + L"\"/>";
    return text + tail;
}

// The device DTM core accepts every device type; the rest of the DTM class answers by default.
class Core : public CDTMBase {
public:
    bool Callback_IsDeviceTypeSupported(CDeviceType&) override { return true; }
    IDTMServiceObject* CreateServiceObject() override { return nullptr; }  // never initialised
};

class Adapter : public IInternalPersistenceAdapter {
public:
    bool IsModified() override { return modified_; }
    void SetModified() override { modified_ = true; }
    void ClearModified() override { modified_ = false; }
    _bstr_t GetDeviceTypeXML() override { return deviceType_; }
    LONG GetDataSetState() override { return state_; }
    bool GetModifiedInDevice() override { return inDevice_; }
    void SetModifiedInDevice(bool modified) override { inDevice_ = modified; }
    void SetDataSetState(LONG state) override { state_ = state; }
    void AssignDeviceType(CDeviceType& deviceType) override { deviceType_ = deviceType.WriteToXML(); }
    bool IsDeviceTypeEmpty() override { return deviceType_.length() == 0; }

private:
    _bstr_t deviceType_ = kDeviceType;
    LONG state_ = 3;
    bool inDevice_ = false;
    bool modified_ = true;
};

// A DTM with its three participants and a published image.
struct StoredDTM {
    StoredDTM()
    {
        manager.Initialize(&core, &core, &core, &core, &adapter);
        tag.ReadFromXML(L"GD101");
        bus.ReadFromXML(L"<BusInformation><SlaveAddress slaveAddress=\"3\"/></BusInformation>");
        model.ReadFromXML(DeviceModelText(100 * 1024).c_str());
        for (CStringObject* participant : {&tag, &bus, &model}) manager.RegisterParticipant(participant);
        manager.GetRepository().SetItem(L"ChannelProperty::CH1::tag", _variant_t(L"TT-101"));
        manager.Publish(false, true);
    }
    ComPtr<IStream> Saved()
    {
        ComPtr<IStream> stream;
        CreateMemoryStream(&stream);
        manager.Save(stream, false);
        return stream;
    }

    Core core;
    Adapter adapter;
    CStringObject tag, bus, model;
    CPersistenceManager manager;
};

void BM_Save(benchmark::State& state)
{
    StoredDTM dtm;
    for (auto _ : state) {
        ComPtr<IStream> stream = dtm.Saved();
        benchmark::DoNotOptimize(stream.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * dtm.manager.GetDataSize());
}
BENCHMARK(BM_Save)->Unit(benchmark::kMicrosecond);

void BM_Load(benchmark::State& state)
{
    StoredDTM dtm;
    ComPtr<IStream> image = dtm.Saved();
    for (auto _ : state) {
        image->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
        dtm.manager.Load(image);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * dtm.manager.GetDataSize());
}
BENCHMARK(BM_Load)->Unit(benchmark::kMicrosecond);

void BM_Publish(benchmark::State& state)
{
    StoredDTM dtm;
    for (auto _ : state) dtm.manager.Publish(false, true);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * dtm.manager.GetDataSize());
}
BENCHMARK(BM_Publish)->Unit(benchmark::kMicrosecond);

}  // namespace
