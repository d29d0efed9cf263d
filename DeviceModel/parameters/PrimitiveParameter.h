// The base of every parameter with a stored value: its value type and wrapper, the flags the
// user interface and the communication read, its unit, its action methods and the hooks that
// run when its value changes.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "DeviceModel/parameters/ParameterBase.h"
#include "DeviceModel/parameters/ParameterHooks.h"
#include "DeviceModel/parameters/PrimitiveParameterVisitor.h"
#include "DeviceModel/parameters/ValueWrapper.h"
#include "dtm/runtime/errors/LocationLine.h"

class IParameterObserver;

enum EParameterHandling : std::int32_t {
    EParameterHandlingRead = 0,
    EParameterHandlingWrite = 1,
    EParameterHandlingBoth = 2,
    EParameterHandlingNone = 3,
};

// What last set the value.
enum EValueOrigin : std::int32_t {
    EValueOriginNone = 0,
    EValueOriginText = 1,
    EValueOriginDevice = 4,
};

class CPrimitiveParameter : public CParameterBase, public IParameterAction {
public:
    using PostEditAction = std::pair<std::int32_t, IOperations*>;

    CPrimitiveParameter(std::wstring name, IVirtualMemory* store, std::int32_t id);
    ~CPrimitiveParameter() override;

    CPrimitiveParameter* AsPrimitive() override { return this; }

    // Device bytes: both buffers take them when they differ from the applied value, the value
    // becomes valid and its origin the device.
    void SetTransmittedData(const std::uint8_t* bytes, std::uint32_t count) override;
    std::uint32_t GetTransmitSize() const override;
    const std::uint8_t* GetTransmitData() const override;
    const std::uint8_t* GetData() const override;

    virtual std::int32_t GetValueType() const { return valueType_; }
    // Calls the visitor's function for this parameter's class.
    virtual void Accept(IPrimitiveParameterVisitor& visitor) { visitor.Visit(*this); }
    // Whether making GetEngineeringValue can raise an error. A class that does not say
    // otherwise is taken to fail sometimes: who makes the text only when it is needed must
    // still make it when it may fail, so that the failure stays where it was.
    virtual bool EngineeringValueMayFail() const { return true; }
    virtual void AddUpdater(CUpdaterBase* updater);
    // Replaces (and deletes) the previous checker.
    virtual void SetChecker(CCheckerBase* checker);
    // After a typed write: runs the updaters, invalidates dependants read from the device,
    // asks the checker and tells the observers. True when updaters ran or a dependant was
    // invalidated (the store then sends change code 130).
    virtual bool OnValueWritten();
    // After device data changed the value: updaters, checker, observers. True when updaters ran.
    virtual bool OnValueReceived();
    virtual std::wstring GetUnitText() const { return *unitText_; }
    // Writes the type's default value.
    virtual void ApplyDefaultValue() = 0;
    // The checker's verdict on the value; true without a checker.
    virtual bool CheckValue(std::wstring& message);
    // Forgets the last text the value refused, which a kind may keep to report it: the parameter
    // then says what its value says. Nothing for a kind that keeps none.
    virtual void ForgetRefusedText() {}

    CValueWrapper* GetValueWrapper() const override { return valueWrapper_.get(); }
    // The unit shown: the translated fixed unit text, else the unit parameter's value label
    // (an enumeration) or value text, else empty.
    std::wstring GetUnit() const override;

    void SetPreEditAction(std::int32_t methodId, IOperations* methodLayer) override;
    std::int32_t GetPreEditAction() const override { return ReadLinks().preEditAction; }
    void SetPostEditAction(std::int32_t methodId, IOperations* methodLayer) override;
    std::int32_t GetPostEditAction() const override;
    void SetPreReadAction(std::int32_t methodId) override { OwnLinks().preReadAction = methodId; }
    std::int32_t GetPreReadAction() const override { return ReadLinks().preReadAction; }
    void SetPreWriteAction(std::int32_t methodId) override { OwnLinks().preWriteAction = methodId; }
    std::int32_t GetPreWriteAction() const override { return ReadLinks().preWriteAction; }
    void SetPostReadAction(std::int32_t methodId) override { OwnLinks().postReadAction = methodId; }
    std::int32_t GetPostReadAction() const override { return ReadLinks().postReadAction; }
    void SetPostWriteAction(std::int32_t methodId) override { OwnLinks().postWriteAction = methodId; }
    std::int32_t GetPostWriteAction() const override { return ReadLinks().postWriteAction; }
    const std::vector<PostEditAction>& GetPostEditActions() const { return ReadLinks().postEditActions; }

