/*
 * Owns the commands by number and keeps the name lookup in step with the map: adding a command
 * registers its name unless the lookup has it already, and removing the command takes the name out
 * again.
 */
#include "DeviceModel/communication/CommandStore.h"

#include "DeviceModel/communication/Command.h"
#include "DeviceModel/model/ICommonServices.h"

CCommandStore::CCommandStore(ICommonServices* commonServices) : commonServices_(commonServices) {}

CCommandStore::~CCommandStore() = default;

std::int32_t CCommandStore::LookupId(std::int32_t number)
{
    // Number 5 gives 30005 and 29998 gives 59998, while 29999 stays 29999.
    return number < 29999 ? 30000 + number : number;
}

bool CCommandStore::AddCommand(CCommand* command, std::int32_t number)
{
    // Checked before the unique_ptr is built, so that a refused command is not deleted.
    if (!command || commands_.count(number) != 0) return false;
    commands_.emplace(number, std::unique_ptr<CCommand>(command));
    if (commonServices_) {
        INameLookup* lookup = commonServices_->GetNameLookup();
        if (!lookup->HasName(command->GetName())) lookup->RegisterName(LookupId(number), command->GetName());
    }
    return true;
}

CCommand* CCommandStore::GetCommand(std::int32_t number) const
{
    auto found = commands_.find(number);
    return found == commands_.end() ? nullptr : found->second.get();
}

void CCommandStore::RemoveCommand(std::int32_t number)
{
    auto found = commands_.find(number);
    if (found == commands_.end()) return;
    // Copied first, because erasing the entry destroys the command that supplies the name.
    const std::wstring name = found->second->GetName();
    commands_.erase(found);
    if (commonServices_) {
        INameLookup* lookup = commonServices_->GetNameLookup();
        if (lookup->HasName(name)) lookup->RemoveName(name);
    }
}
