// Builds the request data bytes of a transaction from the current store.
#pragma once

#include "DeviceModel/communication/CommandDataBase.h"

class CBinaryBuffer;
class IDeviceModelLogger;

class CCommandDataAssembler : public CCommandDataBase {
public:
    // The logger may be null (no trace).
    CCommandDataAssembler(CParameters* parameters, IDeviceModelLogger* logger)
        : CCommandDataBase(parameters), logger_(logger)
    {
    }

    // Appends the bytes of the items to the output, most significant byte first. An indexed
    // item whose path leads to no primitive parameter adds nothing.
    void AssembleData(const TransactionItems& items, CBinaryBuffer& output);

private:
    struct OpenGroup {
        CodingGroup group;
        std::uint8_t bytes[4] = {};
    };

    void AppendParameter(const CTransactionItem& item, CPrimitiveParameter& parameter, OpenGroup& open,
                         CBinaryBuffer& output);
    static void CloseGroup(OpenGroup& open, CBinaryBuffer& output);
    void Trace(const std::wstring& description, const std::wstring& text);

    IDeviceModelLogger* logger_;
};
