/*
 * Turns the rows of CommandRows() into HART commands and hands them to the assembler and the
 * selector. For each row, in table order, Build creates the command with its items, registers the
 * parameters it reads and writes, files it under its number and attaches its response codes. The
 * codes are not built per command: they come from a process-wide list that runs parallel to the
 * rows. The first failure ends the loop, so later rows are not built.
 */
#include "DtmSpecific/initializers/CommunicationInitializers.h"

#include <memory>
#include <vector>

#include "DeviceModel/communication/CommandAssembler.h"
#include "DeviceModel/communication/CommandIdentifier.h"
#include "DeviceModel/communication/CommandSelector.h"
#include "DeviceModel/communication/HARTCommand.h"
#include "DeviceModel/communication/HARTResponseCode.h"
#include "DtmSpecific/initializers/CommandTables.h"
#include "DtmSpecific/initializers/ContentGuard.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"

using namespace QuillonContent;

namespace {

// Every item and registration of the table lies in transaction 0.
constexpr std::int32_t kTransaction = 0;

void AddRequestItem(CHARTCommand& command, const CommandItem& item)
{
    // A constant's value travels in the id field and is cut to one byte, so only 0 to 255 arrive
    // unchanged; 256 would become 0.
    if (item.kind == CommandItem::Constant)
        command.AddRequestConstant(static_cast<std::uint8_t>(item.id), kTransaction);
    else
        command.AddRequestParameter(item.id, kTransaction, item.mask, -1, 0);
}

void AddResponseItem(CHARTCommand& command, const CommandItem& item)
{
    switch (item.kind) {
    case CommandItem::Constant: command.AddResponseConstant(static_cast<std::uint8_t>(item.id), kTransaction); break;
    case CommandItem::Parameter: command.AddResponseParameter(item.id, kTransaction, item.mask, -1, 0); break;
    case CommandItem::Indexed:
        command.AddResponseIndexedParameter(item.id, item.path, kTransaction, item.mask, -1, 0);
        break;
    }
}

void Register(CCommandSelector& selector, const CommandRow& row)
{
    for (std::int32_t id : row.writes) selector.RegisterCommand(id, row.number, kTransaction, true);
    for (const auto& read : row.reads) {
        CCommandIdentifier identifier(row.number, kTransaction);
        // Preset 0 stands for no preset. The identifier is built anew for each read, so one read's
        // preset cannot carry over to the next.
        if (read.preset != 0) identifier.SetPreset(read.preset, 0);
        selector.RegisterCommand(read.parameter, identifier, false);
    }
}

// Every command row's response codes, built once per process and shared by the commands of
// every DTM.
const std::vector<std::shared_ptr<const CResponseCodeTable::Codes>>& SharedResponseCodes()
{
    static const auto tables = [] {
        std::vector<std::shared_ptr<const CResponseCodeTable::Codes>> built;
        built.reserve(CommandRows().size());
        for (const auto& row : CommandRows()) {
            auto codes = std::make_shared<CResponseCodeTable::Codes>();
            for (const auto& code : row.codes)
                (*codes)[code.code] = std::make_unique<CHARTResponseCode>(code.code, code.type, code.description, L"");
            // A row without codes still gets an entry, because Build finds the table by the row's
            // position.
            built.push_back(std::move(codes));
        }
        return built;
    }();
    return tables;
}

void Build(CCommandAssembler& assembler, CCommandSelector& selector, const CommandRow& row)
{
    auto command = std::make_unique<CHARTCommand>(static_cast<std::uint32_t>(row.number));
    command->AddTransaction(0);
    for (const auto& item : row.request) AddRequestItem(*command, item);
    for (const auto& item : row.response) AddResponseItem(*command, item);
    Register(selector, row);
    CHARTCommand* filed = command.get();
    // The unique_ptr still owns the command here, so a refused number frees it on the throw;
    // ownership is given up only after the assembler has accepted it.
    if (!assembler.AddCommand(filed, row.number))
        throw CBaseException(FixedLocation(L"CCommandInitializer::Initialize"),
                             (L"Command " + std::to_wstring(row.number) + L" is defined twice").c_str(), L"");
    command.release();
    // The index is the row's address minus the start of the table, so the third row gives 2.
    // Therefore row must be a reference into CommandRows() itself; a copy would give a meaningless
    // index.
    filed->ShareResponseCodes(SharedResponseCodes()[static_cast<std::size_t>(&row - CommandRows().data())]);
}

}  // namespace

void CCommandInitializer::Initialize()
{
    const _bstr_t location =
        FixedLocation(L"CCommandInitializer::Initialize", L".\\DtmSpecific\\CommunicationInitializers", __LINE__);
    RunContentBody(location, [this] {
        for (const auto& row : CommandRows()) Build(*m_assembler, *m_selector, row);
    });
}
