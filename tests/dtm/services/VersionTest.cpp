// The FDT version the DTM behaves for, the check of its calls into the frame, the frame's user
// information and the persisted status.
#include "dtm/core/DTMStateMachine.h"
#include "dtm/services/InternalPersistenceAdapter.h"
#include "dtm/xml/DeviceType.h"
#include "tests/dtm/ExceptionTestSupport.h"
#include "tests/dtm/services/ServiceTestSupport.h"

namespace servicetest {
namespace {

// Drives the service object of the shared fixture and judges it by what its getters answer, what
// it raises and which entries it leaves in the log. The version set with SetFdtVersion decides
// whether VerifyOutgoingCondition refuses a call at all, and the state set with SetState decides
// which calls version 1 refuses. LockDataSet turns such a refusal into a false result and two log
// entries. Because the log keeps growing, tests that count entries after a longer setup clear it
// first. The last test reaches the same service object through a persistence adapter.
std::vector<std::wstring> Traces(const LogRecorder& log)
{
    std::vector<std::wstring> traces;
    for (const LogEntry& entry : log.EntriesAt(5))
        if (!entry.description.empty()) traces.push_back(entry.description);
    return traces;
}

TEST_F(ServiceObjectTest, TheFdtVersionIsReplacedOnlyWhenItChanges)
{
    CDTMBaseImpl& plain = *service;  // the recording double answers its own version
    // The qualified name switches virtual dispatch off, so the check reads the version kept by the
    // base class and not the answer of the double.
    EXPECT_EQ(plain.CDTMBaseImpl::GetFdtVersion(), 0) << "an FDT 1.2 frame until told otherwise";
    plain.SetFdtVersion(0);
    EXPECT_TRUE(Traces(log).empty()) << "the version in force changes nothing";
    plain.SetFdtVersion(1);
    EXPECT_EQ(plain.CDTMBaseImpl::GetFdtVersion(), 1);
    plain.SetFdtVersion(0);
    // Three calls leave two traces: 0 while 0 is in force is silent, 0 to 1 writes the first, and
    // 1 back to 0 the second.
    EXPECT_EQ(Traces(log), (std::vector<std::wstring>{L"Running in Fdt 1.2.1", L"Running in Fdt 1.2"}));
    log.Clear();
    plain.SetFdtVersion(7);
    // The unknown 7 is not stored; the getter answers 0 and the fallback is logged once at level
    // 2.
    EXPECT_EQ(plain.CDTMBaseImpl::GetFdtVersion(), 0);
    ASSERT_EQ(log.EntriesAt(2).size(), 1u);
    EXPECT_EQ(log.EntriesAt(2)[0].description, L"Unknown Fdt Version, fall back to 1.2");
}

TEST_F(ServiceObjectTest, AnFdt12FrameMayBeCalledInEveryState)
{
    for (LONG state = 0; state < DTMState::Count; ++state) {
        service->SetState(state, true, L"");
        // Covers call numbers 0 to 29 in each state from 0 up to DTMState::Count, without setting
        // a version first.
        for (DWORD call = 0; call < 30; ++call)
            EXPECT_FALSE(dtmtest::Raised([&] { service->VerifyOutgoingCondition(call); }))
                << "call " << call << " in state " << state;
    }
}

TEST_F(ServiceObjectTest, AnFdt121FrameIsCalledOnlyWhereItsTableAllows)
{
    // This has to come before the check, since under version 0 no call is refused in any state.
    service->SetFdtVersion(1);
    const auto raised = dtmtest::Raised([&] { service->VerifyOutgoingCondition(1); });
    ASSERT_TRUE(raised) << "no data-set lock before the DTM runs";
    EXPECT_EQ(raised->GetErrorCode(), 525);
    EXPECT_EQ(raised->GetText(), _bstr_t(L"IFdtContainer::LockDataSet [State:Up]"));
    EXPECT_TRUE(LocationNames(raised->GetLocation().str(), L"CDTMBaseImpl::VerifyCondition (outgoing)"));
    // Only the state changes between the two checks, so the same call 1 passing now shows that the
    // state caused the refusal.
    service->SetState(DTMState::Configured, true, L"");
    EXPECT_FALSE(dtmtest::Raised([&] { service->VerifyOutgoingCondition(1); }));
}

TEST_F(ServiceObjectTest, ARefusedLockDoesNotReachTheFrame)
{
    Connect();
    service->SetFdtVersion(1);
    // Drops what the setup logged, so that the entry counts below belong to LockDataSet alone.
    log.Clear();
    EXPECT_FALSE(service->LockDataSet());
    // The false result alone would not tell whether the frame was asked; the empty call list does.
    EXPECT_TRUE(Calls().empty());
    ASSERT_EQ(log.EntriesAt(1).size(), 1u);
    EXPECT_EQ(log.EntriesAt(1)[0].text, L"IFdtContainer::LockDataSet [State:Up]");
    ASSERT_EQ(log.EntriesAt(2).size(), 1u);
    EXPECT_EQ(log.EntriesAt(2)[0].description, L"Cannot lock DTM dataset");
}

TEST_F(ServiceObjectTest, UserInformationThatDoesNotLoadLeavesWithTheLocation)
{
    const auto raised = dtmtest::Raised([&] { service->SetUserInfo(L"<not a user information"); });
    ASSERT_TRUE(raised);
    EXPECT_TRUE(LocationNames(raised->GetLocation().str(), L"CDTMBaseImpl::SetUserInfo"));
    service->SetUserInfo(L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
                         L"<UserInformation userLevel='maintenance'/></FDT>");
    // The earlier failed load does not block a later one, and 'maintenance' reads back as level 2.
    EXPECT_EQ(service->GetUserInfo()->GetUserLevel(), 2);
}

TEST_F(ServiceObjectTest, ThePersistenceAdapterSeesTheStatusAndTheDeviceType)
{
    CInternalPersistenceAdapter adapter;
    CDeviceType deviceType;
    adapter.Initialize(service.get(), &deviceType);
    EXPECT_TRUE(adapter.IsModified()) << "a new DTM counts as changed";
    EXPECT_TRUE(adapter.IsDeviceTypeEmpty());
    adapter.ClearModified();
    EXPECT_FALSE(adapter.IsModified());
    adapter.SetDataSetState(2);
    adapter.SetModifiedInDevice(true);
    // The adapter was given the service's address, so what is set through it is read back from the
    // service itself.
    EXPECT_EQ(service->GetDataSetState(), 2);
    EXPECT_TRUE(service->GetIsModifiedInDevice());
    EXPECT_TRUE(adapter.GetModifiedInDevice());
    CDeviceType loaded(L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'/>", service.get());
    adapter.AssignDeviceType(loaded);
    EXPECT_FALSE(adapter.IsDeviceTypeEmpty());
    // The flag was cleared above, so being modified again comes from the assigned device type.
    // ClearModified then has to reset the device type's dirty mark too.
    EXPECT_TRUE(adapter.IsModified()) << "the device type it took is not saved yet";
    adapter.ClearModified();
    EXPECT_FALSE(deviceType.IsDirty());
}

}  // namespace
}  // namespace servicetest
