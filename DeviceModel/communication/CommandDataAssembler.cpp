/*
 * Encodes a transaction's items into request bytes, reading each parameter from the current store.
 * A whole parameter is appended at once, while masked ones are gathered in an open group. That
 * group is written when a masked item does not fit it, when a whole parameter follows or when the
 * list ends.
 */
#include "DeviceModel/communication/CommandDataAssembler.h"

#include "DeviceModel/model/IDeviceModelLogger.h"
#include "DeviceModel/parameters/BinaryBuffer.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"

namespace {
constexpr auto kTrace = DeviceModelSeverity::Trace;

// The first four bytes of a value stored least significant byte first.
std::uint32_t LittleEndianValue(const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t value = 0;
    // Bytes 34 12 (hex) give 0x1234. The limit of 4 keeps the shift below 32, beyond which it
    // would be undefined.
    for (std::size_t i = 0; i < bytes.size() && i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return value;
}
}  // namespace

void CCommandDataAssembler::AssembleData(const TransactionItems& items, CBinaryBuffer& output)
{
    OpenGroup open;
    for (const CTransactionItem& item : items) {
        if (item.GetKind() == EItemConstant) {
            output.AppendUInt8(item.GetConstant());
            Trace(L"A constant is added", std::to_wstring(item.GetConstant()));
            continue;
        }
        CPrimitiveParameter* parameter = Resolve(item);
        if (!parameter) continue;
        TraceValue(logger_, *parameter);
        AppendParameter(item, *parameter, open, output);
    }
    // Without this, bit fields at the end of the list would never reach the output.
    CloseGroup(open, output);
}

void CCommandDataAssembler::AppendParameter(const CTransactionItem& item, CPrimitiveParameter& parameter,
                                            OpenGroup& open, CBinaryBuffer& output)
{
    const std::vector<std::uint8_t> data = GetParameterData(parameter);
    if (item.GetMask() == 0) {
        CloseGroup(open, output);
        const std::uint32_t offset = output.Append(data.data(), static_cast<std::uint32_t>(data.size()));
        // The reversal works on the bytes just appended, so the copy is changed and the store is
        // not.
        if (!parameter.IsTransmittedAsStored())
            ReverseBytes(output.GetData() + offset, static_cast<std::uint32_t>(data.size()));
        return;
    }
    const std::uint32_t mask = item.GetMask();
    const std::uint32_t width = GroupWidth(item);
    // Masks 0xF0 and 0x0F share one byte; a second 0x0F overlaps and opens the next group.
    if (open.group.NeedsNewGroup(mask, width)) {
        CloseGroup(open, output);
        open.group = {width, 0};
    }
    const std::uint32_t shift = GetMaskShift(mask);
    // The value is cut to the mask's width before it is placed: 0x15 under mask 0xF0 has shift 4,
    // keeps 0x5 and becomes 0x50.
    const std::uint32_t field = (LittleEndianValue(data) & (mask >> shift)) << shift;
    // The highest byte goes first: with width 2, field 0x1234 puts 0x12 in bytes[0] and 0x34 in
    // bytes[1].
    for (std::uint32_t i = 0; i < width; ++i) open.bytes[i] |= static_cast<std::uint8_t>(field >> (8 * (width - 1 - i)));
    open.group.mask |= mask;
}

void CCommandDataAssembler::CloseGroup(OpenGroup& open, CBinaryBuffer& output)
{
    if (open.group.width > 0) output.Append(open.bytes, open.group.width);
    // The reset also zeroes the bytes, which matters because fields are combined into them with
    // OR.
    open = OpenGroup();
}

void CCommandDataAssembler::Trace(const std::wstring& description, const std::wstring& text)
{
    if (logger_) logger_->Log(kTrace, description, text);
}
