// What the DTM's own controls ask of the device model's user-interface description: layouts,
// view data, parameter descriptions, setting a value from its text, the edit actions of the
// parameters and the offline control's view states. Every use of the device model's menu
// trees, view builder and description builders by the device DTM goes through here.
//
// Threads: the frame's thread asks for documents and sets values; the worker runs the edit
// actions and changes the description option. A document is built and a value set under the
// device-model lock, as the worker writes values from the device under it; the frame's thread
// waits for a busy lock serving its messages, since the worker may hold it while it raises an
// event that this thread has to take. The builders work on the store of the request they
// serve, so one lock of the service (taken after the device-model lock) keeps requests apart.
// An edit action runs without either: it may run a device method that waits for a control,
// and the control asks for its views on the frame's thread meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "dtm/runtime/threading/Event.h"

class CDeviceModelBase;
class CParameterDescriptionBuilder;
class CUserInfo;
class CViewBuilder;

class ControlUIService {
public:
    // The model is borrowed and must outlive the service; its stores and menus are read at
    // each request.
    explicit ControlUIService(CDeviceModelBase& model);
    ~ControlUIService();
    ControlUIService(const ControlUIService&) = delete;
    ControlUIService& operator=(const ControlUIService&) = delete;

    // The documents: an unknown store, a model without menus and failures of the builders
    // leave as exceptions.
    std::wstring GetLayoutDescription(const CUserInfo* user, const std::wstring& progId, std::int32_t storeId);
    std::wstring GetViewLayoutDescription(const CUserInfo* user, const std::wstring& progId, std::int32_t storeId,
                                          std::int32_t viewId);
    std::wstring GetViewData(std::int32_t storeId, const std::wstring& listOfControls);
    std::wstring GetViewData(const CUserInfo* user, const std::wstring& progId, std::int32_t storeId,
                             std::int32_t viewId);
    std::wstring GetParameterDescription(std::int32_t storeId, std::int32_t parameterId, std::int32_t& valueType);
    // The menu states of the control's views over the store.
    std::wstring GetApplicationViewStates(std::int32_t storeId, const std::wstring& progId);
    bool HasMenus() const;

    // Sets the value from its text under the device-model lock; the error text, empty when the
    // value was taken. Never raises.
    std::wstring SetEngineeringValue(std::int32_t storeId, std::int32_t parameterId, const std::wstring& value);

    // The pre-edit actions of the listed controls' parameters, in list order; a control whose
    // action cannot run is passed over.
    void ExecutePreEditActions(std::int32_t storeId, const std::wstring& listOfControls);
    // Whether the parameter's post-edit action ran without failure (false for no parameter).
    bool ExecutePostEditAction(std::int32_t storeId, std::int32_t parameterId);
    // Whether the parameter is a primitive one of the store with a post-edit action.
    bool HasPostEditAction(std::int32_t storeId, std::int32_t parameterId);
    // The age in seconds up to which a value read from the device counts as current.
    void SetDescriptionOption(std::uint32_t maximumValueAge);

private:
    // Under lock_: the builders, made at the first request.
    void MakeBuilders();
    class ModelLock;

    CDeviceModelBase& model_;
    mutable std::mutex lock_;
    Threading::CEvent idle_{true, false};  // never set: the pause of a wait for the device-model lock
    std::unique_ptr<CParameterDescriptionBuilder> standard_;         // guarded by lock_
    std::unique_ptr<CParameterDescriptionBuilder> instanceDataset_;  // guarded by lock_
    std::unique_ptr<CViewBuilder> viewBuilder_;                      // guarded by lock_
    std::uint32_t maximumValueAge_ = 10;                             // guarded by lock_
};
