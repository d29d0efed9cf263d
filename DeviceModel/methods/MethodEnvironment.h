// What a device method and its built-ins reach: the parameter stores, the outlet to the controls,
// the communication and identification services, the method store and the method layer.
//
// The environment also carries the closing signal: while the DTM releases its communication or
// itself, every page a method shows, and every delay, ends at once as cancelled, so that no
// method holds the worker for ever.
#pragma once

#include <memory>

#include "dtm/runtime/threading/Event.h"

class CHARTCommunicationService;
class CMethodStore;
class CParameters;
class IHARTCommunication;
class ICommonServices;
class IDeviceContent;
class ICommunication;
class IIdentificationService;
class IOperations;
class IUIManager;
class IUIService;

class CMethodEnvironment {
public:
    // None of the objects is owned.
    CMethodEnvironment(IUIManager* uiManager, CParameters* parameters, ICommunication* communication,
                       ICommonServices* commonServices, IIdentificationService* identification);
    virtual ~CMethodEnvironment() = default;
    CMethodEnvironment(const CMethodEnvironment&) = delete;
    CMethodEnvironment& operator=(const CMethodEnvironment&) = delete;

    IUIManager* GetUIManager() const { return m_uiManager; }
    CParameters* GetParameters() const { return m_parameters; }
    ICommunication* GetCommunicationService() const { return m_communication; }
    ICommonServices* GetCommonServices() const { return m_commonServices; }
    IIdentificationService* GetIdentificationService() const { return m_identification; }
    IOperations* GetOperations() const { return m_operations; }
    IUIService* GetUIService() const { return m_uiService; }
    // std::runtime_error "No Method Store available" while none is set.
    CMethodStore* GetMethodStore() const;

    void SetMethodStore(CMethodStore* store) { m_methodStore = store; }
    // The device type's content, which fills the working copies of methods; none: a working copy
    // holds only the standard HART parameters.
    void SetDeviceContent(IDeviceContent* content) { m_content = content; }
    IDeviceContent* GetDeviceContent() const { return m_content; }
    void SetUIService(IUIService* service) { m_uiService = service; }
    void SetOperations(IOperations* operations) { m_operations = operations; }

    // From now on every wait of a method ends as cancelled, until Reopen.
    void Close() { m_closing.Set(); }
    void Reopen() { m_closing.Reset(); }
    bool IsClosing() { return m_closing.Wait(0); }
    HANDLE GetClosingEvent() const { return m_closing.GetHandle(); }

private:
    IUIManager* m_uiManager;
    CParameters* m_parameters;
    ICommunication* m_communication;
    ICommonServices* m_commonServices;
    CMethodStore* m_methodStore = nullptr;
    IIdentificationService* m_identification;
    IUIService* m_uiService = nullptr;
    IOperations* m_operations = nullptr;
    IDeviceContent* m_content = nullptr;
    Threading::CEvent m_closing{true, false};
};

// The environment of the HART methods: its communication service is the HART one (or none).
class CHARTMethodEnvironment : public CMethodEnvironment {
public:
    CHARTMethodEnvironment(IUIManager* uiManager, CParameters* parameters, CHARTCommunicationService* communication,
                           ICommonServices* commonServices, IIdentificationService* identification);

    // Null without a HART communication service.
    IHARTCommunication* GetHARTCommunication() const;

private:
    CHARTCommunicationService* m_hartCommunication;
};
