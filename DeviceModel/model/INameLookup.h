// The device model's map between the device-description names of parameters and methods and
// their ids.
#pragma once

#include <cstdint>
#include <string>

class INameLookup {
public:
    virtual ~INameLookup() = default;

    // The name registered for the id, or "No name for <id>"; never throws.
    virtual std::wstring GetNameForID(std::int32_t id) const = 0;
    // The id registered for the name; an unknown name throws CBaseException (code 512).
    virtual std::int32_t GetIDForName(const std::wstring& name) const = 0;
    // Records each direction that has no entry yet; nothing is replaced.
    virtual void RegisterName(std::int32_t id, const std::wstring& name) = 0;
    // Forgets the name and the name of the id it was registered with.
    virtual void RemoveName(const std::wstring& name) = 0;
    virtual bool HasName(const std::wstring& name) const = 0;
    virtual bool HasID(std::int32_t id) const = 0;
};
