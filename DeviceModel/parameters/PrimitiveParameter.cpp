/*
 * Carries a change of a parameter's value through its hooks: the updaters, then the checker, then
 * the observers. Device bytes enter through SetTransmittedData, which starts OnValueReceived;
 * OnValueWritten is the counterpart for a typed write and also invalidates dependants. The hooks
 * and action ids sit in a Links block that the first call of OwnLinks makes, and reads without one
 * fall back to a shared empty block. Edit actions pass through RunEditAction, which turns an
 * exception into a log entry and false.
 */
#include "DeviceModel/parameters/PrimitiveParameter.h"

#include <cstring>
#include <stdexcept>

#include "DeviceModel/model/IOperations.h"
#include "DeviceModel/model/SharedText.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/IParameterObserver.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "dtm/interfaces/NotificationIds.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "platform/base/ProcessLifetime.h"

namespace {

// The unit that a unit parameter's value gives: an enumeration's label of the value,
// translated, or the value as text.
std::wstring UnitTextOf(const CPrimitiveParameter& unitParameter)
{
    if (const auto* enumeration = dynamic_cast<const CEnumParameter*>(&unitParameter)) {
        return GetLanguageText(enumeration->GetCurrentValueLabel()).str();
    }
    return unitParameter.GetEngineeringValue();
}

}  // namespace

CPrimitiveParameter::CPrimitiveParameter(std::wstring name, IVirtualMemory* store, std::int32_t id)
    : CParameterBase(std::move(name), EPrimitive, store, id), unitText_(&SharedText::Empty())
{
}

CPrimitiveParameter::~CPrimitiveParameter() = default;

CPrimitiveParameter::Links& CPrimitiveParameter::OwnLinks()
{
    if (!links_) links_ = std::make_unique<Links>();
    return *links_;
}

const CPrimitiveParameter::Links& CPrimitiveParameter::NoLinks()
{
    // One empty block serves every parameter without links, so reading allocates nothing. It must
    // stay const, because a change to it would show in all of those parameters.
    static const auto& none = quillon::ProcessLifetime<Links>("a parameter may still be read at exit");
    return none;
}

void CPrimitiveParameter::SetTransmittedData(const std::uint8_t* bytes, std::uint32_t count)
{
    const std::uint32_t size = GetTransmitSize();
    // For a 4-byte value, 3 bytes throw before anything is changed, while 6 are accepted and only
    // the first 4 are compared.
    if (bytes == nullptr || count < size) {
        throw std::invalid_argument("Too few bytes for the parameter value");
    }
    // The old flag is kept for the decision below; the new one is set before the hooks run, so
    // they already find the value valid.
    const bool wasValid = valid_;
    valid_ = true;
    if (std::memcmp(bytes, GetTransmitData(), size) != 0) {
        valueWrapper_->SetRaw(bytes);
        if (OnValueReceived() && GetStore() != nullptr) {
            GetStore()->NotifyParameterChanged(NotificationId::ParameterValueChanged, GetID());
        }
    } else if (!wasValid) {
        // The same bytes arrived for a value that had been invalid, so the hooks run, but the
        // store sends no change notification. If the value was already valid, only the origin is
        // updated.
        OnValueReceived();
    }
    valueOrigin_ = EValueOriginDevice;
}

std::uint32_t CPrimitiveParameter::GetTransmitSize() const
{
    return valueWrapper_->GetSize();
}

const std::uint8_t* CPrimitiveParameter::GetTransmitData() const
{
    return valueWrapper_->GetPointer();
}

const std::uint8_t* CPrimitiveParameter::GetData() const
{
    return valueWrapper_->GetPointer();
}

void CPrimitiveParameter::AddUpdater(CUpdaterBase* updater)
{
    // The parameter takes ownership at once, so the updater is still deleted if making the links
    // or growing the list throws.
    std::unique_ptr<CUpdaterBase> owned(updater);
    OwnLinks().updaters.push_back(std::move(owned));
}

void CPrimitiveParameter::SetChecker(CCheckerBase* checker)
{
    // Owned before OwnLinks can throw. Passing null removes the checker, after which CheckValue
    // gives true.
    std::unique_ptr<CCheckerBase> owned(checker);
    OwnLinks().checker = std::move(owned);
}

bool CPrimitiveParameter::OnValueWritten()
{
    const Links& links = ReadLinks();
    // Having an updater is enough to report a change, whether or not it altered anything.
    bool changed = !links.updaters.empty();
    for (auto& updater : links.updaters) {
        updater->OnWritten();
    }
    for (CPrimitiveParameter* dependant : links.dependants) {
        // A dependant that is not read from the device keeps its validity, as no later read would
        // restore it.
        if (dependant->GetReadFromDevice()) {
            dependant->SetValueValid(false);
            changed = true;
        }
    }
    if (links.checker) {
        std::wstring message;
        // The verdict and the message are dropped here: a refused value stays written and the
        // observers are still told. A caller that needs the verdict calls CheckValue itself.
        CheckValue(message);
    }
    NotifyObservers(true);
    return changed;
}

