// Every command of the device type by number; the name lookup learns each command's name.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

class CCommand;
class ICommonServices;

class CCommandStore {
public:
    // The common services are not owned and may be null (no name registration).
    explicit CCommandStore(ICommonServices* commonServices);
    CCommandStore(const CCommandStore&) = delete;
    CCommandStore& operator=(const CCommandStore&) = delete;
    virtual ~CCommandStore();

    // Takes ownership and returns true; a number already filed keeps its command, the new one
    // stays with the caller and the result is false.
    virtual bool AddCommand(CCommand* command, std::int32_t number);
    // The command, or null.
    virtual CCommand* GetCommand(std::int32_t number) const;
    virtual void RemoveCommand(std::int32_t number);

    // The lookup id of a command: 30000 + number below 29999, else the number itself.
    static std::int32_t LookupId(std::int32_t number);

private:
    ICommonServices* commonServices_;
    std::map<std::int32_t, std::unique_ptr<CCommand>> commands_;
};
