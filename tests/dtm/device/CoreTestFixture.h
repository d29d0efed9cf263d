// A device DTM over the doubles, initialised as the DTM object initialises it, in a library
// folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/xml/DeviceType.h"
#include "tests/dtm/device/DeviceTestSupport.h"

namespace devicetest {

// A DtmDeviceType whose version information carries the name and the vendor.
inline _bstr_t DeviceTypeText(const std::wstring& name, const std::wstring& vendor = L"Dorwick")
{
    return (L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' dtmDevTypeID='T' "
            L"dtmDevTypeIDVersion='1'><fdt:VersionInformation name='" + name + L"' vendor='" + vendor +
            L"' version='3' date='2025-01-15'/></fdt:DtmDeviceType>")
        .c_str();
}

class CoreTest : public ::testing::Test {
protected:
    // The language table is the process's: every test starts without a language.
    CoreTest() { GetLanguageSupport()->Clear(); }

    void Create()
    {
        dtm = std::make_unique<TestCoreDTM>(folder, recording);
        dtm->stores = stores.get();
    }
    void CreateInitialized()
    {
        Create();
        ASSERT_TRUE(dtm->Initialize(nullptr, nullptr));
    }
    // The device type accepted as IDtm::InitNew accepts it.
    void Accept(const std::wstring& name = L"Quillon")
    {
        deviceType = std::make_unique<CDeviceType>(DeviceTypeText(name), nullptr);
        dtm->Callback_SetDeviceType(*deviceType);
    }
    std::vector<std::wstring> EventNames() const
    {
        std::vector<std::wstring> names;
        for (const RaisedEvent& e : recording.Events()) names.push_back(e.name);
        return names;
    }
    LONG State() const { return recording.service.machine.GetState(); }
    void MoveTo(LONG state) { recording.service.machine.SetState(state, true, L""); }

    ModuleFolder folder;
    Recording recording;
    std::unique_ptr<TagStores> stores;
    std::unique_ptr<CDeviceType> deviceType;
    std::unique_ptr<TestCoreDTM> dtm;  // last: goes first
};

}  // namespace devicetest
