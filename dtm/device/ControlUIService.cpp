#include "dtm/device/ControlUIService.h"

#include <stdexcept>

#include "DeviceModel/device/DeviceModelBase.h"
#include "DeviceModel/parameters/IParameters.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/ui/MenuBuilder.h"
#include "DeviceModel/ui/ParameterDescriptionBuilder.h"
#include "DeviceModel/ui/ViewBuilder.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/threading/MessageLoop.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"

namespace {

constexpr wchar_t kContext[] = L">>DeviceModel<<";

CMenuBuilder& MenusOf(const CDeviceModelBase& model)
{
    CMenuBuilder* menus = model.GetMenuBuilder();
    if (!menus)
        throw CBaseException(FormatLocation(L"ControlUIService::MenusOf"), L"The device model has no menus", L"");
    return *menus;
}

IVirtualMemory* StoreOf(CDeviceModelBase& model, std::int32_t storeId)
{
    return model.GetParameters()->GetVirtualMemory(storeId);  // an unknown id raises
}

CPrimitiveParameter* PrimitiveOf(CDeviceModelBase& model, std::int32_t storeId, std::int32_t parameterId)
{
    return dynamic_cast<CPrimitiveParameter*>(StoreOf(model, storeId)->LookupParameter(parameterId));
}

}  // namespace

// Holds the device-model lock for the scope; a busy lock is waited for serving the thread's
// messages.
class ControlUIService::ModelLock {
public:
    ModelLock(CDeviceModelBase& model, Threading::CEvent& idle) : lock_(model.GetParameters()->GetLock())
    {
        while (!lock_->TryEnter()) WaitForObjectWithMessageLoop(idle.GetHandle(), 1);
    }
    ~ModelLock() { lock_->Leave(); }
    ModelLock(const ModelLock&) = delete;
    ModelLock& operator=(const ModelLock&) = delete;

private:
    Threading::CCriticalSection* lock_;
};

ControlUIService::ControlUIService(CDeviceModelBase& model) : model_(model) {}

ControlUIService::~ControlUIService() = default;

void ControlUIService::MakeBuilders()
{
    if (viewBuilder_) return;
    IParameters* stores = model_.GetParameters();
    standard_ = std::make_unique<CParameterDescriptionBuilder>(stores->GetCurrentVirtualMemory());
    standard_->SetDescriptionOption(maximumValueAge_);
    instanceDataset_ = std::make_unique<CParameterDescriptionBuilder>(stores->GetVirtualMemory(1));
    viewBuilder_ = std::make_unique<CViewBuilder>(stores->GetCurrentVirtualMemory(), standard_.get(),
                                                  instanceDataset_.get(), model_.GetOperations());
}

bool ControlUIService::HasMenus() const { return model_.GetMenuBuilder() != nullptr; }

std::wstring ControlUIService::GetLayoutDescription(const CUserInfo* user, const std::wstring& progId,
                                                    std::int32_t storeId)
{
    ModelLock model(model_, idle_);
    std::lock_guard<std::mutex> lock(lock_);
    return MenusOf(model_).GetLayoutDescription(user, progId, storeId);
}

std::wstring ControlUIService::GetViewLayoutDescription(const CUserInfo* user, const std::wstring& progId,
                                                        std::int32_t storeId, std::int32_t viewId)
{
    ModelLock model(model_, idle_);
    std::lock_guard<std::mutex> lock(lock_);
    return MenusOf(model_).GetViewLayoutDescription(user, progId, storeId, viewId);
}

std::wstring ControlUIService::GetApplicationViewStates(std::int32_t storeId, const std::wstring& progId)
{
    ModelLock model(model_, idle_);
    std::lock_guard<std::mutex> lock(lock_);
    return MenusOf(model_).GetApplicationViewStates(storeId, progId);
}

std::wstring ControlUIService::GetViewData(std::int32_t storeId, const std::wstring& listOfControls)
{
    ModelLock model(model_, idle_);
    std::lock_guard<std::mutex> lock(lock_);
    MakeBuilders();
    viewBuilder_->SetVirtualMemory(StoreOf(model_, storeId));
    return viewBuilder_->GetViewData(listOfControls);
}

