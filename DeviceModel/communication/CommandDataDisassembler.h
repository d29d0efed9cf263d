// Decodes the response data bytes of a transaction into the current store.
//
// A short or garbled answer changes no parameter: the whole answer is decoded first, and only
// then are the values handed to the store. A path of an indexed item selects with the value the
// answer carries for its selecting parameter when that came earlier in the answer (else with the
// store's value); an answer whose index selects no element fails whole, so that no value lands
// in the wrong parameter and no index is echoed into a later request.
#pragma once

#include <string>

#include "DeviceModel/communication/CommandDataBase.h"

class CBinaryBuffer;
class ICommunication;
class IDeviceModelLogger;

class CCommandDataDisassembler : public CCommandDataBase {
public:
    // The service, whose read optimizer learns every decoded parameter, and the logger may be null.
    CCommandDataDisassembler(CParameters* parameters, ICommunication* service, IDeviceModelLogger* logger)
        : CCommandDataBase(parameters), service_(service), logger_(logger)
    {
    }

    // Bytes beyond the items are ignored. Text that is no hexadecimal byte string, or fewer bytes
    // than the items cover, raises before anything is written (CBaseException 555 "Invalid
    // communication data" for the short answer).
    void DisassembleData(TransactionItems& items, const std::wstring& responseHex);

private:
    struct Decoded;

    std::vector<Decoded> Decode(TransactionItems& items, CBinaryBuffer& response);
    CPrimitiveParameter* ResolveInAnswer(const CTransactionItem& item, const std::vector<Decoded>& decoded);
    void Store(std::vector<Decoded>& decoded);
    void Trace(const std::wstring& description, const std::wstring& text);

    ICommunication* service_;
    IDeviceModelLogger* logger_;
};
