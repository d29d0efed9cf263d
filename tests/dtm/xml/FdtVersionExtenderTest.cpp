/*
 * Checks which outgoing calls the version extenders let a DTM make in each of its states. A table
 * written out here holds the expected states and the name of each call, and the tests walk it
 * against the extenders, steering the state through a status double. The 1.2.1 extender has to
 * follow the table exactly and refuse what lies outside it, while the 1.2 extender allows
 * everything. Names, reported versions and tag filters are checked for both.
 */
#include "dtm/xml/FdtVersionExtender.h"

#include <gtest/gtest.h>

#include <set>

#include "dtm/core/DTMStateMachine.h"
#include "tests/dtm/xml/FdtDocumentTestSupport.h"

namespace {

using fdtdocs::StatusDouble;

using namespace DTMState;
// States are numbered from 0, so this is also the first number that is no state.
constexpr LONG kStates = DTMState::Count;

struct OutgoingRow {
    DWORD condition;
    const wchar_t* name;
    // States in which the call is permitted; a state that is absent must be refused.
    std::set<LONG> allowed;
};

// The states in which an FDT 1.2.1 frame may be called, call by call.
const std::set<LONG> kWorking = {Running, Configured, GoingOffline, Online, GoingOnline, CommunicationSet};
// The working states without Running.
const std::set<LONG> kConfigured = {Configured, GoingOffline, Online, GoingOnline, CommunicationSet};
// The working states plus NewEnabled and ExistingCreated, for calls needed before the DTM runs.
const std::set<LONG> kEarly = {NewEnabled, ExistingCreated, Running,    Configured,
                               GoingOffline, Online,        GoingOnline, CommunicationSet};

// Conditions run from 0 to 29 without a gap. Most names denote one method, but some cover a whole
// interface, such as IFdtDialog. Two rows stand out: OnPreparedToRelease is allowed in Zombie
// alone, and IFdtBulkData has the states of kEarly except ExistingCreated.
const OutgoingRow kTable[] = {
    {0, L"IFdtContainer::GetXMLSchemaPath", kEarly},
    {1, L"IFdtContainer::LockDataSet", kWorking},
    {2, L"IFdtContainer::SaveRequest", kWorking},
    {3, L"IFdtContainer::UnlockDataSet", kWorking},
    {4, L"IDtmEvents::OnApplicationClosed", kWorking},
    {5, L"IDtmEvents::OnDownloadFinished", {Online}},
    {6, L"IDtmEvents::OnErrorMessage", kEarly},
    {7, L"IDtmEvents::OnFunctionChanged", kWorking},
    {8, L"IDtmEvents::OnChannelFunctionChanged", kWorking},
    {9, L"IDtmEvents::OnInvokedFunctionFinished", kWorking},
    {10, L"IDtmEvents::OnNavigation", kConfigured},
    {11, L"IDtmEvents::OnOnlineStateChanged", {GoingOffline, Online, GoingOnline, CommunicationSet}},
    {12, L"IDtmEvents::OnParameterChanged", kWorking},
    {13, L"IDtmEvents::OnPreparedToRelease", {Zombie}},
    {14, L"IDtmEvents::OnPreparedToReleaseCommunication", {GoingOffline, Online, GoingOnline, CommunicationSet}},
    {15, L"IDtmEvents::OnPrint", kWorking},
    {16, L"IDtmEvents::OnProgress", kConfigured},
    {17, L"IDtmEvents::OnScanResponse", {Online}},
    {18, L"IDtmEvents::OnUploadFinished", {Online}},
    {19, L"IDtmAuditTrailEvents", kConfigured},
    {20, L"IFdtActiveX", kWorking},
    {21, L"IFdtActiveX2", kWorking},
    {22, L"IFdtBulkData", {NewEnabled, Running, Configured, GoingOffline, Online, GoingOnline, CommunicationSet}},
    {23, L"IFdtDialog", kWorking},
    {24, L"IFdtTopology", kConfigured},
    {25, L"IDtmSingleDeviceDataAccessEvents::OnItemListResponse", kConfigured},
    {26, L"IDtmSingleDeviceDataAccessEvents::OnDeviceItemListChanged", kConfigured},
    {27, L"IDtmSingleDeviceDataAccessEvents::OnReadResponse", {Online, GoingOnline, CommunicationSet}},
    {28, L"IDtmSingleDeviceDataAccessEvents::OnWriteResponse", {Online, GoingOnline, CommunicationSet}},
    {29, L"IDtmSingleInstanceDataAccessEvents", kConfigured},
};

TEST(FdtVersionExtenderTest, TheFdt121TableAllowsEachCallInItsStatesOnly)
{
    StatusDouble status;
    CFdtVersionExtender_1_2_1 extender(&status);
    // Stops the test at once when a call has been added without a row here, because the loop below
    // would pass over it silently.
    ASSERT_EQ(std::size(kTable), OutgoingCall::Count);
    for (const OutgoingRow& row : kTable) {
        for (LONG state = 0; state < kStates; ++state) {
            // The extender was given a pointer to the double, so it must see the new state at its
            // next query without being rebuilt.
            status.state = state;
            EXPECT_EQ(extender.IsOutgoingCallAllowed(row.condition), row.allowed.count(state) == 1)
                << "call " << row.condition << " in state " << state;
        }
    }
}

TEST(FdtVersionExtenderTest, EveryExtenderNamesTheCallsAlike)
{
    StatusDouble status;
    CFdtVersionExtender_1_2 fdt12(&status);
    CFdtVersionExtender_1_2_1 fdt121(&status);
    for (const OutgoingRow& row : kTable) {
        EXPECT_EQ(fdt12.GetConditionName(row.condition), _bstr_t(row.name));
        EXPECT_EQ(fdt121.GetConditionName(row.condition), _bstr_t(row.name));
    }
    // 30 is the first number after the table and 0xFFFFFFFF the largest a DWORD holds; both must
    // give the placeholder name.
    EXPECT_EQ(fdt121.GetConditionName(30), _bstr_t(L"? Unknown Condition ?"));
    EXPECT_EQ(fdt12.GetConditionName(0xFFFFFFFF), _bstr_t(L"? Unknown Condition ?"));
}

TEST(FdtVersionExtenderTest, TheFdt12ExtenderAllowsEveryCallInEveryState)
{
    StatusDouble status;
    CFdtVersionExtender_1_2 extender(&status);
    for (LONG state = 0; state < kStates; ++state) {
        status.state = state;
        // The bound includes Count on purpose: this extender allows even a number that denotes no
        // call, which the 1.2.1 extender refuses.
        for (DWORD condition = 0; condition <= OutgoingCall::Count; ++condition)
            EXPECT_TRUE(extender.IsOutgoingCallAllowed(condition)) << condition << " in " << state;
    }
}

TEST(FdtVersionExtenderTest, CallsAndStatesOutsideTheTableAreRefused)
{
    StatusDouble status;
    CFdtVersionExtender_1_2_1 extender(&status);
    // Online permits every call in the table except OnPreparedToRelease, so the refusal below is
    // due to the call number and not to the state.
    status.state = Online;
    EXPECT_FALSE(extender.IsOutgoingCallAllowed(OutgoingCall::Count));
    // One below the first state, one past the last, and one far outside. The casts give the list a
    // single element type, which its deduction needs.
    for (LONG state : {LONG(-1), kStates, LONG(1000)}) {
        status.state = state;
        EXPECT_FALSE(extender.IsOutgoingCallAllowed(OutgoingCall::LockDataSet)) << state;
    }
    // Without a status there is no state to look up, and the expected answer is a refusal.
    CFdtVersionExtender_1_2_1 withoutStatus(nullptr);
    EXPECT_FALSE(withoutStatus.IsOutgoingCallAllowed(OutgoingCall::OnProgress));
}

TEST(FdtVersionExtenderTest, EachVersionReportsItselfAndItsFilter)
{
    StatusDouble status;
    CFdtVersionExtender_1_2 fdt12(&status);
    CFdtVersionExtender_1_2_1 fdt121(&status);
    // The numbers agree with the texts of FdtVersionToString, where 0 is Fdt 1.2 and 1 is Fdt
    // 1.2.1.
    EXPECT_EQ(fdt12.GetFdtVersion(), 0);
    EXPECT_EQ(fdt121.GetFdtVersion(), 1);
    // The cast gives null when the filter is of another class, so this checks the object's real
    // type behind the common reference.
    EXPECT_NE(dynamic_cast<CXMLTagFilter_1_2*>(&fdt12.GetTagFilter()), nullptr);
    EXPECT_NE(dynamic_cast<CXMLTagFilter_1_2_1*>(&fdt121.GetTagFilter()), nullptr);
    // The filter belongs to the extender: the same object every time.
    EXPECT_EQ(&fdt12.GetTagFilter(), &fdt12.GetTagFilter());
}

}  // namespace
