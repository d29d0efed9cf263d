// The device model's user-interface service: the one object through which the DTM core answers
// its controls' requests for layouts, view data and parameter descriptions, sets values from
// their text and runs the parameters' pre- and post-edit actions.
//
// Store ids name a store of the parameter registry (1 offline, 2 online); an id without a store
// raises the registry's error out of the operations that read a store. Every operation but the
// edit actions runs under the service's own lock: the frame's thread and the DTM worker both call
// it, and each request re-targets the shared builders to its store. The edit actions run without
// it, since an action's method may wait for a control that asks for its views meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CBrandingManager;
class CUserInfo;
class IParameterDescriptionBuilder;

class IUIService {
public:
    virtual ~IUIService() = default;

    // The ViewData of the controls a ListOfControls names.
    virtual std::wstring GetViewData(std::int32_t storeId, const std::wstring& listOfControls) = 0;
    // The ViewData of one view of the control, as its layout description lists it.
    virtual std::wstring GetViewData(const CUserInfo* userInfo, const std::wstring& progId, std::int32_t storeId,
                                     std::int32_t viewId) = 0;
    // The control's navigation document.
    virtual std::wstring GetLayoutDescription(const CUserInfo* userInfo, const std::wstring& progId,
                                              std::int32_t storeId) = 0;
    // The control's document holding one view.
    virtual std::wstring GetViewLayoutDescription(const CUserInfo* userInfo, const std::wstring& progId,
                                                  std::int32_t storeId, std::int32_t viewId) = 0;
    // The ControlData of the parameter and the class of control it needs (EParameterType); a
    // null place for the type gives "<ControlData />".
    virtual std::wstring GetParameterDescription(std::int32_t storeId, std::int32_t parameterId,
                                                 std::int32_t* parameterType) = 0;
    virtual std::wstring GetParameterDescription(std::int32_t storeId, std::int32_t parameterId) = 0;
    // Sets the parameter from the user's text; the error text, empty on success. Never throws.
    virtual std::wstring SetEngineeringValue(std::int32_t storeId, std::int32_t parameterId,
                                             const std::wstring& value) = 0;
    // Replaces the standard description builder; the service owns the new one.
    virtual void SetParameterDescriptionBuilder(std::unique_ptr<IParameterDescriptionBuilder> builder) = 0;
    // The pre-edit actions of the parameters of one view of a layout description, or of a list
    // of controls. Never throw; a control that fails is skipped.
    virtual void ExecutePreEditActions(std::int32_t storeId, const std::wstring& layoutDescription,
                                       std::int32_t viewId) = 0;
    virtual void ExecutePreEditActions(std::int32_t storeId, const std::wstring& listOfControls) = 0;
    // True when the parameter's post-edit action ran without failure.
    virtual bool ExecutePostEditAction(std::int32_t storeId, std::int32_t parameterId) = 0;
    // Not owned; the DTM core hands its branding over once the device model is built.
    virtual void SetBrandingManager(CBrandingManager* branding) = 0;
    // How old, in seconds, an online value may be and still count as available.
    virtual void SetDescriptionOption(std::uint32_t maximumValueAge) = 0;
};