bool CPrimitiveParameter::OnValueReceived()
{
    const Links& links = ReadLinks();
    const bool changed = !links.updaters.empty();
    for (auto& updater : links.updaters) {
        updater->OnReceived();
    }
    if (links.checker) {
        std::wstring message;
        CheckValue(message);
    }
    NotifyObservers(false);
    return changed;
}

bool CPrimitiveParameter::CheckValue(std::wstring& message)
{
    const Links& links = ReadLinks();
    return links.checker == nullptr || links.checker->Check(*this, message);
}

std::wstring CPrimitiveParameter::GetUnit() const
{
    // A fixed text wins over a unit parameter, even when both are set. The pointer is never null,
    // because the constructor points it at the pooled empty text.
    if (!unitText_->empty()) {
        return GetLanguageText(*unitText_).str();
    }
    if (unitRelation_ != nullptr) {
        return UnitTextOf(*unitRelation_);
    }
    return {};
}

void CPrimitiveParameter::SetPreEditAction(std::int32_t methodId, IOperations* methodLayer)
{
    Links& links = OwnLinks();
    links.preEditAction = methodId;
    links.methodLayer = methodLayer;
    NotifySettingChanged();
}

void CPrimitiveParameter::SetPostEditAction(std::int32_t methodId, IOperations* methodLayer)
{
    // Adds to the list where SetPreEditAction replaces. After calls with 5 and then 7 both methods
    // run in that order, and GetPostEditAction gives 5.
    OwnLinks().postEditActions.emplace_back(methodId, methodLayer);
    NotifySettingChanged();
}

std::int32_t CPrimitiveParameter::GetPostEditAction() const
{
    const auto& actions = ReadLinks().postEditActions;
    return actions.empty() ? 0 : actions.front().first;
}

bool CPrimitiveParameter::ExecutePreEditAction()
{
    const Links& links = ReadLinks();
    // Without a method layer or with method id 0 there is nothing to run, which counts as success.
    if (links.methodLayer == nullptr || links.preEditAction == 0) {
        return true;
    }
    return RunEditAction(links.preEditAction, links.methodLayer,
                         FixedLocation(L"CPrimitiveParameter::ExecutePreEditAction"));
}

bool CPrimitiveParameter::ExecutePostEditAction()
{
    bool succeeded = true;
    for (const auto& [methodId, methodLayer] : ReadLinks().postEditActions) {
        if (methodId != 0 && methodLayer != nullptr &&
            !RunEditAction(methodId, methodLayer, FixedLocation(L"CPrimitiveParameter::ExecutePostEditAction"))) {
            // The loop goes on after a failure: if the second of three methods fails, the third
            // still runs and the result is false.
            succeeded = false;
        }
    }
    return succeeded;
}

bool CPrimitiveParameter::RunEditAction(std::int32_t methodId, IOperations* methodLayer, const LocationLine& where)
{
    try {
        // The key stays empty when there is no store or the store has no observers, and the method
        // runs all the same.
        std::wstring controlKey;
        if (GetStore() != nullptr) {
            const auto observers = GetStore()->GetObservers();
            if (!observers.empty()) {
                controlKey = observers.front();
            }
        }
        return methodLayer->RunMethod(methodId, controlKey);
    } catch (...) {
        // The conversion works on the exception in flight, so it has to stay inside the handler.
        // The location names the calling function rather than this helper.
        const CBaseException error = ConvertCurrentException(
            FixedLocation(where.Function().c_str(), L"PrimitiveParameter", where.Where().line()));
        RuntimeLog(LOG_LEVEL_ERROR, _bstr_t(), error.GetLocation(), error.GetDescription(), error.GetText());
        return false;
    }
}

void CPrimitiveParameter::NotifyObservers(bool written)
{
    const std::int32_t storeId = StoreId();
    for (IParameterObserver* observer : ReadLinks().observers) {
        if (written) {
            observer->OnParameterWritten(GetID(), storeId);
        } else {
            observer->OnParameterReceived(GetID(), storeId);
        }
    }
}

std::int32_t CPrimitiveParameter::StoreId() const
{
    // Observers get 0 as the store id for a parameter that belongs to no store.
    return GetStore() != nullptr ? GetStore()->GetId() : 0;
}

void CPrimitiveParameter::SetHandling(std::int32_t handling)
{
    handling_ = handling;
    NotifySettingChanged();
}

void CPrimitiveParameter::SetVisible(bool visible)
{
    visible_ = visible;
    NotifySettingChanged();
}

void CPrimitiveParameter::SetDynamic(bool dynamic)
{
    dynamic_ = dynamic;
    NotifySettingChanged();
}

void CPrimitiveParameter::SetUnitText(const std::wstring& key)
{
    // Only a pointer to the pooled text is kept, so parameters with the same key share one string
    // and none of them frees it.
    unitText_ = &SharedText::Intern(key);
    NotifySettingChanged();
}

void CPrimitiveParameter::SetUnitRelation(CPrimitiveParameter* unitParameter)
{
    // The unit parameter is not owned and must stay alive while it is linked, since GetUnit reads
    // its value on each call that finds no fixed text. Null removes the link.
    unitRelation_ = unitParameter;
    NotifySettingChanged();
}
