// The creatable DTM object: a thin COM shell over its one member, the device DTM (a class
// derived from CDTMBase). Every FDT method goes unchanged to the CDTMBase handler named after it;
// the device's own interfaces (online parameters, documentation, the controls' private
// interfaces) go straight to the device DTM, and a device DTM without them answers E_NOTIMPL.
#pragma once

#include <type_traits>

#include "dtm/core/DTMBase.h"
#include "dtm/interfaces/IDTMBaseServices.h"
#include "dtm/interfaces/IDTMCore.h"
#include "dtm/interfaces/IMethodInteraction.h"
#include "dtm/interfaces/IObserveUIAccess.h"
#include "dtm/interfaces/IParameterAccess.h"
#include "dtm/interfaces/IUserInteraction.h"
#include "dtm/core/QuillonModule.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/Fdt.h"

// Gives a device DTM, held by value, one COM identity towards the frame and the controls. A call
// arrives on an interface that QueryInterface handed out and takes one of two routes. The core
// methods name a CDTMBase handler directly, so a device class without that handler does not
// compile; the optional ones pass a generic lambda to ToDevice, which settles at compile time
// whether the device has the method. FinalConstruct has to run before the calls, since it gives
// the device its module instance and IDtm, and FinalRelease ends the device's work. The shell's
// one data member is m_device, so data set, state and locks are the device's business.
template <class TDeviceDTM>
class CDTMCoreT : public ComObject<CDTMCoreT<TDeviceDTM>, IDTMCore, IDtm, IDtmActiveXInformation, IDTMBaseServices,
                                   IDtmInformation, IDtmParameter, IFdtEvents, IPersistStreamInit, IDtmChannel,
                                   IDtmOnlineParameter, IDtmDocumentation, IFdtCommunicationEvents, IParameterAccess,
                                   IUserInteraction, IMethodInteraction, IDtmInformation2, IObserveUIAccess> {
public:
    // The interface map, searched in this order; IUnknown is the first entry's. IDispatch is
    // answered by the IDtm part, and nothing else is answered (IPersist in particular).
    struct InterfaceEntry {
        IID iid;
        // A function rather than a stored pointer: the table is shared by all objects of the
        // class, while each base's address depends on the object asked.
        void* (*part)(CDTMCoreT*);
    };
    template <class I, class Part = I>
    static void* As(CDTMCoreT* object)
    {
        return static_cast<I*>(static_cast<Part*>(object));
    }
    // A new interface needs an entry here as well as a place in the base list. Listed only as a
    // base, it compiles but QueryInterface answers E_NOINTERFACE; listed only here, the cast in As
    // does not compile.
    static constexpr InterfaceEntry kInterfaceMap[] = {
        {IDTMCore::iid, &As<IDTMCore>},
        {IDispatch::iid, &As<IDispatch, IDtm>},
        {IDtm::iid, &As<IDtm>},
        {IDtmActiveXInformation::iid, &As<IDtmActiveXInformation>},
        {IDTMBaseServices::iid, &As<IDTMBaseServices>},
        {IDtmInformation::iid, &As<IDtmInformation>},
        {IDtmParameter::iid, &As<IDtmParameter>},
        {IFdtEvents::iid, &As<IFdtEvents>},
        {IPersistStreamInit::iid, &As<IPersistStreamInit>},
        {IDtmChannel::iid, &As<IDtmChannel>},
        {IDtmOnlineParameter::iid, &As<IDtmOnlineParameter>},
        {IDtmDocumentation::iid, &As<IDtmDocumentation>},
        {IFdtCommunicationEvents::iid, &As<IFdtCommunicationEvents>},
        {IParameterAccess::iid, &As<IParameterAccess>},
        {IUserInteraction::iid, &As<IUserInteraction>},
        {IMethodInteraction::iid, &As<IMethodInteraction>},
        {IDtmInformation2::iid, &As<IDtmInformation2>},
        {IObserveUIAccess::iid, &As<IObserveUIAccess>},
    };

    // Clears the caller's pointer before the search, so a refused request leaves null behind and
    // not an old value. The null pointer then also serves as the "not found" mark after the loop.
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        // COM compares IUnknown pointers to tell whether two interfaces belong to the same object,
        // so this request must give the same address each time, whichever interface it came
        // through. Going through IDTMCore fixes that address; a direct cast from this would be
        // ambiguous among the interface bases.
        if (riid == IUnknown::iid) {
            *object = static_cast<IUnknown*>(static_cast<IDTMCore*>(this));
        } else {
            // A request for IDtmInformation passes five entries, matches the sixth and returns the
            // address of that base. A request for IPersist matches none of the entries, so the
            // pointer stays null and the answer is E_NOINTERFACE.
            for (const InterfaceEntry& entry : kInterfaceMap)
                if (entry.iid == riid) {
                    *object = entry.part(this);
                    break;
                }
        }
        if (!*object) return E_NOINTERFACE;
        // The caller owns the reference counted here and must release it. The "this->" is needed
        // because the base class depends on the template parameter, and a plain AddRef() would not
        // be looked up there.
        this->AddRef();
        return S_OK;
    }

    // Initialises the device DTM with the object's own IDtm; a DTM that cannot work fails the
    // creation with E_FAIL.
    HRESULT FinalConstruct()
    {
        IDtm* self = nullptr;
        // A successful query counts a reference for self. It goes to Initialize together with the
        // pointer and is not released in this method, so a Release added here would alter the
        // count that the device starts with.
        const HRESULT hr = QueryInterface(IDtm::iid, reinterpret_cast<void**>(&self));
        // E_NOINTERFACE is let through: self is then null, as QueryInterface cleared it, and
        // Initialize decides whether the device can work without it. Other failures end the
        // creation before the device is touched.
        if (FAILED(hr) && hr != E_NOINTERFACE) return hr;
        return m_device.Initialize(CQuillonModule::GetModuleInstance(), self) ? S_OK : E_FAIL;
    }
    // The device is a member, so it still exists while Terminate runs; its destructor follows
    // later with the shell's own.
    void FinalRelease() { m_device.Terminate(); }

    // Returns a reference into the shell and counts nothing. Whoever keeps it must also hold a COM
    // reference on the object, or the device disappears with the shell.
    TDeviceDTM& GetDevice() { return m_device; }

    // IDtm
    HRESULT Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result) override
    {
        return m_device._Environment(systemTag, container, result);
    }
    // Shares its name with IPersistStreamInit's InitNew further down. The parameter lists keep the
    // two apart, both as overrides and in the choice of the _InitNew overload, so a changed
    // signature here must be changed in the handler too.
    HRESULT InitNew(BSTR deviceType, VARIANT_BOOL* result) override { return m_device._InitNew(deviceType, result); }
    HRESULT Config(BSTR userInformation, VARIANT_BOOL* result) override
    {
        return m_device._Config(userInformation, result);
    }
    HRESULT SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result) override
    {
        return m_device._SetCommunication(communication, result);
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override { return m_device._PrepareToRelease(result); }
    HRESULT PrepareToReleaseCommunication(VARIANT_BOOL* result) override
    {
        return m_device._PrepareToReleaseCommunication(result);
    }
    HRESULT ReleaseCommunication(VARIANT_BOOL* result) override { return m_device._ReleaseCommunication(result); }
    HRESULT PrepareToDelete(VARIANT_BOOL* result) override { return m_device._PrepareToDelete(result); }
    HRESULT SetLanguage(LONG languageId, VARIANT_BOOL* result) override
    {
        return m_device._SetLanguage(languageId, result);
    }
    HRESULT GetFunctions(BSTR operationPhase, BSTR* functions) override
    {
        return m_device._GetFunctions(operationPhase, functions);
    }
    HRESULT InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result) override
    {
        return m_device._InvokeFunctionRequest(invokeId, functionCall, result);
    }
    HRESULT PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result) override
    {
        return m_device._PrivateDialogEnabled(enabled, result);
    }

    // IDtmActiveXInformation
    HRESULT GetActiveXGuid(BSTR functionCall, BSTR* classId) override
    {
        return m_device._GetActiveXGuid(functionCall, classId);
    }
    HRESULT GetActiveXProgId(BSTR functionCall, BSTR* progId) override
    {
        return m_device._GetActiveXProgId(functionCall, progId);
    }

    // IDTMBaseServices
    HRESULT CloseRequest(BSTR invokeId) override { return m_device._CloseRequest(invokeId); }
    HRESULT GetText(BSTR key, BSTR* text) override { return m_device._GetText(key, text); }
    HRESULT LockDataSet(VARIANT_BOOL* result) override { return m_device._LockDataSet(result); }
    HRESULT UnlockDataSet(VARIANT_BOOL* result) override { return m_device._UnlockDataSet(result); }
    HRESULT GetVersionInfo(BSTR* version) override { return m_device._GetVersionInfo(version); }
    // Text comes back even when the handler fails: the failing HRESULT is then accompanied by an
    // empty DTMInfo element. The caller has to check the HRESULT to tell this from a real status,
    // and frees the string in both cases.
    HRESULT GetDTMInfo(BSTR* info) override { return m_device._GetDTMInfo(info); }
    HRESULT GetItem(BSTR name, VARIANT* value) override { return m_device._GetItem(name, value); }
    // VARIANT is a plain struct, so passing it by value copies its bits but not a string or object
    // it refers to. By COM's rule for input arguments the caller still owns that content.
    HRESULT SetItem(BSTR name, VARIANT value, VARIANT_BOOL* result) override
    {
        return m_device._SetItem(name, value, result);
    }
    HRESULT RegisterActiveXControl(BSTR progId, BSTR invokeId, IDtmActiveXControl* control, VARIANT_BOOL lockDataSet,
                                   VARIANT_BOOL* result) override
    {
        return m_device._RegisterActiveXControl(progId, invokeId, control, lockDataSet, result);
    }
    HRESULT UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlockDataSet, VARIANT_BOOL* result) override
    {
        return m_device._UnregisterActiveXControl(invokeId, unlockDataSet, result);
    }

    // IDtmInformation, IDtmInformation2, IDtmParameter, IDtmChannel
    HRESULT GetInformation(BSTR* information) override { return m_device._GetInformation(information); }
    // The handler checks in order: the protocol must be a bare file name that the device type
    // lists, then the device DTM must support the type. A protocolId such as "sub/a.xml" is
    // refused with ProtocolNotSupported at the first check because of its separator. The schema
    // file is looked for after the identification has been fetched.
    HRESULT GetDeviceIdentificationInformation(BSTR deviceType, BSTR protocolId, BSTR* identification) override
    {
        return m_device._GetDeviceIdentificationInformation(deviceType, protocolId, identification);
    }
    // The handler ignores parameterPath and works on the whole parameter document. If the frame's
    // schemas refuse the document, it is reduced by the version extender's filter, when there is
    // one, and validated again.
    HRESULT GetParameters(BSTR parameterPath, BSTR* parameters) override
    {
        return m_device._GetParameters(parameterPath, parameters);
    }
    // Success is told by result, not by the HRESULT. For a user at observer level the handler
    // signals two errors and leaves result at VARIANT_FALSE, yet returns S_OK; a data set that
    // cannot be locked also leaves VARIANT_FALSE. Only a null result pointer gives E_POINTER.
    HRESULT SetParameters(BSTR parameterPath, BSTR parameters, VARIANT_BOOL* result) override
    {
        return m_device._SetParameters(parameterPath, parameters, result);
    }
    HRESULT GetChannels(IFdtChannelCollection** channels) override { return m_device._GetChannels(channels); }

    // IFdtEvents
    HRESULT OnChildParameterChanged(BSTR systemTag) override { return m_device._OnChildParameterChanged(systemTag); }
    HRESULT OnParameterChanged(BSTR systemTag, BSTR parameter) override
    {
        return m_device._OnParameterChanged(systemTag, parameter);
    }
    HRESULT OnLockDataSet(BSTR systemTag, BSTR text) override { return m_device._OnLockDataSet(systemTag, text); }
    HRESULT OnUnlockDataSet(BSTR systemTag, BSTR text, VARIANT_BOOL* result) override
    {
        return m_device._OnUnlockDataSet(systemTag, text, result);
    }

    // IPersistStreamInit
    HRESULT GetClassID(CLSID* classId) override { return m_device._GetClassID(classId); }
    // S_OK means changed; S_FALSE means unchanged or that the check failed. Both are success
    // codes, so SUCCEEDED() cannot tell them apart and callers must compare with S_OK.
    HRESULT IsDirty() override { return m_device._IsDirty(); }
    // The state moves to ExistingCreated only after the whole image has been read. On a refused
    // image the handler sets the COM error information before it rethrows, so the frame can ask
    // for the reason.
    HRESULT Load(IStream* stream) override { return m_device._Load(stream); }
    HRESULT Save(IStream* stream, BOOL clearDirty) override { return m_device._Save(stream, clearDirty); }
    // The handler zeroes size before it asks for the length, so a failed call leaves 0 there.
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override { return m_device._GetSizeMax(size); }
    // Takes no device type and merely moves the state to NewCreated; a frame that calls it still
    // has to call the InitNew of IDtm.
    HRESULT InitNew() override { return m_device._InitNew(); }

    // IFdtCommunicationEvents: answered only so that the frame may query it; the DTM receives its
    // communication answers on a sink of its own.
    HRESULT OnAbort(BSTR) override { return S_OK; }
    // Like its neighbours it drops its arguments and leaves m_device alone, so a response
    // delivered on this interface changes nothing.
    HRESULT OnConnectResponse(BSTR, BSTR) override { return S_OK; }
    HRESULT OnDisconnectResponse(BSTR, BSTR) override { return S_OK; }
    HRESULT OnTransactionResponse(BSTR, BSTR) override { return S_OK; }

    // IDtmOnlineParameter and IDtmDocumentation
    HRESULT CancelAction(BSTR invokeId, VARIANT_BOOL* result) override
    {
        // The call is written twice on purpose. The one in decltype is part of the lambda's
        // signature, so a device without CancelAction merely makes the lambda not invocable; with
        // a deduced return type the body would be compiled for the test and stop the build. Both
        // copies must agree: a misspelt name in the decltype compiles and answers E_NOTIMPL for
        // every device.
        return ToDevice([&](auto& d) -> decltype(d.CancelAction(invokeId, result)) {
            return d.CancelAction(invokeId, result);
        });
    }
    HRESULT DownloadRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override
    {
        return ToDevice([&](auto& d) -> decltype(d.DownloadRequest(invokeId, request, result)) {
            return d.DownloadRequest(invokeId, request, result);
        });
    }
    HRESULT UploadRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override
    {
        return ToDevice([&](auto& d) -> decltype(d.UploadRequest(invokeId, request, result)) {
            return d.UploadRequest(invokeId, request, result);
        });
    }
    HRESULT GetDocumentation(BSTR functionCall, BSTR* documentation) override
    {
        // The device's method carries a leading underscore here, as it does in ManageEditSession,
        // unlike the other optional methods. A device that declares GetDocumentation without it is
        // not found and the answer is E_NOTIMPL.
        return ToDevice([&](auto& d) -> decltype(d._GetDocumentation(functionCall, documentation)) {
            return d._GetDocumentation(functionCall, documentation);
        });
    }

    // IParameterAccess
    HRESULT GetLayoutDescription(BSTR progId, LONG dataSetKind, BSTR* layout) override
    {
        // When the device lacks the method, layout is not written at all. Callers of the optional
        // methods must therefore look at the HRESULT before they read or free an output.
        return ToDevice([&](auto& d) -> decltype(d.GetLayoutDescription(progId, dataSetKind, layout)) {
            return d.GetLayoutDescription(progId, dataSetKind, layout);
        });
    }
    HRESULT GetViewDataEx(BSTR progId, LONG dataSetKind, LONG viewId, BSTR* viewData) override
    {
        // Tested separately from GetViewData, so a device may offer one of the two and answer
        // E_NOTIMPL for the other.
        return ToDevice([&](auto& d) -> decltype(d.GetViewDataEx(progId, dataSetKind, viewId, viewData)) {
            return d.GetViewDataEx(progId, dataSetKind, viewId, viewData);
        });
    }
    HRESULT GetViewData(LONG dataSetKind, BSTR controlList, BSTR* viewData) override
    {
        return ToDevice([&](auto& d) -> decltype(d.GetViewData(dataSetKind, controlList, viewData)) {
            return d.GetViewData(dataSetKind, controlList, viewData);
        });
    }
    HRESULT GetParameterDescription(LONG dataSetKind, LONG parameterId, LONG* valueType, BSTR* description) override
    {
        return ToDevice(
            [&](auto& d) -> decltype(d.GetParameterDescription(dataSetKind, parameterId, valueType, description)) {
                return d.GetParameterDescription(dataSetKind, parameterId, valueType, description);
            });
    }
    HRESULT SetEngineeringValue(LONG dataSetKind, LONG parameterId, BSTR value, BSTR* error) override
    {
        return ToDevice([&](auto& d) -> decltype(d.SetEngineeringValue(dataSetKind, parameterId, value, error)) {
            return d.SetEngineeringValue(dataSetKind, parameterId, value, error);
        });
    }
    HRESULT RequestParameterRead(LONG dataSetKind, BSTR controlKey, LONG parameterId, VARIANT_BOOL urgent,
                                 VARIANT_BOOL* queued) override
    {
        // queued carries the device's own answer and stays as the caller set it on E_NOTIMPL; a
        // caller that starts it at VARIANT_FALSE sees "not queued" in that case too.
        return ToDevice(
            [&](auto& d) -> decltype(d.RequestParameterRead(dataSetKind, controlKey, parameterId, urgent, queued)) {
                return d.RequestParameterRead(dataSetKind, controlKey, parameterId, urgent, queued);
            });
    }
    HRESULT RequestParameterWrite(LONG dataSetKind, BSTR controlKey, LONG parameterId, VARIANT_BOOL urgent,
                                  VARIANT_BOOL* queued) override
    {
        return ToDevice(
            [&](auto& d) -> decltype(d.RequestParameterWrite(dataSetKind, controlKey, parameterId, urgent, queued)) {
                return d.RequestParameterWrite(dataSetKind, controlKey, parameterId, urgent, queued);
            });
    }
    HRESULT CancelParameterReads(BSTR controlKey, VARIANT_BOOL allControls, VARIANT_BOOL* done) override
    {
        return ToDevice([&](auto& d) -> decltype(d.CancelParameterReads(controlKey, allControls, done)) {
            return d.CancelParameterReads(controlKey, allControls, done);
        });
    }
    HRESULT CancelParameterWrites(BSTR controlKey, VARIANT_BOOL allControls, VARIANT_BOOL* done) override
    {
        return ToDevice([&](auto& d) -> decltype(d.CancelParameterWrites(controlKey, allControls, done)) {
            return d.CancelParameterWrites(controlKey, allControls, done);
        });
    }
    HRESULT ManageEditSession(LONG dataSetKind, LONG editCode, BSTR text, VARIANT_BOOL* answer) override
    {
        return ToDevice([&](auto& d) -> decltype(d._ManageEditSession(dataSetKind, editCode, text, answer)) {
            return d._ManageEditSession(dataSetKind, editCode, text, answer);
        });
    }
    HRESULT GetFunctionIdOfCall(BSTR functionCall, LONG* dataSetKind) override
    {
        return ToDevice([&](auto& d) -> decltype(d.GetFunctionIdOfCall(functionCall, dataSetKind)) {
            return d.GetFunctionIdOfCall(functionCall, dataSetKind);
        });
    }
    HRESULT GetControlLayoutDescription(BSTR progId, LONG dataSetKind, LONG viewId, BSTR* layout) override
    {
        return ToDevice([&](auto& d) -> decltype(d.GetControlLayoutDescription(progId, dataSetKind, viewId, layout)) {
            return d.GetControlLayoutDescription(progId, dataSetKind, viewId, layout);
        });
    }

    // IUserInteraction
    HRESULT ShowUserMessage(LONG messageType, BSTR title, BSTR text) override
    {
        return ToDevice([&](auto& d) -> decltype(d.ShowUserMessage(messageType, title, text)) {
            return d.ShowUserMessage(messageType, title, text);
        });
    }
    HRESULT ShowUserQuestion(LONG messageType, BSTR title, BSTR text, LONG buttons, LONG defaultButton,
                             LONG* answer) override
    {
        // On E_NOTIMPL no answer is stored, so the caller must not take the content of answer for
        // the user's choice.
        return ToDevice(
            [&](auto& d) -> decltype(d.ShowUserQuestion(messageType, title, text, buttons, defaultButton, answer)) {
                return d.ShowUserQuestion(messageType, title, text, buttons, defaultButton, answer);
            });
    }

    // IMethodInteraction
    HRESULT StartMethod(BSTR controlId, BSTR methodName, VARIANT_BOOL* started) override
    {
        return ToDevice([&](auto& d) -> decltype(d.StartMethod(controlId, methodName, started)) {
            return d.StartMethod(controlId, methodName, started);
        });
    }
    HRESULT CancelMethod(BSTR request, VARIANT_BOOL* done) override
    {
        return ToDevice([&](auto& d) -> decltype(d.CancelMethod(request, done)) { return d.CancelMethod(request, done); });
    }
    HRESULT SendMethodResponse(BSTR response, VARIANT_BOOL* done) override
    {
        return ToDevice([&](auto& d) -> decltype(d.SendMethodResponse(response, done)) {
            return d.SendMethodResponse(response, done);
        });
    }

    // IObserveUIAccess
    HRESULT GetObserveUIParams(BSTR* parameters) override
    {
        return ToDevice([&](auto& d) -> decltype(d.GetObserveUIParams(parameters)) {
            return d.GetObserveUIParams(parameters);
        });
    }

private:
    // Runs the call on the device if the lambda accepts a TDeviceDTM&, and otherwise answers
    // E_NOTIMPL. The device's method must be public, take these arguments and return something
    // that converts to HRESULT. Nothing is caught here, so the device's method has to turn its own
    // C++ exceptions into an HRESULT before it returns to the COM caller.
    template <class Call>
    HRESULT ToDevice(Call&& call)
    {
        // The test has to be "if constexpr": for a device without StartMethod the decltype fails,
        // the condition is false and call(m_device) is discarded uncompiled. A plain if would
        // compile both branches and break the build for that device. Call& matches the use of call
        // as a named object below.
        if constexpr (std::is_invocable_v<Call&, TDeviceDTM&>)
            return call(m_device);
        else
            return E_NOTIMPL;
    }

    // Constructed together with the shell, so TDeviceDTM needs a default constructor. That
    // constructor has no IDtm yet; work that needs the frame-facing object belongs in Initialize.
    TDeviceDTM m_device;
};
