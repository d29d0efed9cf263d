// The initializer framework: the standard HART parameters that open a store, the content that
// follows them, and the observe service's list with its notices.
#include <gtest/gtest.h>

#include "DeviceModel/initializers/HARTParameterInitializer.h"
#include "DeviceModel/model/IDeviceContent.h"
#include "DeviceModel/model/ObserveEnvironment.h"
#include "DeviceModel/device/ObserveService.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/ValueTypes.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "tests/DeviceModel/parameters/ParameterTestSupport.h"

namespace {

// Content with one parameter, which may fail after creating it.
class OneParameterContent : public IDeviceContent {
public:
    struct Initializer : IInitializer {
        IVirtualMemory* store;
        ICommonServices* services;
        bool fail;
        void Initialize() override
        {
            // The factory is a temporary that ends with this statement, while the parameter stays
            // in the store.
            CParameterFactory(store, services).CreateNumericParameter(10, L"value", EUInt16);
            // An int does not derive from std::exception, so a handler for that type would not
            // catch it. The parameter already exists at this point.
            if (fail) throw 42;
        }
    };
    std::unique_ptr<IInitializer> CreateParameterInitializer(IVirtualMemory* store, ICommonServices* services,
                                                             IOperations*) override
    {
        auto initializer = std::make_unique<Initializer>();
        initializer->store = store;
        initializer->services = services;
        // Copied when the initializer is created, so a test sets the flag before it runs the HART
        // initializer.
        initializer->fail = fail;
        return initializer;
    }
    std::unique_ptr<IInitializer> CreateMethodInitializer(CMethodEnvironment*) override { return nullptr; }
    std::unique_ptr<IInitializer> CreateServicesInitializer(IDeviceModel*) override { return nullptr; }
    bool fail = false;
};

TEST(HARTParameterInitializer, StandardParametersComeFirstAndOnlyTheOnlineRunEntersNames)
{
    FakeCommonServices services;
    OneParameterContent content;
    CBinaryBuffer onlineData;
    CBinaryBuffer offlineData;
    CVirtualMemory online(&onlineData, &services, L"OnlineParameters", true);
    CVirtualMemory offline(&offlineData, &services, L"OfflineParameters", false);
    CHARTParameterInitializer(&online, &services, nullptr, &content).Initialize();
    EXPECT_EQ(services.lookup.GetIDForName(L"value"), 10);
    // Removed so that the next run can be judged: if the offline run entered names, this one would
    // be back.
    services.lookup.RemoveName(L"value");
    CHARTParameterInitializer(&offline, nullptr, nullptr, &content).Initialize();
    EXPECT_FALSE(services.lookup.HasName(L"value"));
    for (CVirtualMemory* store : {&online, &offline}) {
        // Ids appear in order of creation, not sorted: the standard 1, 2 and 0, then the content's
        // 10.
        EXPECT_EQ(store->GetParameterIds(), (ParameterIds{1, 2, 0, 10}));
        // The standard parameters take up bytes 0 to 7, so the 16-bit value occupies bytes 8 and
        // 9.
        EXPECT_EQ(store->GetPrimitiveParameter(10)->GetValueWrapper()->GetOffset(), 8u);
    }
    // Only the content's name was removed, so the standard name from the online run must still be
    // there.
    EXPECT_EQ(services.lookup.GetIDForName(L"polling_address"), 1);
}

TEST(HARTParameterInitializer, AFailingContentFailsTheStart)
{
    FakeCommonServices services;
    OneParameterContent content;
    content.fail = true;
    CBinaryBuffer data;
    CVirtualMemory store(&data, &services, L"OnlineParameters", true);
    // Any type is accepted because the content throws an int; the initializer has to let it
    // through.
    EXPECT_ANY_THROW(CHARTParameterInitializer(&store, &services, nullptr, &content).Initialize());
}

TEST(HARTParameterInitializer, WithoutContentOnlyTheStandardParameters)
{
    FakeCommonServices services;
    CBinaryBuffer data;
    CVirtualMemory store(&data, &services, L"OnlineParameters", true);
    CHARTParameterInitializer(&store, &services, nullptr, nullptr).Initialize();
    EXPECT_EQ(store.GetParameterIds(), (ParameterIds{1, 2, 0}));
    // The same 8 bytes after which the content's first parameter is placed in the test above.
    EXPECT_EQ(store.GetBuffer(false)->GetLength(), 8u);
}

TEST(HARTParameterInitializer, AStandardParameterThatCannotBeCreatedStopsTheStart)
{
    FakeCommonServices services;
    CBinaryBuffer data;
    CVirtualMemory store(&data, &services, L"OnlineParameters", true);
    // Id 1 is the first standard parameter, so the clash comes at once. With no content passed
    // below, the error can only come from the standard parameters.
    CParameterFactory(&store, nullptr).CreateNumericParameter(1, L"taken", EUInt8);  // id 1 is taken
    EXPECT_ANY_THROW(CHARTParameterInitializer(&store, &services, nullptr, nullptr).Initialize());
}

TEST(ObserveService, ListChangesAreAnnouncedOnce)
{
    CParameters registry;
    RecordingUIManager controls;
    // The environment is a temporary, gone after this line, so the service may not hold a
    // reference to it.
    CObserveService observe(CObserveEnvironment(&registry, &controls));
    observe.AddObservedParameter(7);
    observe.AddObservedParameter(7);
    observe.RemoveObservedParameter(8);
    observe.RemoveObservedParameter(7);
    // Adding 7 gives the first notice and removing it the second. Adding it again and removing the
    // unknown 8 change nothing and stay silent.
    EXPECT_EQ(controls.notifications, (std::vector<Notification>{{L"", 1700, L""}, {L"", 1700, L""}}));
    EXPECT_EQ(observe.GetObserveUIParams(), L"") << "a registry without an online store";
}

// The service reaches the stores and the controls only through its environment, which it need
// not keep: the record is a plain bundle of borrowed pointers.
TEST(ObserveService, TakesTheRegistryAndTheControlsFromItsEnvironment)
{
    FakeCommonServices services;
    CBinaryBuffer data;
    CParameters registry;
    auto online = std::make_unique<CVirtualMemory>(&data, &services, L"OnlineParameters", true);
    CParameterFactory(online.get(), nullptr).CreateNumericParameter(7, L"seven", EUInt8);
    // The registry gets a plain pointer; the store is still owned by the unique_ptr above, which
    // must live as long as the registry is used.
    registry.AddVirtualMemory(online.get(), kOnlineStore);
    RecordingUIManager controls;
    auto environment = std::make_unique<CObserveEnvironment>(&registry, &controls);
    EXPECT_EQ(environment->GetParameters(), &registry);
    EXPECT_EQ(environment->GetUIManager(), &controls);
    CObserveService observe(*environment);
    // Destroyed before the service is first used, so a service that had kept a pointer to the
    // record would read freed memory below.
    environment.reset();
    observe.AddObservedParameter(7);
    EXPECT_EQ(controls.notifications.size(), 1u);
    // The name can only come from parameter 7 in the store, reached through the registry, since
    // the parameter was created without services.
    EXPECT_NE(observe.GetObserveUIParams().find(L"name=\"seven\""), std::wstring::npos) << observe.GetObserveUIParams();
}

}  // namespace
