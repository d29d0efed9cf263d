#include "DeviceModel/communication/CommandDataDisassembler.h"

#include <algorithm>

#include "DeviceModel/communication/ICommunication.h"
#include "DeviceModel/communication/ICommunicationOptimizer.h"
#include "DeviceModel/model/IDeviceModelLogger.h"
#include "DeviceModel/parameters/BinaryBuffer.h"
#include "DeviceModel/parameters/CollectionParameters.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/ErrorCodes.h"

namespace {
constexpr auto kTrace = DeviceModelSeverity::Trace;

// The group's bytes, most significant first, as one value.
std::uint32_t GroupValue(const CBinaryBuffer& response, std::uint32_t position, std::uint32_t width)
{
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < width; ++i) value = (value << 8) | response.ReadUInt8(position + i);
    return value;
}
}  // namespace

// One value taken from the answer: a constant byte, or a parameter's bytes (in the answer
// itself for a whole parameter, in scratch for a masked one).
struct CCommandDataDisassembler::Decoded {
    CTransactionItem* item = nullptr;
    CPrimitiveParameter* parameter = nullptr;
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    std::vector<std::uint8_t> scratch;
    std::uint8_t constant = 0;
};

void CCommandDataDisassembler::DisassembleData(TransactionItems& items, const std::wstring& responseHex)
{
    CBinaryBuffer response;
    response.FromHexString(responseHex);
    const std::uint32_t expected = GetDataLength(items);
    if (response.GetLength() < expected) {
        throw CBaseException(CurrentLocation(), ErrorCode::InvalidCommunicationData,
                             _bstr_t((L"Expected data length:" + std::to_wstring(expected) + L", actual data length: " +
                                      std::to_wstring(response.GetLength()))
                                         .c_str()));
    }
    std::vector<Decoded> decoded = Decode(items, response);
    Store(decoded);
}

std::vector<CCommandDataDisassembler::Decoded> CCommandDataDisassembler::Decode(TransactionItems& items,
                                                                                CBinaryBuffer& response)
{
    std::vector<Decoded> decoded;
    std::uint32_t position = 0;
    CodingGroup group;
    for (CTransactionItem& item : items) {
        Decoded value;
        value.item = &item;
        if (item.GetKind() == EItemConstant) {
            value.constant = response.ReadUInt8(position++);
            decoded.push_back(std::move(value));
            continue;
        }
        value.parameter = ResolveInAnswer(item, decoded);
        if (!value.parameter) continue;
        const std::uint32_t size = GetParameterSize(*value.parameter);
        if (item.GetMask() == 0) {
            position += group.width;
            group = {};
            value.bytes = response.GetData() + position;
            value.size = size;
            if (!value.parameter->IsTransmittedAsStored()) ReverseBytes(response.GetData() + position, size);
            position += size;
        } else {
            const std::uint32_t width = GroupWidth(item);
            if (group.NeedsNewGroup(item.GetMask(), width)) {
                position += group.width;
                group = {width, 0};
            }
            const std::uint32_t field =
                (GroupValue(response, position, width) & item.GetMask()) >> GetMaskShift(item.GetMask());
            value.scratch.assign(size, 0);
            for (std::uint32_t i = 0; i < size && i < 4; ++i) value.scratch[i] = static_cast<std::uint8_t>(field >> (8 * i));
            value.bytes = value.scratch.data();
            value.size = size;
            group.mask |= item.GetMask();
        }
        decoded.push_back(std::move(value));
    }
    return decoded;
}

CPrimitiveParameter* CCommandDataDisassembler::ResolveInAnswer(const CTransactionItem& item,
                                                              const std::vector<Decoded>& decoded)
{
    if (item.GetKind() != EItemIndexedParameter) return Resolve(item);
    MemberPath path = item.GetPath();
    for (MemberSelector& step : path) {
        if (!step.isParameterReference || step.value == -1) continue;
        for (auto earlier = decoded.rbegin(); earlier != decoded.rend(); ++earlier) {
            if (!earlier->parameter || earlier->parameter->GetID() != step.value) continue;
            std::int32_t index = 0;  // the stored order: least significant byte first
            for (std::uint32_t i = std::min<std::uint32_t>(earlier->size, 4); i-- > 0;)
                index = (index << 8) | earlier->bytes[i];
            step = {index, false};
            break;
        }
    }
    // An index that selects no element raises "COLLECTION_PARAMETER_NOT_FOUND" here, before
    // anything of the answer is stored.
    CParameterBase* found = GetParameterByPath(GetParameters(), item.GetId(), path);
    return found && found->GetKind() == EPrimitive ? found->AsPrimitive() : nullptr;
}

void CCommandDataDisassembler::Store(std::vector<Decoded>& decoded)
{
    ICommunicationOptimizer* optimizer = service_ ? service_->GetOptimizer() : nullptr;
    // The controls hear of the answer's values once all of them are stored: a unit's change tells
    // of every value measured in it, and a control that took the notice of a value the same
    // answer brings after its unit would read the old value in the new unit.
    // A value whose trace fails the command is stored all the same: what was stored is told.
    ParameterIds told;
    try {
        for (Decoded& value : decoded) {
            if (!value.parameter) {
                value.item->SetConstant(value.constant);
                Trace(L"A constant was in the response", std::to_wstring(value.constant));
                continue;
            }
            for (const std::int32_t id : TakeParameterData(value.parameter->GetID(), value.bytes, value.size))
                AddOnce(told, id);
            TraceValue(logger_, *value.parameter);
            if (optimizer) {
                const bool whole = value.item->GetKind() == EItemParameter;
                optimizer->SetParameterRead(whole ? value.parameter->GetID() : value.item->GetId());
            }
        }
    } catch (...) {
        TellChanged(*GetParameters(), told);
        throw;
    }
    TellChanged(*GetParameters(), told);
}

void CCommandDataDisassembler::Trace(const std::wstring& description, const std::wstring& text)
{
    if (logger_) logger_->Log(kTrace, description, text);
}
