// The hooks through which the DTM class asks the device-specific DTM. CDTMBase gives each a
// default; the device DTM overrides most of them.
#pragma once

#include "platform/com/Variant.h"

class CDeviceType;
class CDTMInformationDocument;
class CDTMParameterDocument;

class IDTMBaseCallback {
public:
    virtual ~IDTMBaseCallback() = default;

    virtual void Callback_SetLanguage(const _bstr_t& languageId) = 0;
    virtual bool Callback_IsDeviceTypeSupported(CDeviceType& deviceType) = 0;
    virtual _bstr_t Callback_GetVersionInfo() = 0;
    virtual void Callback_FillDTMInformation(CDTMInformationDocument& document) = 0;
    virtual _bstr_t Callback_GetDTMInformation() = 0;
    virtual CLSID Callback_GetClassID() = 0;
    virtual void Callback_ConfigureLogger() = 0;
    // The accepted device type: the device DTM sets itself up for it.
    virtual void Callback_SetDeviceType(CDeviceType& deviceType) = 0;
    virtual _bstr_t Callback_GetTag() = 0;
    virtual bool Callback_SetCommunication() = 0;
    // signalLater: the device DTM signals prepared-to-release-communication itself, later.
    virtual bool Callback_PrepareToReleaseCommunication(bool& signalLater) = 0;
    virtual bool Callback_ReleaseCommunication() = 0;
    virtual bool Callback_PrepareToRelease() = 0;
    virtual bool Callback_PrepareToDelete() = 0;
    // A function without a command of its own.
    virtual bool Callback_ExecuteFunction(LONG functionId, const _bstr_t& invokeId, _bstr_t& resultText,
                                          bool& signalLater) = 0;
    virtual void Callback_FillParameterDocument(CDTMParameterDocument& document) = 0;
    // True when the document changed the DTM's tag or bus address.
    virtual bool Callback_SetParameterDocument(CDTMParameterDocument& document) = 0;
    virtual void Callback_Reserved18(LONG first, LONG second, LONG third) = 0;
    // Data-set events of the persistence manager: 2 and 3 around an import, 4 and 5 around an export.
    virtual void Callback_StatusEvent(LONG eventCode) = 0;
    // The function list document (the hook releases the reference it receives) and the
    // operation phase, before the list goes to the frame.
    virtual void Callback_UpdateFunctions(IUnknown* functionList, LONG operationPhase) = 0;
    // Fills the empty value for a named item; unknown names leave it empty.
    virtual void Callback_GetItem(const _bstr_t& name, VARIANT& value) = 0;
    virtual bool Callback_SetItem(const _bstr_t& name, const VARIANT& value) = 0;
    virtual void Callback_OnChildParameterChanged(const _bstr_t& systemTag) = 0;
    virtual bool Callback_Reserved24(LONG value) = 0;
    virtual bool Callback_Reserved25(LONG value) = 0;
    virtual _bstr_t Callback_GetDeviceIdentificationInformation(CDeviceType& deviceType,
                                                                const _bstr_t& protocolId) = 0;
};
