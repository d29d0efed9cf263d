// The DTM's way to the device model's user-interface service (IUIService) for its own controls:
// layouts, view data, parameter descriptions, setting a value from its text, the edit actions of
// the parameters and the offline control's view states. The service does the work; what this
// adds is the device-model lock and how the frame's thread waits for it.
//
// Threads: the frame's thread asks for documents and sets values; the worker runs the edit
// actions and changes the description option. A document is built and a value set under the
// device-model lock, as the worker writes values from the device under it; the frame's thread
// waits for a busy lock serving its messages, since the worker may hold it while it raises an
// event that this thread has to take. The service's own lock comes after the device-model lock.
// An edit action runs without the device-model lock (and the service runs it without its own):
// it may run a device method that waits for a control, and the control asks for its views on
// the frame's thread meanwhile.
#pragma once

#include <cstdint>
#include <string>

#include "dtm/runtime/threading/Event.h"

class CDeviceModelBase;
class CUserInfo;
class IUIService;

class ControlUIService {
public:
    // The model is borrowed and must outlive this object; its service is looked up at each
    // request.
    explicit ControlUIService(CDeviceModelBase& model);
    ControlUIService(const ControlUIService&) = delete;
    ControlUIService& operator=(const ControlUIService&) = delete;

    // The documents: an unknown store, a model without a service (or, for the view states,
    // without menus) and failures of the service leave as exceptions.
    std::wstring GetLayoutDescription(const CUserInfo* user, const std::wstring& progId, std::int32_t storeId);
    std::wstring GetViewLayoutDescription(const CUserInfo* user, const std::wstring& progId, std::int32_t storeId,
                                          std::int32_t viewId);
    std::wstring GetViewData(std::int32_t storeId, const std::wstring& listOfControls);
    std::wstring GetViewData(const CUserInfo* user, const std::wstring& progId, std::int32_t storeId,
                             std::int32_t viewId);
    std::wstring GetParameterDescription(std::int32_t storeId, std::int32_t parameterId, std::int32_t& valueType);
    // The menu states of the control's views over the store.
    std::wstring GetApplicationViewStates(std::int32_t storeId, const std::wstring& progId);
    // Whether the service writes its layouts from menu trees (and so has view states).
    bool HasMenus() const;

    // The service's error text, empty when the value was taken. Never raises.
    std::wstring SetEngineeringValue(std::int32_t storeId, std::int32_t parameterId, const std::wstring& value);
    // As SetEngineeringValue; a value taken for a parameter the device holds is marked in the
    // store as waiting for its write, under the same hold of the device-model lock, so that no
    // device read lands between the value and its mark.
    std::wstring SetValueToWrite(std::int32_t storeId, std::int32_t parameterId, const std::wstring& value);

    // The service's edit actions, run without the device-model lock.
    void ExecutePreEditActions(std::int32_t storeId, const std::wstring& listOfControls);
    bool ExecutePostEditAction(std::int32_t storeId, std::int32_t parameterId);
    // Whether the parameter is a primitive one of the store with a post-edit action.
    bool HasPostEditAction(std::int32_t storeId, std::int32_t parameterId);
    // The age in seconds up to which a value read from the device counts as current.
    void SetDescriptionOption(std::uint32_t maximumValueAge);

private:
    IUIService& Service() const;
    std::wstring SetValue(std::int32_t storeId, std::int32_t parameterId, const std::wstring& value, bool toWrite);
    void MarkPendingWrite(std::int32_t storeId, std::int32_t parameterId);
    class ModelLock;

    CDeviceModelBase& model_;
    Threading::CEvent idle_{true, false};  // never set: the pause of a wait for the device-model lock
};
