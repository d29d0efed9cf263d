// Sets a byte flag for the life of the scope.
#pragma once

#include <cstdint>

class CAutoFlag {
public:
    explicit CAutoFlag(std::uint8_t& flag) : flag_(flag) { flag_ = 1; }
    CAutoFlag(const CAutoFlag&) = delete;
    CAutoFlag& operator=(const CAutoFlag&) = delete;
    ~CAutoFlag() { flag_ = 0; }

private:
    std::uint8_t& flag_;
};
