// All methods of the device, by id; it owns them and enters their names in the name lookup.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "DeviceModel/model/IMethod.h"

class ICommonServices;

class CMethodStore {
public:
    explicit CMethodStore(ICommonServices* commonServices) : m_commonServices(commonServices) {}
    ~CMethodStore();
    CMethodStore(const CMethodStore&) = delete;
    CMethodStore& operator=(const CMethodStore&) = delete;

    // Takes ownership. A second method under an id replaces (and deletes) the first, with an
    // error in the log.
    void AddMethod(std::int32_t id, IMethod* method);
    // Null, with an error in the log, for an id without a method.
    IMethod* GetMethod(std::int32_t id);

private:
    void LogError(const std::wstring& description, const std::wstring& detail);

    std::map<std::int32_t, std::unique_ptr<IMethod>> m_methods;
    ICommonServices* m_commonServices;
};
