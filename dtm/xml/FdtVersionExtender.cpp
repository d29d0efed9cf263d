/*
 * Decides whether a DTM may call the frame, from one constant table with a row for each outgoing
 * call and a character for each DTM state. The base class allows everything; the FDT 1.2.1 class
 * asks the DTM's status for its state and looks the pair up. Both take the call names from the
 * same table.
 */
#include "dtm/xml/FdtVersionExtender.h"

#include <string_view>

#include "dtm/interfaces/IDTMStatus.h"

namespace {

constexpr LONG kStateCount = 12;

// Rows are found by position, so their order has to follow the OutgoingCall numbers.
struct OutgoingCallRow {
    const wchar_t* name;
    // One character per DTM state, Up (0) to Zombie (11): 'x' allowed, '-' refused.
    std::string_view states;
};

// Columns: Up, NewCreated, NewEnabled, ExistingCreated, Running, Configured, GoingOffline,
// Online, GoingOnline, Destroyed, CommunicationSet, Zombie.
constexpr OutgoingCallRow kOutgoingCalls[OutgoingCall::Count] = {
    {L"IFdtContainer::GetXMLSchemaPath", "--xxxxxxx-x-"},
    {L"IFdtContainer::LockDataSet", "----xxxxx-x-"},
    {L"IFdtContainer::SaveRequest", "----xxxxx-x-"},
    {L"IFdtContainer::UnlockDataSet", "----xxxxx-x-"},
    {L"IDtmEvents::OnApplicationClosed", "----xxxxx-x-"},
    {L"IDtmEvents::OnDownloadFinished", "-------x----"},
    {L"IDtmEvents::OnErrorMessage", "--xxxxxxx-x-"},
    {L"IDtmEvents::OnFunctionChanged", "----xxxxx-x-"},
    {L"IDtmEvents::OnChannelFunctionChanged", "----xxxxx-x-"},
    {L"IDtmEvents::OnInvokedFunctionFinished", "----xxxxx-x-"},
    {L"IDtmEvents::OnNavigation", "-----xxxx-x-"},
    {L"IDtmEvents::OnOnlineStateChanged", "------xxx-x-"},
    {L"IDtmEvents::OnParameterChanged", "----xxxxx-x-"},
    {L"IDtmEvents::OnPreparedToRelease", "-----------x"},
    {L"IDtmEvents::OnPreparedToReleaseCommunication", "------xxx-x-"},
    {L"IDtmEvents::OnPrint", "----xxxxx-x-"},
    {L"IDtmEvents::OnProgress", "-----xxxx-x-"},
    {L"IDtmEvents::OnScanResponse", "-------x----"},
    {L"IDtmEvents::OnUploadFinished", "-------x----"},
    {L"IDtmAuditTrailEvents", "-----xxxx-x-"},
    {L"IFdtActiveX", "----xxxxx-x-"},
    {L"IFdtActiveX2", "----xxxxx-x-"},
    {L"IFdtBulkData", "--x-xxxxx-x-"},
    {L"IFdtDialog", "----xxxxx-x-"},
    {L"IFdtTopology", "-----xxxx-x-"},
    {L"IDtmSingleDeviceDataAccessEvents::OnItemListResponse", "-----xxxx-x-"},
    {L"IDtmSingleDeviceDataAccessEvents::OnDeviceItemListChanged", "-----xxxx-x-"},
    {L"IDtmSingleDeviceDataAccessEvents::OnReadResponse", "-------xx-x-"},
    {L"IDtmSingleDeviceDataAccessEvents::OnWriteResponse", "-------xx-x-"},
    {L"IDtmSingleInstanceDataAccessEvents", "-----xxxx-x-"},
};

// Stops the build when a row is not 12 characters long. A left-out row is caught too, since its
// empty states have size 0; two swapped rows are not.
static_assert([] {
    for (const OutgoingCallRow& row : kOutgoingCalls)
        if (row.states.size() != kStateCount) return false;
    return true;
}());

}  // namespace

bool IsOutgoingCallAllowedInState(DWORD condition, LONG state)
{
    // Rejects both indexes before the table is read; the condition is unsigned, so it needs no
    // lower bound.
    if (condition >= OutgoingCall::Count || state < 0 || state >= kStateCount) return false;
    // OnDownloadFinished (5) in state 7, Online, reads the 'x' at index 7 and is allowed; in state
    // 8 it reads '-' and is refused.
    return kOutgoingCalls[condition].states[state] == 'x';
}

// Looks at neither the condition nor the status, so even a number outside the table passes.
bool CFdtVersionExtenderBase::IsOutgoingCallAllowed(DWORD) { return true; }

_bstr_t CFdtVersionExtenderBase::GetConditionName(DWORD condition)
{
    return condition < OutgoingCall::Count ? kOutgoingCalls[condition].name : L"? Unknown Condition ?";
}

bool CFdtVersionExtender_1_2_1::IsOutgoingCallAllowed(DWORD condition)
{
    // The state is read afresh on each call; without a status every call is refused.
    return m_status && IsOutgoingCallAllowedInState(condition, m_status->GetState());
}
