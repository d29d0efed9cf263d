// The base of the built-ins that talk to the device: a result and one run.
#pragma once

#include <cstdint>

class CVirtualMemory;

class CBuiltinComBase {
public:
    explicit CBuiltinComBase(CVirtualMemory* store) : m_store(store) {}
    virtual ~CBuiltinComBase() = default;

    virtual void Execute() = 0;
    std::int32_t GetResult() const { return m_result; }

protected:
    void SetResult(std::int32_t result) { m_result = result; }
    CVirtualMemory* GetStore() const { return m_store; }

private:
    std::int32_t m_result = 0;
    CVirtualMemory* m_store;
};