    // Runs the pre-edit method for the store's first observer; true when there is none.
    // Failures are logged and give false.
    bool ExecutePreEditAction();
    // Runs every post-edit method in order; false when one failed, the others still run.
    bool ExecutePostEditAction();

    std::int32_t GetHandling() const { return handling_; }
    void SetHandling(std::int32_t handling);
    bool IsVisible() const { return visible_; }
    void SetVisible(bool visible);
    bool IsDynamic() const { return dynamic_; }
    void SetDynamic(bool dynamic);
    bool IsValueValid() const { return valid_; }
    void SetValueValid(bool valid) { valid_ = valid; }
    bool IsTransmittedAsStored() const { return transmittedAsStored_; }
    std::int32_t GetValueOrigin() const { return valueOrigin_; }

    void SetUnitText(const std::wstring& key);
    bool HasUnitRelation() const { return unitRelation_ != nullptr; }
    CPrimitiveParameter* GetUnitRelation() const { return unitRelation_; }
    void SetUnitRelation(CPrimitiveParameter* unitParameter);
    void AddDependant(CPrimitiveParameter* dependant) { OwnLinks().dependants.push_back(dependant); }
    bool HasDependants() const { return !ReadLinks().dependants.empty(); }
    const std::vector<CPrimitiveParameter*>& GetDependants() const { return ReadLinks().dependants; }

    bool HasUpdaters() const { return !ReadLinks().updaters.empty(); }
    const std::vector<std::unique_ptr<CUpdaterBase>>& GetUpdaters() const { return ReadLinks().updaters; }
    bool HasChecker() const { return ReadLinks().checker != nullptr; }
    void AddParameterObserver(IParameterObserver* observer) { OwnLinks().observers.push_back(observer); }

protected:
    // Called by the typed constructors.
    void SetValueType(std::int32_t valueType) { valueType_ = valueType; }
    void SetValueWrapper(std::unique_ptr<CValueWrapper> wrapper) { valueWrapper_ = std::move(wrapper); }
    // Numbers travel most significant byte first, so the command coding reverses them.
    void SetTransmittedAsStored(bool asStored) { transmittedAsStored_ = asStored; }
    void SetValueOrigin(std::int32_t origin) { valueOrigin_ = origin; }

private:
    // A failure is logged with the fixed location's function, this file's short name and its line.
    bool RunEditAction(std::int32_t methodId, IOperations* methodLayer, const LocationLine& where);
    void NotifyObservers(bool written);
    std::int32_t StoreId() const;

    // What few parameters have (edit and transfer actions, updaters, a checker, dependants,
    // observers): made on first use, so that the many parameters without any stay small.
    struct Links {
        std::vector<std::unique_ptr<CUpdaterBase>> updaters;
        std::unique_ptr<CCheckerBase> checker;
        std::int32_t preEditAction = 0;
        std::int32_t preReadAction = 0;
        std::int32_t preWriteAction = 0;
        std::int32_t postReadAction = 0;
        std::int32_t postWriteAction = 0;
        std::vector<PostEditAction> postEditActions;
        std::vector<CPrimitiveParameter*> dependants;
        IOperations* methodLayer = nullptr;
        std::vector<IParameterObserver*> observers;
    };
    Links& OwnLinks();
    const Links& ReadLinks() const { return links_ ? *links_ : NoLinks(); }
    static const Links& NoLinks();

    std::int32_t valueType_ = 0;
    std::unique_ptr<CValueWrapper> valueWrapper_;
    std::unique_ptr<Links> links_;
    const std::wstring* unitText_;  // pooled, as the keys are
    CPrimitiveParameter* unitRelation_ = nullptr;
    std::int32_t handling_ = EParameterHandlingBoth;
    std::int32_t valueOrigin_ = EValueOriginNone;
    bool dynamic_ = false;
    bool visible_ = true;
    bool valid_ = true;
    bool transmittedAsStored_ = true;
};
