/*
 * Gives the request and response coders their common ground: it resolves items to primitive
 * parameters, moves parameter bytes in and out of the store under the device-model lock, and
 * measures item lists. The measured length is what the response decoder checks an answer against
 * before it reads any byte, so a change to the grouping rules here has to be matched in both
 * coders.
 */
#include "DeviceModel/communication/CommandDataBase.h"

#include <bit>

#include "DeviceModel/model/IDeviceModelLogger.h"
#include "DeviceModel/parameters/BinaryBuffer.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/ErrorCodes.h"

namespace {
constexpr std::uint32_t kMaxGroupWidth = 4;
}  // namespace

std::uint32_t CCommandDataBase::GetMaskShift(std::uint32_t mask)
{
    // The 32 for an empty mask is no usable shift count for a 32-bit value; the coders branch on
    // mask 0 before they shift.
    return mask == 0 ? 32 : static_cast<std::uint32_t>(std::countr_zero(mask));
}

std::uint32_t CCommandDataBase::GetByteCount(std::uint32_t value)
{
    // Tested from the top down, so the highest non-zero byte decides: 0x010000 gives 3 although
    // its lower bytes are zero.
    if (value > 0xFFFFFF) return 4;
    if (value & 0xFF0000) return 3;
    if (value & 0xFF00) return 2;
    return (value & 0xFF) ? 1 : 0;
}

void CCommandDataBase::ReverseBytes(std::uint8_t* bytes, std::uint32_t n)
{
    if (n > 1) CBinaryBuffer::ReverseBytes(bytes, n);
}

std::uint32_t CCommandDataBase::GroupWidth(const CTransactionItem& item)
{
    // Mask 0x0F covers one byte by itself, but two when the item states width 2. For a non-zero
    // mask the result is at least 1, so width 0 stays free to mean that no group is open.
    const std::uint32_t width =
        item.GetWidth() > 0 ? static_cast<std::uint32_t>(item.GetWidth()) : GetByteCount(item.GetMask());
    // The request coder's group buffer holds 4 bytes, and a wider group would write past it.
    if (width > kMaxGroupWidth) {
        throw CBaseException(CurrentLocation(), ErrorCode::InvalidArgument, L"A bit-field group is wider than 4 bytes");
    }
    return width;
}

CPrimitiveParameter* CCommandDataBase::Resolve(const CTransactionItem& item)
{
    if (item.GetKind() == EItemParameter) return parameters_->FindPrimitiveParameter(item.GetId());
    CParameterBase* found = GetParameterByPath(parameters_, item.GetId(), item.GetPath());
    // The kind is checked before the conversion, since a path may end at a parameter that is not
    // primitive. Callers skip the null.
    if (!found || found->GetKind() != EPrimitive) return nullptr;
    return found->AsPrimitive();
}

std::uint32_t CCommandDataBase::GetParameterSize(CPrimitiveParameter& parameter)
{
    return parameter.GetTransmitSize();
}

std::vector<std::uint8_t> CCommandDataBase::GetParameterData(CPrimitiveParameter& parameter)
{
    CAutoLock guard(parameters_->GetLock());
    // Pointer and size are read under the same lock, so they describe the same value, and the copy
    // stays usable after the lock is gone.
    const std::uint8_t* bytes = parameter.GetTransmitData();
    return std::vector<std::uint8_t>(bytes, bytes + parameter.GetTransmitSize());
}

ParameterIds CCommandDataBase::TakeParameterData(std::int32_t id, const std::uint8_t* bytes, std::uint32_t count)
{
    CAutoLock guard(parameters_->GetLock());
    return parameters_->TakeTransmittedData(id, bytes, count);
}

// An open group is counted only when it closes. Masks 0xF0 and 0x0F followed by a whole parameter
// of 4 bytes give 1 for the shared group and 4 for the parameter, 5 in all.
std::uint32_t CCommandDataBase::GetDataLength(const TransactionItems& items)
{
    std::uint32_t position = 0;
    CodingGroup group;
    for (const CTransactionItem& item : items) {
        if (item.GetKind() == EItemConstant) {
            position += 1;
            continue;
        }
        if (item.GetMask() != 0) {
            const std::uint32_t width = GroupWidth(item);
            if (group.NeedsNewGroup(item.GetMask(), width)) {
                position += group.width;
                group = {width, 0};
            }
            group.mask |= item.GetMask();
            continue;
        }
        position += group.width;
        group = {};
        // An indexed item that leads to no primitive parameter counts nothing, just as the request
        // coder appends nothing for it.
        if (CPrimitiveParameter* parameter = Resolve(item)) position += GetParameterSize(*parameter);
    }
    // Adds the group still open at the end; its width is 0 when there is none.
    return position + group.width;
}

void CCommandDataBase::TraceValue(IDeviceModelLogger* logger, CPrimitiveParameter& parameter)
{
    // Without a logger the text is not made at all, so even a parameter whose text may fail raises
    // nothing here.
    if (!logger) return;
    const bool keeps = logger->Keeps(DeviceModelSeverity::Trace);
    std::wstring text;
    {
        CAutoLock guard(parameters_->GetLock());
        if (!keeps && !parameter.EngineeringValueMayFail()) return;
        text = parameter.GetEngineeringValue();
    }
    logger->Log(DeviceModelSeverity::Trace, L"Parameter name " + parameter.GetName(), text);
}
