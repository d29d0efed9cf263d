// Everything of the user-interface service but the two layout operations: view data, parameter
// descriptions, setting values from text and the pre- and post-edit actions. The menu builder
// (layouts from the menu trees) and the layout-file service (layouts from a file) complete it.
//
// Locks: every operation that uses the builders holds the service lock for its whole run, so a
// request from the frame's thread and one from the DTM worker never share the builders' store.
// The device-model lock, which only a set from text takes, comes before the service lock (the
// DTM holds it while it asks for documents). The edit actions take neither: an action's method
// may wait for a control while the control asks for its views on another thread.
#pragma once

#include <memory>
#include <string>

#include "DeviceModel/ui/IUIService.h"
#include "dtm/runtime/threading/CriticalSection.h"

class CViewBuilder;
class ICommonServices;
class ICommunication;
class IAuditTrailService;
class IDocumentationService;
class IDTMNotification;
class IOperations;
class IParameters;
class IVirtualMemory;

class CUIServiceBase : public IUIService {
public:
    // All borrowed and each may be null; without a registry there are no builders and the
    // operations answer their empty documents.
    CUIServiceBase(IParameters* parameters, ICommunication* communication, ICommonServices* commonServices,
                   IDocumentationService* documentation, IAuditTrailService* auditTrail, IDTMNotification* dtmBase,
                   IOperations* operations);
    ~CUIServiceBase() override;
    CUIServiceBase(const CUIServiceBase&) = delete;
    CUIServiceBase& operator=(const CUIServiceBase&) = delete;

    std::wstring GetViewData(std::int32_t storeId, const std::wstring& listOfControls) override;
    std::wstring GetViewData(const CUserInfo* userInfo, const std::wstring& progId, std::int32_t storeId,
                             std::int32_t viewId) override;
    std::wstring GetParameterDescription(std::int32_t storeId, std::int32_t parameterId,
                                         std::int32_t* parameterType) override;
    std::wstring GetParameterDescription(std::int32_t storeId, std::int32_t parameterId) override;
    std::wstring SetEngineeringValue(std::int32_t storeId, std::int32_t parameterId,
                                     const std::wstring& value) override;
    void SetParameterDescriptionBuilder(std::unique_ptr<IParameterDescriptionBuilder> builder) override;
    void ExecutePreEditActions(std::int32_t storeId, const std::wstring& layoutDescription,
                               std::int32_t viewId) override;
    void ExecutePreEditActions(std::int32_t storeId, const std::wstring& listOfControls) override;
    bool ExecutePostEditAction(std::int32_t storeId, std::int32_t parameterId) override;
    void SetBrandingManager(CBrandingManager* branding) override;
    void SetDescriptionOption(std::uint32_t maximumValueAge) override;
    // The option last given; 0 until one is (the builders' default stands then).
    std::uint32_t GetDescriptionOption();

protected:
    // Held by every operation but the edit actions, the subclasses' layout operations included;
    // recursive, so one operation may call another.
    Threading::CCriticalSection& GetServiceLock() { return m_serviceLock; }
    IParameters* GetParameters() const { return m_parameters; }
    ICommonServices* GetCommonServices() const { return m_commonServices; }
    IDTMNotification* GetDTMBase() const { return m_dtmBase; }
    IOperations* GetOperations() const { return m_operations; }
    CBrandingManager* GetBrandingManager() const { return m_branding; }
    // An error entry through the device model's logger, when there is one.
    void LogError(const std::wstring& description, const std::wstring& detail = std::wstring()) const;
    // Drops the view builder and both description builders.
    void ReleaseBaseBuilders();

private:
    // Points the view builder (and with it the standard builder) at the store.
    void SelectStore(IVirtualMemory* store);
    void RunPreEditAction(IVirtualMemory* store, const std::wstring& tag);

    IParameters* m_parameters;
    std::unique_ptr<CViewBuilder> m_viewBuilder;
    std::unique_ptr<IParameterDescriptionBuilder> m_standardBuilder;
    std::unique_ptr<IParameterDescriptionBuilder> m_instanceDatasetBuilder;
    ICommunication* m_communication;
    ICommonServices* m_commonServices;
    IDocumentationService* m_documentation;
    IDTMNotification* m_dtmBase;
    IAuditTrailService* m_auditTrail;
    IOperations* m_operations;
    CBrandingManager* m_branding = nullptr;
    std::uint32_t m_descriptionOption = 0;  // guarded by m_serviceLock
    Threading::CCriticalSection m_serviceLock;
};
