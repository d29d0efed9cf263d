// What the request and response coders share: finding an item's parameter in the current
// store, the bit-field groups of masked items and the length of an item list on the wire.
//
// HART data travels most significant byte first while the stores hold numbers least significant
// byte first: a whole parameter that is not transmitted as stored has its bytes reversed between
// store and wire. A masked item places the parameter's value into the bits of its mask within a
// group of bytes that consecutive masked items share while their masks do not overlap.
#pragma once

#include <cstdint>
#include <vector>

#include "DeviceModel/communication/Transaction.h"
#include "DeviceModel/parameters/IVirtualMemory.h"

class CParameters;
class CPrimitiveParameter;
class IDeviceModelLogger;

class CCommandDataBase {
public:
    // The registry is not owned; every lookup goes to its current store.
    explicit CCommandDataBase(CParameters* parameters) : parameters_(parameters) {}
    virtual ~CCommandDataBase() = default;

    // Bytes the items cover on the wire.
    std::uint32_t GetDataLength(const TransactionItems& items);

    // Zero bits below the lowest set bit; 32 for 0.
    static std::uint32_t GetMaskShift(std::uint32_t mask);
    // Bytes up to the highest non-zero byte of the value; 0 for 0.
    static std::uint32_t GetByteCount(std::uint32_t value);
    static void ReverseBytes(std::uint8_t* bytes, std::uint32_t n);

protected:
    // A masked item's group width: its own, else the byte count of its mask. Wider than 4 bytes
    // is refused with CBaseException 551.
    static std::uint32_t GroupWidth(const CTransactionItem& item);
    // The item's parameter: by id for a whole-parameter item ("Parameter is unknown" or "Parameter
    // is not of type primitive" for one the store lacks), along the path for an indexed one (null
    // when the path does not lead to a primitive parameter).
    CPrimitiveParameter* Resolve(const CTransactionItem& item);
    std::uint32_t GetParameterSize(CPrimitiveParameter& parameter);
    // A copy of the parameter's transmit bytes, taken under the device-model lock.
    std::vector<std::uint8_t> GetParameterData(CPrimitiveParameter& parameter);
    // Hands device bytes to the current store under the device-model lock, without telling the
    // controls: the ids to tell once the caller has stored all it stores.
    ParameterIds TakeParameterData(std::int32_t id, const std::uint8_t* bytes, std::uint32_t count);
    // The trace entry of a value: "Parameter name " and the name, with the engineering text. The
    // text is made only for a logger that keeps traces (making it is most of a value's
    // decoding), except for a parameter whose text may fail to be made: its failure fails the
    // command whatever the log keeps. The text is read under the device-model lock, as a
    // control's thread may set a value of the same store meanwhile; it is logged outside it.
    void TraceValue(IDeviceModelLogger* logger, CPrimitiveParameter& parameter);
    CParameters* GetParameters() const { return parameters_; }

private:
    CParameters* parameters_;
};

// The open bit-field group of one walk over an item list.
struct CodingGroup {
    std::uint32_t width = 0;  // 0: no group open
    std::uint32_t mask = 0;   // the masks placed so far

    // Whether a masked item of this mask and width needs a new group.
    bool NeedsNewGroup(std::uint32_t itemMask, std::uint32_t itemWidth) const
    {
        return (mask & itemMask) != 0 || width < itemWidth;
    }
};
