// The base of the built-ins that run without the user: a result and one run.
#pragma once

#include <cstdint>

class CBuiltInBasicBase {
public:
    virtual ~CBuiltInBasicBase() = default;

    virtual void Execute() {}
    std::int32_t GetResult() const { return m_result; }

protected:
    void SetResult(std::int32_t result) { m_result = result; }

private:
    std::int32_t m_result = 0;
};
