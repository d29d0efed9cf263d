/*
 * Creates the polling address, tag and device status in one store and sets their labels, handling
 * and value lists. The factory creates each parameter under its id, and Created fetches it back
 * from the store with its concrete type for the setters. The value lists are built on first use
 * and shared by every store filled in the process.
 */
#include "DeviceModel/initializers/StandardHartParameterInitializer.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "DeviceModel/parameters/BitEnumParameter.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/ValueTypes.h"

namespace {

constexpr std::int32_t kDeviceStatus = 0;
constexpr std::int32_t kPollingAddress = 1;
constexpr std::int32_t kTag = 2;

// The bits of the HART field device status byte with their status class.
struct StatusBit {
    std::uint32_t bit;
    const wchar_t* label;
    std::int32_t status;
};
// Each row is a single-bit mask and together they cover the byte. A status of 0x81, for example,
// matches the rows 0x01 and 0x80.
constexpr StatusBit kStatusBits[] = {
    {0x01, L"PV_out_of_limits", 1},
    {0x02, L"Non_PV_out_of_limits", 1},
    {0x04, L"PV_analog_output_saturated", 1},
    {0x08, L"PV_analog_output_fixed", 1},
    {0x10, L"more_status_available", 0},
    {0x20, L"cold_start", 0},
    {0x40, L"configuration_changed", 0},
    {0x80, L"device_malfunction", 2},
};

template <class T>
T& Created(IVirtualMemory& store, std::int32_t id)
{
    // An absent id and a parameter of another type both give null here, so either one stops the
    // initializer before a setter is called.
    auto* parameter = dynamic_cast<T*>(store.LookupParameter(id));
    if (!parameter) throw std::runtime_error("A standard HART parameter could not be created");
    return *parameter;
}

// The lists are the same for every DTM: built once per process (with each bit's status) and
// shared.
std::shared_ptr<const CPossibleEnumValueList::Entries> AddressEntries()
{
    // The language runs this initialization once even when threads arrive together; if it throws,
    // the next call tries again.
    static const auto entries = [] {
        auto built = std::make_shared<CPossibleEnumValueList::Entries>();
        // The upper bound is included, which gives sixteen entries, from value 0 with DIGIT_0 to
        // value 15 with DIGIT_15.
        for (std::uint32_t value = 0; value <= 15; ++value)
            built->push_back(std::make_unique<CPossibleEnumValue>(value, L"DIGIT_" + std::to_wstring(value), L""));
        // Converting to a pointer to const keeps the parameters that share the list from adding or
        // removing entries.
        return std::shared_ptr<const CPossibleEnumValueList::Entries>(std::move(built));
    }();
    return entries;
}

std::shared_ptr<const CPossibleEnumValueList::Entries> StatusEntries()
{
    static const auto entries = [] {
        auto built = std::make_shared<CPossibleEnumValueList::Entries>();
        for (const StatusBit& bit : kStatusBits)
            built->push_back(std::make_unique<CPossibleEnumValue>(bit.bit & 0xFFu, bit.label, L"", bit.status));
        return std::shared_ptr<const CPossibleEnumValueList::Entries>(std::move(built));
    }();
    return entries;
}

}  // namespace

void CStandardHartParameterInitializer::Initialize()
{
    // The store must not be null, whereas the common services may be: the offline run passes none.
    IVirtualMemory& store = *GetStore();
    CParameterFactory factory(&store, GetCommonServices());

    factory.CreateEnumParameter(kPollingAddress, L"polling_address", EEnum8);
    auto& address = Created<CEnumParameter>(store, kPollingAddress);
    address.SetLabel(L"STANDARD_HART_ADDRESS_LABEL");
    address.SetHelp(L"STANDARD_HART_ADDRESS_HELP");
    address.SetVisible(true);
    address.SetHandling(EParameterHandlingBoth);
    address.SharePossibleValues(AddressEntries());

    // A HART tag has eight characters; packed ASCII uses six bits for each, so 48 bits fill 6
    // bytes.
    factory.CreateStringParameter(kTag, L"tag", EPackedAscii, 8);
    auto& tag = Created<CPrimitiveParameter>(store, kTag);
    tag.SetLabel(L"STANDARD_HART_TAG_LABEL");
    tag.SetHelp(L"STANDARD_HART_TAG_HELP");
    tag.SetVisible(true);
    tag.SetHandling(EParameterHandlingBoth);

    factory.CreateBitEnumParameter(kDeviceStatus, L"device_status", EBitEnum8);
    auto& status = Created<CBitEnumParameter>(store, kDeviceStatus);
    status.SetPresentation(3);
    status.SharePossibleValues(StatusEntries());
    status.SetHelp(L"FIELD_DEVICE_STATUS_HELP");
    status.SetVisible(true);
    // The status is reported by the device, so it gets read handling only, unlike the address and
    // tag above.
    status.SetHandling(EParameterHandlingRead);
    status.SetLabel(L"STANDARD_HART_DEVICE_STATUS_LABEL");
    status.SetDynamic(true);
}