std::wstring ControlUIService::GetViewData(const CUserInfo* user, const std::wstring& progId, std::int32_t storeId,
                                           std::int32_t viewId)
{
    ModelLock model(model_, idle_);
    std::lock_guard<std::mutex> lock(lock_);
    const std::wstring layout = MenusOf(model_).GetViewLayoutDescription(user, progId, storeId, viewId);
    MakeBuilders();
    viewBuilder_->SetVirtualMemory(StoreOf(model_, storeId));
    return viewBuilder_->GetViewData(layout, viewId);
}

std::wstring ControlUIService::GetParameterDescription(std::int32_t storeId, std::int32_t parameterId,
                                                       std::int32_t& valueType)
{
    ModelLock model(model_, idle_);
    std::lock_guard<std::mutex> lock(lock_);
    MakeBuilders();
    standard_->SetVirtualMemory(StoreOf(model_, storeId));
    return standard_->GetCustomParameterDescription(static_cast<std::uint32_t>(parameterId), valueType);
}

void ControlUIService::SetDescriptionOption(std::uint32_t maximumValueAge)
{
    std::lock_guard<std::mutex> lock(lock_);
    maximumValueAge_ = maximumValueAge;
    if (standard_) standard_->SetDescriptionOption(maximumValueAge);
}

std::wstring ControlUIService::SetEngineeringValue(std::int32_t storeId, std::int32_t parameterId,
                                                   const std::wstring& value)
{
    const wchar_t* const location = L"ControlUIService::SetEngineeringValue";
    std::wstring error;
    try {
        ModelLock lock(model_, idle_);
        CParameterBase* parameter = StoreOf(model_, storeId)->LookupParameter(parameterId);
        if (!parameter) {
            error = GetLanguageText(L"UISERVICE_NONEXISTENT_PARAM").str();
            RuntimeLog(LOG_LEVEL_ERROR, kContext, FormatLocation(location), error.c_str(),
                       (L"ParameterID: " + std::to_wstring(parameterId)).c_str());
            return error;
        }
        if (!parameter->SetFromEngineeringValue(value, error) && error.empty())
            error = GetLanguageText(L"UISERVICE_UNKNOWN_FAIL").str();
    } catch (const std::invalid_argument&) {
        error = GetLanguageText(L"UISERVICE_NONEXISTENT_VIEW").str();
        RuntimeLog(LOG_LEVEL_ERROR, kContext, FormatLocation(location), location, error.c_str());
    } catch (...) {
        error = GetLanguageText(L"UISERVICE_UNKNOWN_ERROR").str();
        LogCaughtException(LOG_LEVEL_ERROR, kContext, location);
    }
    return error;
}

void ControlUIService::ExecutePreEditActions(std::int32_t storeId, const std::wstring& listOfControls)
{
    try {
        XmlDocument list = GetXMLLoader()->LoadFromString(listOfControls.c_str(), false, GetNullNamespaceManager());
        XmlNodeList controls = list.selectNodes(L"/ListOfControls/Control");
        for (long c = 0; c < controls.length(); ++c) {
            try {
                XmlNode tag = controls.item(c).getAttributeNode(L"tag");
                if (!tag) continue;
                const auto id = static_cast<std::int32_t>(CConversions::to_long(tag.text().c_str()));
                if (CPrimitiveParameter* parameter = PrimitiveOf(model_, storeId, id))
                    parameter->ExecutePreEditAction();
            } catch (...) {
                // One control's action does not stop the others'.
            }
        }
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR, L"Error in ExecutePreEditActions()");
    }
}

bool ControlUIService::ExecutePostEditAction(std::int32_t storeId, std::int32_t parameterId)
{
    CPrimitiveParameter* parameter = PrimitiveOf(model_, storeId, parameterId);
    return parameter && parameter->ExecutePostEditAction();
}

bool ControlUIService::HasPostEditAction(std::int32_t storeId, std::int32_t parameterId)
{
    CPrimitiveParameter* parameter = PrimitiveOf(model_, storeId, parameterId);
    return parameter && parameter->GetPostEditAction() != 0;
}
