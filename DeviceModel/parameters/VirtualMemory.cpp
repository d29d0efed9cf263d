/*
 * Keeps parameters in a table sorted by id, with their values in one applied byte buffer and,
 * while edits are open, in a working copy of it. A typed write reaches OnValueChanged, which tells
 * the observers through the user-interface manager. Device data comes in through
 * TakeTransmittedData, which holds it back while a write of that parameter is pending. Apply moves
 * the working copy's bytes into the applied buffer, and RemakeCopy throws the edits away. Most
 * operations find their parameter through Position.
 */
#include "DeviceModel/parameters/VirtualMemory.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "DeviceModel/model/ICommonServices.h"
#include "DeviceModel/parameters/INotificationFilter.h"
#include "DeviceModel/parameters/IParameters.h"
#include "DeviceModel/parameters/IUIManager.h"
#include "DeviceModel/parameters/ParameterTexts.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "dtm/interfaces/NotificationIds.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/text/DecimalText.h"

// The initializers run in the order the members are declared, so ownedBuffer_ must stay declared
// ahead of appliedBuffer_, which takes its pointer from it.
CVirtualMemory::CVirtualMemory(CBinaryBuffer* buffer, ICommonServices* commonServices, std::wstring name, bool online)
    : ownedBuffer_(buffer != nullptr ? nullptr : std::make_unique<CBinaryBuffer>()),
      appliedBuffer_(buffer != nullptr ? buffer : ownedBuffer_.get()),
      name_(std::move(name)),
      commonServices_(commonServices),
      online_(online)
{
}

CVirtualMemory::~CVirtualMemory()
{
    parameters_.clear();  // before the buffer they point into
}

void CVirtualMemory::Log(DeviceModelSeverity severity, const std::wstring& description, const std::wstring& text)
{
    if (commonServices_ != nullptr && commonServices_->GetLogger() != nullptr) {
        commonServices_->GetLogger()->Log(severity, description, text);
    }
}

void CVirtualMemory::LogMissing(std::int32_t id)
{
    Log(DeviceModelSeverity::Error, L"Access violation!", ParameterTexts::kIdNotFound.Format({id}));
}

// Answers the first slot whose id is not below the wanted one. With ids 10, 20 and 30, asking for
// 20 gives its slot, 25 gives the slot of 30 and 40 gives the end, so callers must still compare
// the id.
std::vector<CVirtualMemory::Slot>::iterator CVirtualMemory::Position(std::int32_t id)
{
    // Ids arriving in ascending order are placed at the end without a search.
    if (parameters_.empty() || parameters_.back().first < id) {
        return parameters_.end();
    }
    return std::lower_bound(parameters_.begin(), parameters_.end(), id,
                            [](const Slot& slot, std::int32_t wanted) { return slot.first < wanted; });
}

// Takes ownership of a non-null parameter even when it answers false: a refused one is deleted
// here, so the caller must not touch the pointer afterwards.
bool CVirtualMemory::AddParameter(CParameterBase* parameter, std::int32_t id)
{
    if (parameter == nullptr) {
        return false;
    }
    const auto position = Position(id);
    if (position != parameters_.end() && position->first == id) {
        // A second claim on an id would make two parameters answer for one value.
        const std::wstring text = ParameterTexts::kIdDuplicate.Format({id});
        // An id of -1 only softens the log entry to a warning; the duplicate is refused all the
        // same.
        if (id == -1) {
            Log(DeviceModelSeverity::Warning,
                L"Parameter with unknwon address used. Is this is a local varisble in a method?", text);
        } else {
            Log(DeviceModelSeverity::Error, L"Access violation!", text);
        }
        // Must come before the delete, because it reads the offset and size from the parameter's
        // wrapper.
        ReleaseClaim(*parameter);
        delete parameter;
        return false;
    }
    parameters_.emplace(position, id, std::unique_ptr<CParameterBase>(parameter));
    // Holds the order of adding, not the table's order: adding 30 and then 10 leaves 30, 10 here
    // and 10, 30 in the table.
    ids_.push_back(id);
    ++count_;
    return true;
}

