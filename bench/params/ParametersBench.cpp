// Creating a store of 150 parameters of mixed types (the size of the device's dataset), and
// the whole-buffer operations of the stores: making the working copy, applying it and copying
// a buffer in and out.
#include <benchmark/benchmark.h>

#include <memory>

#include "DeviceModel/model/CommonServices.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/NumericParameters.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/VirtualMemory.h"

namespace {

// Fill gives every store here the same parameters, chosen by id alone, so runs are repeatable and
// stores are interchangeable. The creation benchmark builds a store inside the timed loop; the
// others build theirs beforehand, mostly through FilledStore, and time a single buffer operation
// or a pair of them.
constexpr int kParameters = 150;

// Mostly floats, bytes and enumerations, with texts, dates and bit enumerations, in the
// proportions of the device's content.
void Fill(IVirtualMemory& store, ICommonServices* services)
{
    CParameterFactory factory(&store, services);
    // Ids run from 4 to 153, and the remainder by 8 picks the type: 38 floats, 18 bytes, 37
    // enumerations, 19 bit enumerations, 19 texts and 19 dates.
    for (int id = 4; id < 4 + kParameters; ++id) {
        const std::wstring name = L"p" + std::to_wstring(id);
        switch (id % 8) {
        case 0:
        case 1: {
            auto* p = static_cast<CNumericParameter*>(factory.CreateNumericParameter(id, name, EFloat));
            p->GetOptions()->SetDisplayFormat(L"%.2f");
            p->ApplyDefaultValue();
            p->SetMinimum(0, 0);
            p->SetMaximum(100, 0);
            break;
        }
        case 2:
            static_cast<CNumericParameter*>(factory.CreateNumericParameter(id, name, EUInt8))->ApplyDefaultValue();
            break;
        case 3:
        case 4: {
            auto* p = static_cast<CEnum8Parameter*>(factory.CreateEnumParameter(id, name, EEnum8));
            for (std::uint32_t value = 0; value < 8; ++value) {
                p->AddPossibleValue(value, name + L"_Descr", name + L"_Help");
            }
            p->ApplyDefaultValue();
            break;
        }
        case 5:
            factory.CreateBitEnumParameter(id, name, EBitEnum8);
            break;
        case 6:
            // Of the ids with remainder 6, every second one is packed: 6, 22 and 38 are, 14 and 30
            // are not.
            factory.CreateStringParameter(id, name, id % 16 == 6 ? EPackedAscii : EAscii, 32);
            break;
        default:
            factory.CreateDateParameter(id, name);
            break;
        }
    }
}

void BM_CreateStoreOf150Parameters(benchmark::State& state)
{
    for (auto _ : state) {
        // The services and the store are also destroyed inside the iteration, so the time covers
        // teardown as well as creation.
        CCommonServices services;
        CVirtualMemory store(nullptr, &services, L"OnlineParameters", true);
        Fill(store, &services);
        benchmark::DoNotOptimize(store.GetBuffer(false)->GetData());
    }
    state.SetItemsProcessed(state.iterations() * kParameters);
}
BENCHMARK(BM_CreateStoreOf150Parameters)->Unit(benchmark::kMicrosecond);

class FilledStore {
public:
    FilledStore()
    {
        Fill(store, &services);
        // The copy is made after Fill so that it starts from the complete set of parameters.
        store.MakeCopy();
    }
    // Declared before the store, which takes its address: members are built in this order and
    // destroyed in reverse, so the services outlive the store.
    CCommonServices services;
    CVirtualMemory store{nullptr, &services, L"OfflineParameters", false};
};

void BM_EditAndApplyWholeBuffer(benchmark::State& state)
{
    FilledStore filled;
    // 10 % 8 = 2 is the EUInt8 case of Fill, which this unchecked cast relies on. A change to the
    // type mapping needs another id here.
    auto* edited = static_cast<CUInt8Parameter*>(filled.store.GetParameter(10));
    std::uint8_t value = 0;
    for (auto _ : state) {
        // The byte wraps from 255 to 0, so each iteration sets a value different from the one
        // before.
        edited->SetValue(++value);
        benchmark::DoNotOptimize(filled.store.Apply());
    }
}
BENCHMARK(BM_EditAndApplyWholeBuffer);

void BM_MakeWorkingCopy(benchmark::State& state)
{
    FilledStore filled;
    for (auto _ : state) {
        filled.store.MakeCopy();
    }
    state.SetBytesProcessed(state.iterations() * filled.store.GetBuffer(false)->GetLength());
}
BENCHMARK(BM_MakeWorkingCopy);

void BM_CopyOutAndIn(benchmark::State& state)
{
    FilledStore filled;
    CVirtualMemory online(nullptr, nullptr, L"OnlineParameters", true);
    Fill(online, nullptr);
    CBinaryBuffer buffer;
    for (auto _ : state) {
        filled.store.CopyOut(buffer);
        online.CopyIn(buffer);
    }
    // The factor 2 counts both directions, out of one store and into the other. The length is read
    // after the loop, once CopyOut has filled the buffer.
    state.SetBytesProcessed(state.iterations() * 2 * buffer.GetLength());
}
BENCHMARK(BM_CopyOutAndIn);

void BM_ModifiedParameterIds(benchmark::State& state)
{
    FilledStore filled;
    for (auto _ : state) {
        // Nothing is edited after the constructor's MakeCopy, so this times the query on a store
        // without edits.
        benchmark::DoNotOptimize(filled.store.GetModifiedParameterIds());
    }
}
BENCHMARK(BM_ModifiedParameterIds)->Unit(benchmark::kMicrosecond);

}  // namespace
