// get_more_status: command 48 on the raw path into the method's buffers.
#pragma once

#include <cstddef>

#include "DeviceModel/methods/HARTBuiltInComBase.h"

class CBuiltInGetMoreStatus : public CHARTBuiltInComBase {
public:
    // At most this many bytes of the answer reach the data buffer.
    static constexpr std::size_t kMaxMoreStatusBytes = 25;

    using CHARTBuiltInComBase::CHARTBuiltInComBase;

    void SetStatusBuffer(std::uint8_t* buffer) { m_statusBuffer = buffer; }
    void SetMoreStatusBuffer(std::uint8_t* buffer, std::size_t size)
    {
        m_dataBuffer = buffer;
        m_dataSize = size;
    }
    // Code 4 without sending anything when the expected device is not connected.
    void Execute() override;

private:
    void FillData(const std::wstring& answer);

    std::uint8_t* m_statusBuffer = nullptr;
    std::uint8_t* m_dataBuffer = nullptr;
    std::size_t m_dataSize = 0;
};