void CVirtualMemory::ReleaseClaim(CParameterBase& parameter)
{
    // The refused value was the last one to claim bytes: hand them back, so that the layout
    // stays that of the parameters the store holds.
    auto* primitive = dynamic_cast<CPrimitiveParameter*>(&parameter);
    const CValueWrapper* wrapper = primitive != nullptr ? primitive->GetValueWrapper() : nullptr;
    // An offset into another store's buffer says nothing about this one.
    if (wrapper == nullptr || wrapper->GetStore() != this) {
        return;
    }
    // Summed in 64 bits so that a large offset cannot wrap round. A value at offset 12 with size 4
    // ends at 16: a buffer of length 16 is cut back to 12, while one of length 20 stays, since the
    // last 4 bytes belong to a later claim.
    const std::uint64_t end = std::uint64_t{wrapper->GetOffset()} + wrapper->GetSize();
    if (end == appliedBuffer_->GetLength()) {
        appliedBuffer_->Truncate(wrapper->GetOffset());
    }
}

bool CVirtualMemory::ExistsParameter(std::int32_t id)
{
    return LookupParameter(id) != nullptr;
}

CParameterBase* CVirtualMemory::LookupParameter(std::int32_t id)
{
    const auto found = Position(id);
    return found != parameters_.end() && found->first == id ? found->second.get() : nullptr;
}

// Differs from LookupParameter only in logging a missing id; the answer is still null and nothing
// is thrown.
CParameterBase* CVirtualMemory::GetParameter(std::int32_t id)
{
    CParameterBase* parameter = LookupParameter(id);
    if (parameter == nullptr) {
        LogMissing(id);
    }
    return parameter;
}

CPrimitiveParameter* CVirtualMemory::FindPrimitiveParameter(std::int32_t id)
{
    CParameterBase* parameter = LookupParameter(id);
    if (parameter == nullptr) {
        LogMissing(id);
        throw std::runtime_error("Parameter is unknown");
    }
    if (parameter->GetKind() != EPrimitive) {
        Log(DeviceModelSeverity::Error, L"Type violation!", ParameterTexts::kIdNotFound.Format({id}));
        throw std::runtime_error("Parameter is not of type primitive");
    }
    return parameter->AsPrimitive();
}

// Never answers null: an unknown id or another kind raises in FindPrimitiveParameter, and a null
// from AsPrimitive raises here.
CPrimitiveParameter* CVirtualMemory::GetPrimitiveParameter(std::int32_t id)
{
    CPrimitiveParameter* parameter = FindPrimitiveParameter(id);
    if (parameter == nullptr) {
        throw std::runtime_error("Parameter is unknown");
    }
    return parameter;
}

// Uses the silent lookup, so a missing id, another kind, a missing wrapper and a non-numeric type
// all end in the same exception without a log entry.
CPrimitiveParameter* CVirtualMemory::GetNumericParameter(std::int32_t id)
{
    auto* parameter = dynamic_cast<CPrimitiveParameter*>(LookupParameter(id));
    if (parameter == nullptr || parameter->GetKind() != EPrimitive || parameter->GetValueWrapper() == nullptr ||
        !parameter->GetValueWrapper()->IsNumeric()) {
        throw std::exception();
    }
    return parameter;
}

void CVirtualMemory::SetBuffer(CBinaryBuffer* buffer)
{
    if (buffer == nullptr) {
        throw std::invalid_argument("A parameter store needs a buffer");
    }
    // Switched before the owned buffer is released, so the pointer does not dangle. No bytes are
    // carried over and the wrappers keep their offsets, so the given buffer must already have the
    // matching layout.
    appliedBuffer_ = buffer;
    ownedBuffer_.reset();
}

// Falls back to the applied buffer when there is no working copy. A pointer to the working copy is
// good only until MakeCopy replaces it.
CBinaryBuffer* CVirtualMemory::GetBuffer(bool current)
{
    return current && workingCopy_ ? workingCopy_.get() : appliedBuffer_;
}

void CVirtualMemory::OnValueChanged(std::int32_t id)
{
    auto* parameter = dynamic_cast<CPrimitiveParameter*>(GetParameter(id));
    if (parameter == nullptr || parameter->GetKind() != EPrimitive) {
        return;
    }
    // The parameter itself decides, by its answer, whether the observers hear of the write.
    if (parameter->OnValueWritten()) {
        NotifyParameterChanged(NotificationId::ParameterValueChanged, id);
    }
}

void CVirtualMemory::SetTransmittedData(std::int32_t id, const std::uint8_t* bytes, std::uint32_t count)
{
    for (const std::int32_t told : TakeTransmittedData(id, bytes, count)) {
        NotifyParameterChanged(NotificationId::ParameterNotice, told);
    }
}

