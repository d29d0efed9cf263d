// What differs between frames of FDT 1.2 and FDT 1.2.1 for one DTM: the filter that reduces its
// outgoing documents, and whether the DTM may call the frame in its current state.
//
// The FDT 1.2 extender allows every outgoing call and reduces documents with the FDT 1.2
// filter; the FDT 1.2.1 extender leaves documents as they are and allows an outgoing call only
// where the outgoing-call table (30 calls by the 12 DTM states) says so.
#pragma once

#include "dtm/xml/XMLTagFilter.h"
#include "platform/com/Bstr.h"

class IDTMStatus;

// The calls from the DTM into the frame that the outgoing-call table guards.
namespace OutgoingCall {
enum : DWORD {
    GetXMLSchemaPath = 0,
    LockDataSet = 1,
    SaveRequest = 2,
    UnlockDataSet = 3,
    OnApplicationClosed = 4,
    OnDownloadFinished = 5,
    OnErrorMessage = 6,
    OnFunctionChanged = 7,
    OnChannelFunctionChanged = 8,
    OnInvokedFunctionFinished = 9,
    OnNavigation = 10,
    OnOnlineStateChanged = 11,
    OnParameterChanged = 12,
    OnPreparedToRelease = 13,
    OnPreparedToReleaseCommunication = 14,
    OnPrint = 15,
    OnProgress = 16,
    OnScanResponse = 17,
    OnUploadFinished = 18,
    AuditTrailEvents = 19,
    ActiveX = 20,
    ActiveX2 = 21,
    BulkData = 22,
    Dialog = 23,
    Topology = 24,
    OnItemListResponse = 25,
    OnDeviceItemListChanged = 26,
    OnReadResponse = 27,
    OnWriteResponse = 28,
    SingleInstanceDataAccessEvents = 29,
};
constexpr DWORD Count = 30;
}  // namespace OutgoingCall

// The outgoing-call table of FDT 1.2.1: whether the call may be made in the DTM state (0 to
// 11). A call or state outside the table is refused.
bool IsOutgoingCallAllowedInState(DWORD condition, LONG state);

class CFdtVersionExtenderBase {
public:
    // The status is the owner's (not owned); it is asked for the DTM state.
    explicit CFdtVersionExtenderBase(IDTMStatus* status) : m_status(status) {}
    CFdtVersionExtenderBase(const CFdtVersionExtenderBase&) = delete;
    CFdtVersionExtenderBase& operator=(const CFdtVersionExtenderBase&) = delete;
    virtual ~CFdtVersionExtenderBase() = default;

    // 0 for FDT 1.2, 1 for FDT 1.2.1.
    virtual LONG GetFdtVersion() { return 0; }
    // The filter for the DTM's outgoing documents; it lives as long as the extender.
    virtual CXMLTagFilterBase& GetTagFilter() = 0;
    virtual bool IsOutgoingCallAllowed(DWORD condition);
    // The call's text for the log and for the refusal; "? Unknown Condition ?" outside the table.
    virtual _bstr_t GetConditionName(DWORD condition);

protected:
    IDTMStatus* m_status;
};

class CFdtVersionExtender_1_2 : public CFdtVersionExtenderBase {
public:
    explicit CFdtVersionExtender_1_2(IDTMStatus* status) : CFdtVersionExtenderBase(status), m_filter_1_2(status) {}
    CXMLTagFilterBase& GetTagFilter() override { return m_filter_1_2; }

private:
    CXMLTagFilter_1_2 m_filter_1_2;
};

class CFdtVersionExtender_1_2_1 : public CFdtVersionExtender_1_2 {
public:
    explicit CFdtVersionExtender_1_2_1(IDTMStatus* status) : CFdtVersionExtender_1_2(status), m_filter_1_2_1(status)
    {
    }
    LONG GetFdtVersion() override { return 1; }
    CXMLTagFilterBase& GetTagFilter() override { return m_filter_1_2_1; }
    // The table entry for the condition in the state that the owner's status reports.
    bool IsOutgoingCallAllowed(DWORD condition) override;

private:
    CXMLTagFilter_1_2_1 m_filter_1_2_1;
};
