// The interface ids of the FDT and private interfaces: the ids the frame and the controls rely
// on, their base interfaces, and that no two interfaces share an id (the global interface table
// and every QueryInterface tell interfaces apart only by it).
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dtm/interfaces/IDTMBaseServices.h"
#include "dtm/interfaces/IDTMCore.h"
#include "dtm/interfaces/IMethodInteraction.h"
#include "dtm/interfaces/IObserveUIAccess.h"
#include "dtm/interfaces/IParameterAccess.h"
#include "dtm/interfaces/IUpdateUI.h"
#include "dtm/interfaces/IUserInteraction.h"
#include "platform/com/Guid.h"
#include "platform/fdt/Fdt.h"

namespace {

// One row of the table that the three tests share. The ids are copied out of the interface types,
// so a test can loop over plain data without knowing the types.
struct InterfaceEntry {
    const char* name;
    IID iid;
    IID base;
    const wchar_t* expected;  // the fixed text form; null for our own ids, checked only for uniqueness
};

// Both ids come from the type itself, so a row can only go wrong in its name or its expected text.
// The interface must declare iid and base_interface.
template <class I>
InterfaceEntry Entry(const char* name, const wchar_t* expected = nullptr)
{
    return {name, I::iid, I::base_interface::iid, expected};
}

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. An interface is checked for its base and for uniqueness only if it has a row here; giving
// the text form as well pins its id.
const std::vector<InterfaceEntry>& Interfaces()
{
    static const std::vector<InterfaceEntry> table = {
        Entry<IDtm>("IDtm", L"{036D1481-387B-11D4-86E1-00E0987270B9}"),
        Entry<IDtmActiveXInformation>("IDtmActiveXInformation", L"{036D1480-387B-11D4-86E1-00E0987270B9}"),
        Entry<IDtmInformation>("IDtmInformation", L"{036D147F-387B-11D4-86E1-00E0987270B9}"),
        Entry<IDtmParameter>("IDtmParameter", L"{036D147D-387B-11D4-86E1-00E0987270B9}"),
        Entry<IFdtEvents>("IFdtEvents", L"{036D1478-387B-11D4-86E1-00E0987270B9}"),
        Entry<IDtmChannel>("IDtmChannel", L"{036D1489-387B-11D4-86E1-00E0987270B9}"),
        Entry<IDtmOnlineParameter>("IDtmOnlineParameter", L"{036D1483-387B-11D4-86E1-00E0987270B9}"),
        Entry<IDtmDocumentation>("IDtmDocumentation", L"{036D147C-387B-11D4-86E1-00E0987270B9}"),
        Entry<IFdtCommunicationEvents>("IFdtCommunicationEvents", L"{036D1485-387B-11D4-86E1-00E0987270B9}"),
        Entry<IDtmInformation2>("IDtmInformation2", L"{C2934CC6-B72D-4611-890F-1C6531D1F8EB}"),
        Entry<IDtmActiveXControl>("IDtmActiveXControl", L"{036D1486-387B-11D4-86E1-00E0987270B9}"),
        Entry<IFdtContainer>("IFdtContainer", L"{036D1487-387B-11D4-86E1-00E0987270B9}"),
        Entry<IFdtChannel>("IFdtChannel", L"{036D1488-387B-11D4-86E1-00E0987270B9}"),
        Entry<IFdtCommunicationEvents2>("IFdtCommunicationEvents2"),
        Entry<IFdtCommunication>("IFdtCommunication"),
        Entry<IFdtActiveX>("IFdtActiveX"),
        Entry<IFdtDialog>("IFdtDialog"),
        Entry<IFdtTopology>("IFdtTopology"),
        Entry<IExplorerView>("IExplorerView"),
        Entry<IDtmEvents>("IDtmEvents"),
        Entry<IDtmEvents2>("IDtmEvents2"),
        Entry<IDtmScanEvents>("IDtmScanEvents"),
        Entry<IDtmAuditTrailEvents>("IDtmAuditTrailEvents"),
        Entry<IFdtChannelSubTopology>("IFdtChannelSubTopology"),
        Entry<IFdtChannelSubTopology2>("IFdtChannelSubTopology2"),
        Entry<IFdtChannelScan>("IFdtChannelScan"),
        Entry<IFdtFunctionBlockData>("IFdtFunctionBlockData"),
        Entry<IFdtChannelCollection>("IFdtChannelCollection"),
        Entry<IChannelCollectionAdministration>("IChannelCollectionAdministration"),
        Entry<IChannelConfiguration>("IChannelConfiguration"),
        Entry<IDTMCore>("IDTMCore"),
        Entry<IDTMBaseServices>("IDTMBaseServices"),
        Entry<IParameterAccess>("IParameterAccess"),
        Entry<IMethodInteraction>("IMethodInteraction"),
        Entry<IUserInteraction>("IUserInteraction"),
        Entry<IObserveUIAccess>("IObserveUIAccess"),
        Entry<IUpdateUI>("IUpdateUI"),
    };
    return table;
}

// Comparing the text form also runs GuidToString, so the expected texts need its exact shape, with
// braces and capital hex digits.
TEST(FdtInterfaceIds, FixedIdsAreTheStandardOnes)
{
    for (const auto& entry : Interfaces()) {
        if (!entry.expected) continue;
        EXPECT_EQ(GuidToString(entry.iid), entry.expected) << entry.name;
    }
    // The persistence interfaces are checked apart from the table because they do not derive from
    // IDispatch; as rows they would fail EveryInterfaceIsDual.
    EXPECT_EQ(GuidToString(IPersistStreamInit::iid), L"{7FD52380-4E07-101B-AE2D-08002B2EC713}");
    EXPECT_EQ(GuidToString(IPersist::iid), L"{0000010C-0000-0000-C000-000000000046}");
}

// Looks at the direct base only, so an interface derived from another dual interface would fail
// here. The persistence chain is followed one step at a time: IPersistStreamInit to IPersist, and
// IPersist to IUnknown.
TEST(FdtInterfaceIds, EveryInterfaceIsDual)
{
    for (const auto& entry : Interfaces()) EXPECT_EQ(entry.base, IDispatch::iid) << entry.name;
    EXPECT_EQ(IPersistStreamInit::base_interface::iid, IPersist::iid);
    EXPECT_EQ(IPersist::base_interface::iid, IUnknown::iid);
}

TEST(FdtInterfaceIds, NoTwoInterfacesShareAnId)
{
    // Starts with the four ids that have no row in the table, so an interface that repeats one of
    // those is caught as well.
    std::set<std::wstring> seen = {GuidToString(IUnknown::iid), GuidToString(IDispatch::iid),
                                    GuidToString(IPersist::iid), GuidToString(IPersistStreamInit::iid)};
    // insert reports false when the id is already in the set, so of two rows with the same id the
    // later one is named. The loop goes on after a failure and reports further repeats in the same
    // run.
    for (const auto& entry : Interfaces())
        EXPECT_TRUE(seen.insert(GuidToString(entry.iid)).second) << entry.name << " repeats an id";
}

}  // namespace