// Stores the device's bytes and answers the ids whose display needs a notice, without sending any.
// The answer is empty when a pending write held the data back.
ParameterIds CVirtualMemory::TakeTransmittedData(std::int32_t id, const std::uint8_t* bytes, std::uint32_t count)
{
    CPrimitiveParameter* parameter = GetPrimitiveParameter(id);
    // The user's value waits for its write: what the device held before must not replace it, or
    // the write would send the old value back and the change would be lost without a word.
    if (pendingWrites_.count(id) != 0) return {};
    const std::uint32_t size = parameter->GetTransmitSize();
    // Compared before the new bytes are stored, or they would be compared with themselves. Null or
    // too few bytes count as a change, and the order of the tests keeps memcmp from reading past
    // them: 2 bytes for a size of 4 never reach it.
    const bool unchanged =
        bytes != nullptr && count >= size && std::memcmp(bytes, parameter->GetTransmitData(), size) == 0;
    parameter->SetTransmittedData(bytes, count);
    parameter->SetTimeStamp(CParameterBase::CurrentTime());
    // The parameter is told even when its bytes stayed the same. If 101 depends on 100, changed
    // bytes for 100 give 100, 101 and equal bytes give just 100.
    ParameterIds told{id};
    if (!unchanged) {
        // Parameters measured in a unit that changed must be shown again.
        for (CPrimitiveParameter* dependant : parameter->GetDependants()) {
            told.push_back(dependant->GetID());
        }
    }
    return told;
}

std::uint32_t CVirtualMemory::MarkPendingWrite(std::int32_t id)
{
    GetPrimitiveParameter(id);  // raises for an unknown id, as every store operation does
    // Zero means "no pending write" in GetPendingWrite and "whichever mark" in ClearPendingWrite,
    // so the counter skips it when it wraps.
    if (++lastMark_ == 0) ++lastMark_;
    pendingWrites_[id] = lastMark_;
    return lastMark_;
}

std::uint32_t CVirtualMemory::GetPendingWrite(std::int32_t id)
{
    const auto found = pendingWrites_.find(id);
    return found == pendingWrites_.end() ? 0 : found->second;
}

// A mark removes only its own entry. If a write got mark 5 and a newer edit of the same id got 6,
// clearing with 5 changes nothing, and the newer edit stays protected from device data.
void CVirtualMemory::ClearPendingWrite(std::int32_t id, std::uint32_t mark)
{
    const auto found = pendingWrites_.find(id);
    if (found != pendingWrites_.end() && (mark == 0 || found->second == mark)) pendingWrites_.erase(found);
}

// Null until SetRegistry has been called with a registry.
Threading::CCriticalSection* CVirtualMemory::GetLock()
{
    return registry_ != nullptr ? registry_->GetLock() : nullptr;
}

// A visitor must not add parameters: growing the table would invalidate the running iteration.
template <class Visit>
void CVirtualMemory::ForEachPrimitive(Visit visit)
{
    for (auto& [id, parameter] : parameters_) {
        if (parameter->GetKind() == EPrimitive) {
            if (auto* primitive = parameter->AsPrimitive()) {
                visit(id, *primitive);
            }
        }
    }
}

ParameterIds CVirtualMemory::GetDifferentParameterIds(IVirtualMemory* other)
{
    if (other == nullptr) {
        throw std::invalid_argument("No store to compare with");
    }
    ParameterIds ids;
    ForEachPrimitive([&](std::int32_t id, CPrimitiveParameter& parameter) {
        // Raises when the other store lacks the id, so the other store must hold every primitive
        // parameter of this one. Ids found only there go unnoticed.
        CPrimitiveParameter* counterpart = other->GetPrimitiveParameter(id);
        if (!counterpart->GetValueWrapper()->IsEqual(*parameter.GetValueWrapper())) {
            ids.push_back(id);
        }
    });
    return ids;
}

ParameterIds CVirtualMemory::GetModifiedParameterIds()
{
    ParameterIds ids;
    ForEachPrimitive([&](std::int32_t id, CPrimitiveParameter& parameter) {
        if (!parameter.GetValueWrapper()->IsEqualToCurrent()) {
            ids.push_back(id);
        }
    });
    return ids;
}

