/*
 * Runs requests against the device model's user-interface service in three ways. Document requests
 * take a ModelLock, call the service and let its exceptions pass to the caller. Both setters go
 * through SetValue, which turns an exception into an error text and, for a value to write, marks
 * the parameter before it lets go of the lock. The edit actions, their query and the description
 * option go ahead without a ModelLock.
 */
#include "dtm/device/ControlUIService.h"

#include "DeviceModel/device/DeviceModelBase.h"
#include "DeviceModel/parameters/IParameters.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/ui/IUIService.h"
#include "DeviceModel/ui/MenuBuilder.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/runtime/threading/MessageLoop.h"

// Holds the device-model lock for the scope; a busy lock is waited for serving the thread's
// messages.
class ControlUIService::ModelLock {
public:
    // A null lock is accepted: the scope then runs unlocked, and the destructor has nothing to
    // leave.
    ModelLock(CDeviceModelBase& model, Threading::CEvent& idle) : lock_(model.GetParameters()->GetLock())
    {
        // The event is never set, so a wait ends by its timeout of 1 and TryEnter is tried again.
        // Messages served in between can call back into this object while the lock is not yet
        // held.
        if (lock_)
            while (!lock_->TryEnter()) WaitForObjectWithMessageLoop(idle.GetHandle(), 1);
    }
    // Runs during unwinding too, so a service call that raises does not leave the model locked.
    ~ModelLock()
    {
        if (lock_) lock_->Leave();
    }
    // A copy would leave the lock a second time for a single entry.
    ModelLock(const ModelLock&) = delete;
    ModelLock& operator=(const ModelLock&) = delete;

private:
    Threading::CCriticalSection* lock_;
};

// Only binds the reference. CDTMCoreImpl creates this object after the model's Initialize and
// destroys it before the model.
ControlUIService::ControlUIService(CDeviceModelBase& model) : model_(model) {}

IUIService& ControlUIService::Service() const
{
    IUIService* service = model_.GetUIService();
    if (!service) throw CBaseException(CurrentLocation(), L"The device model has no user-interface service", L"");
    return *service;
}

// CDTMCoreImpl::ItemValue asks this first, because GetApplicationViewStates raises for a model
// without menus.
bool ControlUIService::HasMenus() const { return model_.GetMenuBuilder() != nullptr; }

std::wstring ControlUIService::GetLayoutDescription(const CUserInfo* user, const std::wstring& progId,
                                                    std::int32_t storeId)
{
    ModelLock lock(model_, idle_);
    // The returned string is complete before the lock's destructor runs.
    return Service().GetLayoutDescription(user, progId, storeId);
}

std::wstring ControlUIService::GetViewLayoutDescription(const CUserInfo* user, const std::wstring& progId,
                                                        std::int32_t storeId, std::int32_t viewId)
{
    ModelLock lock(model_, idle_);
    return Service().GetViewLayoutDescription(user, progId, storeId, viewId);
}

std::wstring ControlUIService::GetApplicationViewStates(std::int32_t storeId, const std::wstring& progId)
{
    // Checked before the lock is taken, so a model without menus fails without waiting.
    CMenuBuilder* menus = model_.GetMenuBuilder();
    if (!menus) throw CBaseException(CurrentLocation(), L"The device model has no menus", L"");
    ModelLock lock(model_, idle_);
    return menus->GetApplicationViewStates(storeId, progId);
}

std::wstring ControlUIService::GetViewData(std::int32_t storeId, const std::wstring& listOfControls)
{
    ModelLock lock(model_, idle_);
    return Service().GetViewData(storeId, listOfControls);
}

std::wstring ControlUIService::GetViewData(const CUserInfo* user, const std::wstring& progId, std::int32_t storeId,
                                           std::int32_t viewId)
{
    ModelLock lock(model_, idle_);
    return Service().GetViewData(user, progId, storeId, viewId);
}

std::wstring ControlUIService::GetParameterDescription(std::int32_t storeId, std::int32_t parameterId,
                                                       std::int32_t& valueType)
{
    ModelLock lock(model_, idle_);
    return Service().GetParameterDescription(storeId, parameterId, &valueType);
}

void ControlUIService::SetDescriptionOption(std::uint32_t maximumValueAge)
{
    // A model without a service is passed over silently here, where Service() would raise.
    if (IUIService* service = model_.GetUIService()) service->SetDescriptionOption(maximumValueAge);
}

std::wstring ControlUIService::SetEngineeringValue(std::int32_t storeId, std::int32_t parameterId,
                                                   const std::wstring& value)
{
    return SetValue(storeId, parameterId, value, false);
}

std::wstring ControlUIService::SetValueToWrite(std::int32_t storeId, std::int32_t parameterId,
                                               const std::wstring& value)
{
    return SetValue(storeId, parameterId, value, true);
}

std::wstring ControlUIService::SetValue(std::int32_t storeId, std::int32_t parameterId, const std::wstring& value,
                                        bool toWrite)
{
    // The service takes the device-model lock itself; taking it here first lets the frame's
    // thread serve its messages while the worker holds it.
    try {
        // Declared inside the try block, so the lock is already released when the handler logs and
        // looks up the text.
        ModelLock lock(model_, idle_);
        std::wstring error = Service().SetEngineeringValue(storeId, parameterId, value);
        // A refused value has a non-empty error text and gets no mark.
        if (toWrite && error.empty()) MarkPendingWrite(storeId, parameterId);
        return error;
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR, L">>DeviceModel<<");
        return GetLanguageText(L"UISERVICE_UNKNOWN_ERROR").str();
    }
}

// Expects the caller to hold the device-model lock, as it takes none itself.
void ControlUIService::MarkPendingWrite(std::int32_t storeId, std::int32_t parameterId)
{
    IVirtualMemory* store = model_.GetParameters()->GetVirtualMemory(storeId);
    const CParameterBase* parameter = store ? store->LookupParameter(parameterId) : nullptr;
    // A parameter that is not read from the device is left unmarked: the online polling address,
    // parameter 1, has reading switched off when CDTMCoreImpl initializes the model.
    if (parameter && parameter->GetKind() == EPrimitive && parameter->GetReadFromDevice())
        store->MarkPendingWrite(parameterId);
}

void ControlUIService::ExecutePreEditActions(std::int32_t storeId, const std::wstring& listOfControls)
{
    Service().ExecutePreEditActions(storeId, listOfControls);
}

bool ControlUIService::ExecutePostEditAction(std::int32_t storeId, std::int32_t parameterId)
{
    return Service().ExecutePostEditAction(storeId, parameterId);
}

bool ControlUIService::HasPostEditAction(std::int32_t storeId, std::int32_t parameterId)
{
    // An unknown store raises the registry's error.
    IVirtualMemory* store = model_.GetParameters()->GetVirtualMemory(storeId);
    // The cast gives null for a missing parameter as well as for one of another kind, and both
    // answer false.
    auto* parameter = dynamic_cast<CPrimitiveParameter*>(store->LookupParameter(parameterId));
    return parameter && parameter->GetPostEditAction() != 0;
}
