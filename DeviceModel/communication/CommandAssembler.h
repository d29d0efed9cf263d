// The command table with its coders: what the communication services ask of a command's data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "DeviceModel/communication/CommandDataAssembler.h"
#include "DeviceModel/communication/CommandDataDisassembler.h"
#include "DeviceModel/communication/CommandIdentifier.h"
#include "DeviceModel/communication/CommandStore.h"

class CCommand;
class CParameters;
class ICommonServices;
class ICommunication;

class CCommandAssembler {
public:
    // None of the three is owned; the common services and the service may be null.
    CCommandAssembler(ICommonServices* commonServices, CParameters* parameters, ICommunication* service);
    CCommandAssembler(const CCommandAssembler&) = delete;
    CCommandAssembler& operator=(const CCommandAssembler&) = delete;
    virtual ~CCommandAssembler();

    CCommand* GetCommand(std::int32_t number) const { return store_.GetCommand(number); }
    // Takes ownership when the number is free (see CCommandStore::AddCommand).
    bool AddCommand(CCommand* command, std::int32_t number) { return store_.AddCommand(command, number); }
    CCommandStore& GetCommandStore() { return store_; }

    // The request data as hex text; empty for a command or transaction the table lacks or a
    // transaction without request items.
    std::wstring GetRequestHexString(std::int32_t commandNumber, std::int32_t transactionNumber);
    // Bytes the response items cover; 0 for a command or transaction the table lacks.
    std::uint32_t GetExpectedResponseLength(const CCommandIdentifier& identifier);
    // Decodes the response data into the current store; nothing for a command or transaction the
    // table lacks. Errors of the decoding leave as they are.
    void AnalyseHexStringByteArray(const std::wstring& responseHex, const CCommandIdentifier& identifier);
    // Marks every response parameter of the command not valid and tells the controls (change
    // code 100). Never throws for parameters the store lacks.
    void InvalidateResponseParameters(const CCommandIdentifier& identifier);

    // The identified transaction, or null.
    CTransaction* FindTransaction(const CCommandIdentifier& identifier) const;

private:
    CParameters* parameters_;
    CCommandStore store_;
    CCommandDataAssembler assembler_;
    CCommandDataDisassembler disassembler_;
};
