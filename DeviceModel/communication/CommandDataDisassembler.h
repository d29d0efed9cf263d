// Decodes the response data bytes of a transaction into the current store.
//
// A short or garbled answer changes no parameter: the whole answer is decoded first, and only
// then are the values handed to the store. Paths of indexed items are therefore resolved with
// the values the store held before the answer (the request presets).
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
    void Store(std::vector<Decoded>& decoded);
    void Trace(const std::wstring& description, const std::wstring& text);

    ICommunication* service_;
    IDeviceModelLogger* logger_;
};
