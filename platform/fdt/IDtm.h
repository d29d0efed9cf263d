// The FDT interfaces a DTM object offers its frame application.
//
// Every text crosses as a BSTR the caller owns (an out BSTR belongs to the caller afterwards);
// a yes/no answer is an out VARIANT_BOOL that means yes only as VARIANT_TRUE.
#pragma once

#include "platform/com/Variant.h"

struct IFdtContainer;
struct IFdtCommunication;
struct IFdtChannelCollection;

struct IDtm : IDispatch {
    QUILLON_INTERFACE(IDtm, IDispatch, "036D1481-387B-11D4-86E1-00E0987270B9");
    virtual HRESULT Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result) = 0;
    virtual HRESULT InitNew(BSTR deviceType, VARIANT_BOOL* result) = 0;
    virtual HRESULT Config(BSTR userInformation, VARIANT_BOOL* result) = 0;
    virtual HRESULT SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result) = 0;
    virtual HRESULT PrepareToRelease(VARIANT_BOOL* result) = 0;
    virtual HRESULT PrepareToReleaseCommunication(VARIANT_BOOL* result) = 0;
    virtual HRESULT ReleaseCommunication(VARIANT_BOOL* result) = 0;
    virtual HRESULT PrepareToDelete(VARIANT_BOOL* result) = 0;
    virtual HRESULT SetLanguage(LONG languageId, VARIANT_BOOL* result) = 0;
    virtual HRESULT GetFunctions(BSTR operationPhase, BSTR* functions) = 0;
    virtual HRESULT InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result) = 0;
    virtual HRESULT PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result) = 0;
};

// Which user-interface control presents a function: its class id (registry form without
// braces) or its ProgID.
struct IDtmActiveXInformation : IDispatch {
    QUILLON_INTERFACE(IDtmActiveXInformation, IDispatch, "036D1480-387B-11D4-86E1-00E0987270B9");
    virtual HRESULT GetActiveXGuid(BSTR functionCall, BSTR* classId) = 0;
    virtual HRESULT GetActiveXProgId(BSTR functionCall, BSTR* progId) = 0;
};

struct IDtmInformation : IDispatch {
    QUILLON_INTERFACE(IDtmInformation, IDispatch, "036D147F-387B-11D4-86E1-00E0987270B9");
    virtual HRESULT GetInformation(BSTR* information) = 0;
};

struct IDtmInformation2 : IDispatch {
    QUILLON_INTERFACE(IDtmInformation2, IDispatch, "C2934CC6-B72D-4611-890F-1C6531D1F8EB");
    virtual HRESULT GetDeviceIdentificationInformation(BSTR deviceType, BSTR protocolId,
                                                       BSTR* identification) = 0;
};

struct IDtmParameter : IDispatch {
    QUILLON_INTERFACE(IDtmParameter, IDispatch, "036D147D-387B-11D4-86E1-00E0987270B9");
    virtual HRESULT GetParameters(BSTR parameterPath, BSTR* parameters) = 0;
    virtual HRESULT SetParameters(BSTR parameterPath, BSTR parameters, VARIANT_BOOL* result) = 0;
};

struct IDtmChannel : IDispatch {
    QUILLON_INTERFACE(IDtmChannel, IDispatch, "036D1489-387B-11D4-86E1-00E0987270B9");
    virtual HRESULT GetChannels(IFdtChannelCollection** channels) = 0;
};

// Whole-dataset transfers between the DTM and its device; the second text of the two requests
// is the frame's and carries nothing the DTM needs.
struct IDtmOnlineParameter : IDispatch {
    QUILLON_INTERFACE(IDtmOnlineParameter, IDispatch, "036D1483-387B-11D4-86E1-00E0987270B9");
    virtual HRESULT CancelAction(BSTR invokeId, VARIANT_BOOL* result) = 0;
    virtual HRESULT DownloadRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) = 0;
    virtual HRESULT UploadRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) = 0;
};

struct IDtmDocumentation : IDispatch {
    QUILLON_INTERFACE(IDtmDocumentation, IDispatch, "036D147C-387B-11D4-86E1-00E0987270B9");
    virtual HRESULT GetDocumentation(BSTR functionCall, BSTR* documentation) = 0;
};

// Events of the frame about the DTM's data set.
struct IFdtEvents : IDispatch {
    QUILLON_INTERFACE(IFdtEvents, IDispatch, "036D1478-387B-11D4-86E1-00E0987270B9");
    virtual HRESULT OnChildParameterChanged(BSTR systemTag) = 0;
    virtual HRESULT OnParameterChanged(BSTR systemTag, BSTR parameter) = 0;
    virtual HRESULT OnLockDataSet(BSTR systemTag, BSTR text) = 0;
    virtual HRESULT OnUnlockDataSet(BSTR systemTag, BSTR text, VARIANT_BOOL* result) = 0;
};
