// What a DTM parameter document reads of the DTM it describes when it refreshes itself.
#pragma once

#include "platform/com/Bstr.h"

class CDeviceType;
class CDTMParameterDocument;
class IDTMStatus;
struct IFdtChannelCollection;

class IDTMParameterDocumentOwner {
public:
    virtual ~IDTMParameterDocumentOwner() = default;
    // The DTM's status: its tag, data-set state, modified-in-device flag and FDT version.
    virtual IDTMStatus* GetDTMStatus() = 0;
    // Whether the persistence manager holds changes the frame has not saved yet.
    virtual bool IsDataSetDirty() = 0;
    // The device type the DTM accepted (empty before one was accepted).
    virtual CDeviceType* GetDeviceType() = 0;
    // The DTM's channels with a reference for the caller, or null.
    virtual IFdtChannelCollection* GetChannelCollection() = 0;
    // The device DTM's own parts of the document (its bus information, its exported variables).
    virtual void Callback_FillParameterDocument(CDTMParameterDocument& document) = 0;
};
