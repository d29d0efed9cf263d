// The records through which the device model reaches the DTM framework.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "DeviceModel/model/HartBaseLibraryInterfaces.h"
#include "DeviceModel/model/UpDownLoadEnvironment.h"

namespace {

// Distinct addresses that stand for the framework objects; the records never use them.
template <class T>
T* Fake(int n)
{
    // Fake(3) gives 0x3000, for example. Numbers start at 1 because 0 would give a null pointer,
    // and two types with the same number share an address, so each argument needs its own number
    // for a swap to show.
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(0x1000 * n));
}

TEST(LibraryInterfaces, TheHartKindIsRecognisedThroughTheBaseAndThePlainKindIsNot)
{
    // The HART access comes first but is numbered 8, so the seven shared objects have the same
    // numbers in both records and one loop can check both.
    std::unique_ptr<CBaseLibraryInterfaces> hart = std::make_unique<CHartBaseLibraryInterfaces>(
        Fake<CHartAccessSynchron>(8), Fake<CDTMBase>(1), Fake<CUIManager>(2), Fake<CDeviceType>(3),
        Fake<IContainerServices>(4), Fake<CFunctionManagerImpl>(5), Fake<IDTMStatus>(6),
        Fake<CPersistenceManager>(7));
    const CBaseLibraryInterfaces plain(Fake<CDTMBase>(1), Fake<CUIManager>(2), Fake<CDeviceType>(3),
                                       Fake<IContainerServices>(4), Fake<CFunctionManagerImpl>(5),
                                       Fake<IDTMStatus>(6), Fake<CPersistenceManager>(7));

    EXPECT_EQ(CHartBaseLibraryInterfaces::HartAccessOf(hart.get()), Fake<CHartAccessSynchron>(8));
    // A record of the plain kind gives null instead of a wrongly cast pointer, and so does a null
    // record on the next line.
    EXPECT_EQ(CHartBaseLibraryInterfaces::HartAccessOf(&plain), nullptr);
    EXPECT_EQ(CHartBaseLibraryInterfaces::HartAccessOf(nullptr), nullptr);
    // The cast gives both list elements the same const pointer type, without which the list's type
    // could not be deduced.
    for (const CBaseLibraryInterfaces* record : {static_cast<const CBaseLibraryInterfaces*>(hart.get()), &plain}) {
        EXPECT_EQ(record->GetDTMBase(), Fake<CDTMBase>(1));
        EXPECT_EQ(record->GetUIManager(), Fake<CUIManager>(2));
        EXPECT_EQ(record->GetDeviceType(), Fake<CDeviceType>(3));
        EXPECT_EQ(record->GetContainerServices(), Fake<IContainerServices>(4));
        EXPECT_EQ(record->GetFunctionManager(), Fake<CFunctionManagerImpl>(5));
        EXPECT_EQ(record->GetDTMStatus(), Fake<IDTMStatus>(6));
        EXPECT_EQ(record->GetPersistenceManager(), Fake<CPersistenceManager>(7));
    }
}

TEST(LibraryInterfaces, ACopiedUpDownLoadEnvironmentNamesTheSameObjects)
{
    // Each number matches the argument's position. The eighth, the audit trail service, is null to
    // show that an absent service is allowed.
    const CUpDownLoadEnvironment source(Fake<ICommunication>(1), Fake<IParameters>(2), Fake<ICommonServices>(3),
                                        Fake<IDTMNotification>(4), Fake<IIdentificationService>(5), Fake<IDTMStatus>(6),
                                        Fake<CPersistenceManager>(7), nullptr, Fake<IContainerServices>(9));
    // Only the pointers may be copied; cloning the objects behind them would read the made-up
    // addresses.
    const CUpDownLoadEnvironment copy(source);
    EXPECT_EQ(copy.GetCommunication(), Fake<ICommunication>(1));
    EXPECT_EQ(copy.GetParameters(), Fake<IParameters>(2));
    EXPECT_EQ(copy.GetCommonServices(), Fake<ICommonServices>(3));
    EXPECT_EQ(copy.GetNotification(), Fake<IDTMNotification>(4));
    EXPECT_EQ(copy.GetIdentificationService(), Fake<IIdentificationService>(5));
    EXPECT_EQ(copy.GetDTMStatus(), Fake<IDTMStatus>(6));
    EXPECT_EQ(copy.GetPersistenceManager(), Fake<CPersistenceManager>(7));
    // The null must survive the copy, and the ninth argument must not move into its place.
    EXPECT_EQ(copy.GetAuditTrailService(), nullptr);
    EXPECT_EQ(copy.GetContainerServices(), Fake<IContainerServices>(9));
}

}  // namespace