void CVirtualMemory::PassToUpdaters(std::int32_t value)
{
    ForEachPrimitive([&](std::int32_t, CPrimitiveParameter& parameter) {
        for (const auto& updater : parameter.GetUpdaters()) {
            // The argument has to be in place before OnWritten runs the updater.
            updater->SetArgument(value);
            updater->OnWritten();
        }
    });
}

void CVirtualMemory::PassToUpdaters(IMenuBuilder* menuBuilder)
{
    ForEachPrimitive([&](std::int32_t, CPrimitiveParameter& parameter) {
        for (const auto& updater : parameter.GetUpdaters()) {
            updater->SetMenuBuilder(menuBuilder);
            updater->OnWritten();
        }
    });
}

void CVirtualMemory::RunUpdaters(bool written)
{
    ForEachPrimitive([&](std::int32_t, CPrimitiveParameter& parameter) {
        for (const auto& updater : parameter.GetUpdaters()) {
            if (written) {
                updater->OnWritten();
            } else {
                updater->OnReceived();
            }
        }
    });
}

ParameterIds CVirtualMemory::GetUpdatedParameterIds()
{
    ParameterIds ids;
    ForEachPrimitive([&](std::int32_t id, CPrimitiveParameter& parameter) {
        if (parameter.HasUpdaters()) {
            ids.push_back(id);
        }
    });
    return ids;
}

ParameterIds CVirtualMemory::GetReadableParameterIds()
{
    ParameterIds ids;
    ForEachPrimitive([&](std::int32_t id, CPrimitiveParameter& parameter) {
        const std::int32_t handling = parameter.GetHandling();
        if (handling == EParameterHandlingRead || handling == EParameterHandlingBoth) {
            ids.push_back(id);
        }
    });
    return ids;
}

void CVirtualMemory::NotifyParameterChanged(std::int32_t code, std::int32_t id)
{
    // The id travels as unsigned text, so -1 becomes 4294967295; the text overload casts it back
    // to the same id.
    Notify(code, id, DecimalText(static_cast<std::uint32_t>(id)));
}

void CVirtualMemory::NotifyParameterChanged(std::int32_t code, const std::wstring& id)
{
    std::uint32_t value = 0;
    try {
        value = CConversions::to_unsigned_long(_bstr_t(id));
    } catch (const std::exception&) {
        // Not a parameter id: every control receives the text as it is.
        if (uiManager_ != nullptr) {
            // Without a numeric id there is nothing to ask the filter about, so it is passed over
            // here.
            for (const std::wstring& key : observers_) {
                uiManager_->Notify(key, code, id);
            }
        }
        return;
    }
    NotifyParameterChanged(code, static_cast<std::int32_t>(value));
}

void CVirtualMemory::Notify(std::int32_t code, std::int32_t id, const std::wstring& text)
{
    if (uiManager_ == nullptr) {
        return;
    }
    for (const std::wstring& key : observers_) {
        if (filter_ == nullptr || filter_->ShallNotify(id, key)) {
            uiManager_->Notify(key, code, text);
        }
    }
}

void CVirtualMemory::MakeCopy()
{
    // Replaces an existing working copy, and edits not yet applied are lost with it.
    workingCopy_ = std::make_unique<CBinaryBuffer>(*appliedBuffer_);
}

bool CVirtualMemory::RemakeCopy()
{
    if (!workingCopy_) {
        return false;
    }
    MakeCopy();
    // Run after the copy is remade, so that the updaters' writes land in the new copy instead of
    // being dropped with the old one.
    RunUpdaters(true);
    return true;
}

bool CVirtualMemory::Apply()
{
    if (!workingCopy_ || appliedBuffer_ == nullptr) {
        return false;
    }
    // Has to be taken before Assign, which makes both buffers equal. The changed flag is only ever
    // set here and stays set over later calls until ResetChanged; the working copy remains open.
    const bool differed = workingCopy_->IsDifferent(*appliedBuffer_);
    if (differed) {
        changed_ = true;
    }
    appliedBuffer_->Assign(*workingCopy_);
    return differed;
}

bool CVirtualMemory::IsModified()
{
    return workingCopy_ && workingCopy_->IsDifferent(*appliedBuffer_);
}

void CVirtualMemory::CopyOut(CBinaryBuffer& buffer)
{
    buffer.Assign(*GetBuffer(true));
}

// Replaces the current buffer's bytes as a whole: OnValueChanged does not run and no observer is
// told.
void CVirtualMemory::CopyIn(const CBinaryBuffer& buffer)
{
    GetBuffer(true)->Assign(buffer);
}
