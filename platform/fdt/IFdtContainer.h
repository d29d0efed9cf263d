// The frame application's container and the services the DTM reaches through it: the data-set
// lock and save request, opening and closing controls, user dialogs and the topology.
//
// A frame answer counts as yes only as a success HRESULT with the out VARIANT_BOOL VARIANT_TRUE.
#pragma once

#include "platform/com/Variant.h"

struct IDtm;

struct IFdtContainer : IDispatch {
    QUILLON_INTERFACE(IFdtContainer, IDispatch, "036D1487-387B-11D4-86E1-00E0987270B9");
    virtual HRESULT GetXMLSchemaPath(BSTR* path) = 0;
    virtual HRESULT LockDataSet(BSTR systemTag, VARIANT_BOOL* result) = 0;
    virtual HRESULT UnlockDataSet(BSTR systemTag, VARIANT_BOOL* result) = 0;
    virtual HRESULT SaveRequest(BSTR systemTag, VARIANT_BOOL* result) = 0;
};

// Our own interface id.
struct IFdtActiveX : IDispatch {
    QUILLON_INTERFACE(IFdtActiveX, IDispatch, "23D02F94-BC68-400D-8CF7-773A3D218CC5");
    virtual HRESULT OpenActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result) = 0;
    virtual HRESULT CloseActiveXControlRequest(BSTR invokeId, VARIANT_BOOL* result) = 0;
};

// A user message document in, the frame's answer document out. Our own interface id.
struct IFdtDialog : IDispatch {
    QUILLON_INTERFACE(IFdtDialog, IDispatch, "2B838DBF-D6B5-4502-9172-F13D3588D107");
    virtual HRESULT UserDialog(BSTR systemTag, BSTR userMessage, BSTR* answer) = 0;
};

// The frame's project topology. A DTM object lent by GetDtmForSystemTag is given back with
// ReleaseDtmForSystemTag. The reserved slots belong to topology services the DTM never uses;
// a frame answers them E_NOTIMPL. Our own interface id.
struct IFdtTopology : IDispatch {
    QUILLON_INTERFACE(IFdtTopology, IDispatch, "96FCCC98-9E36-44F9-B09A-2406FEF854A1");
    virtual HRESULT GetChildren(BSTR parentSystemTag, BSTR channelPath, BSTR* children) = 0;
    virtual HRESULT CreateChild(BSTR childDescription, BSTR channelPath, BSTR* child) = 0;
    virtual HRESULT DeleteChild(BSTR child, BSTR channelPath, VARIANT_BOOL* result) = 0;
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT GetDtmForSystemTag(BSTR systemTag, IDtm** dtm) = 0;
    virtual HRESULT Reserved6() = 0;
    virtual HRESULT Reserved7() = 0;
    virtual HRESULT ReleaseDtmForSystemTag(BSTR systemTag, VARIANT_BOOL* result) = 0;
};

// Notices for an explorer view that an explorer frame may offer on its container; not part of
// FDT. The DTM calls Notify1, Notify3 and Notify4 and ignores their results. Our own interface id.
struct IExplorerView : IDispatch {
    QUILLON_INTERFACE(IExplorerView, IDispatch, "7E2E7249-EFBD-40BE-89DB-7F247ACA69A0");
    virtual HRESULT Notify1(BSTR first, BSTR second) = 0;
    virtual HRESULT Notify2(BSTR first, BSTR second) = 0;
    virtual HRESULT Notify3(BSTR first, BSTR second) = 0;
    virtual HRESULT Notify4(BSTR first, BSTR second) = 0;
};
