// The service object behind the DTM class: it owns the framework services of one DTM (state
// machine, persistence manager, device type, parameter document, function and user-interface
// managers, user information), keeps the frame's container and communication interfaces, raises
// the events towards the frame and checks the calls against the state. CDTMBase creates one per
// DTM object, forwards its own framework interfaces to it and terminates it before it goes.
#pragma once

#include <memory>

#include "dtm/interfaces/IContainerServices.h"
#include "dtm/interfaces/IDTMNotification.h"
#include "dtm/interfaces/IDTMStatus.h"
#include "dtm/interfaces/IFdtInterfaceAccess.h"
#include "platform/win32/Win32Types.h"

class CDeviceType;
class CDTMParameterDocument;
class CDTMStateMachine;
class CFdtVersionExtenderBase;
class CFunctionManagerImpl;
class CPersistenceManager;
class CUIManager;
class CUserInfo;
class IDTMBaseCallback;
class IDTMBaseCustomization;
class CMessageDecoupler;
class CDTMBase;
class IChannelCallHandler;
class IChannelParameterHandler;
struct IFdtChannel;
struct IFdtChannelCollection;
struct IFdtCommunication;

// Its owner may share it: then the frame events queued until their thread leaves the DTM's locks
// hold it (enable_shared_from_this), so that they never reach a service object that is gone.
class IDTMServiceObject : public IDTMNotification,
                          public IContainerServices,
                          public IFdtInterfaceAccess,
                          public IDTMStatus,
                          public std::enable_shared_from_this<IDTMServiceObject> {
public:
    // Wires the services; raises when one of them cannot be made (the channel collection, for
    // one). The decoupler (none for a DTM without its own IDtm) posts to the DTM object's thread.
    virtual void Initialize(IDTMBaseCallback* callback, IDTMBaseCustomization* customization, HINSTANCE module,
                            CMessageDecoupler* decoupler) = 0;
    virtual void Terminate() = 0;

    virtual void SetDeviceType(CDeviceType& deviceType) = 0;
    // 0 FDT 1.2, 1 FDT 1.2.1.
    virtual void SetFdtVersion(LONG version) = 0;
    // The container goes into the global interface table (null: the previous one is revoked).
    virtual void SetContainer(IFdtContainer* container) = 0;
    virtual void SetCommunication(IFdtCommunication* communication) = 0;
    virtual void SetSystemTag(const _bstr_t& systemTag) = 0;
    virtual void SetInformationXML(const _bstr_t& information) = 0;
    virtual void SetUserInfo(const _bstr_t& userInformation) = 0;
    virtual void SetLanguage(const _bstr_t& languageId) = 0;
    virtual _bstr_t GetXmlSchemaPath() = 0;
    // The container services and the frame-interface access hand out the same container.
    IFdtContainer* GetContainer() override = 0;
    // Between these two calls, made on the same thread, that thread reuses its own proxies of the
    // frame's container, IDtmEvents and communication instead of fetching new ones on every call:
    // the DTM worker calls the frame many times per upload. Other threads fetch as before. A
    // service object that keeps nothing needs neither.
    virtual void KeepFrameInterfacesForThread() {}
    virtual void DropKeptFrameInterfaces() {}

    // The owned services, valid as long as the service object.
    virtual CPersistenceManager* GetPersistenceManager() = 0;
    virtual CDTMParameterDocument* GetParameterDocument() = 0;
    virtual CFunctionManagerImpl* GetFunctionManager() = 0;
    virtual CDTMStateMachine* GetStateMachine() = 0;
    virtual CUIManager* GetUIManager() = 0;
    virtual CUserInfo* GetUserInfo() = 0;
    virtual CDeviceType* GetDeviceType() = 0;
    virtual CFdtVersionExtenderBase* GetFdtVersionExtender() = 0;

    // The channel collection with a reference for the caller, or null.
    virtual IFdtChannelCollection* GetChannelCollection() = 0;
    virtual void AddChannel(const _bstr_t& channelId, IFdtChannel* channel) = 0;
    virtual void ClearChannelCollection() = 0;
    // A new channel object of the owner with the creation values (the caller owns the
    // reference), or null when none can be made. The service object detaches it at Terminate,
    // so that a channel the frame still holds never reaches the gone owner or handlers.
    virtual IFdtChannel* CreateChannel(DWORD flags, CDTMBase* owner, IChannelCallHandler* callHandler,
                                       IChannelParameterHandler* parameterHandler, DWORD cookie) = 0;
};
