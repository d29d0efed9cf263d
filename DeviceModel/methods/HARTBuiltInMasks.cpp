/*
 * Fills and changes the mask block against which answers are tested bit by bit. With the default
 * 0x50 in byte 0, a tested 0x40 matches (0x40 & 0x50 = 0x40), while 0x02 does not.
 */
#include "DeviceModel/methods/HARTBuiltInMasks.h"

CHARTBuiltInMasks::CHARTBuiltInMasks()
{
    SetDefaults();
    m_retryLimit = 3;
}

void CHARTBuiltInMasks::SetDefaults()
{
    // Byte 17 keeps what it holds: nothing gives it a default.
    static constexpr std::uint8_t kDefaults[kByteCount] = {0x50, 0x00, 0x50, 0x00, 0x80, 0x00, 0x80, 0x00,
                                                           0x00, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00,
                                                           0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00};
    // Byte 17 starts at zero through the member's initializer and afterwards survives a reset to
    // the defaults.
    for (std::size_t i = 0; i < kByteCount; ++i)
        if (i != 17) m_bytes[i] = kDefaults[i];
}

// A zero mask shares no bit with any value, so neither abort nor retry can match.
void CHARTBuiltInMasks::IgnoreAllResponseCodes() { m_bytes[0] = m_bytes[1] = 0; }
void CHARTBuiltInMasks::IgnoreAllDeviceStatus() { m_bytes[4] = m_bytes[5] = 0; }
void CHARTBuiltInMasks::IgnoreAllMoreStatusDeviceStatus() { m_bytes[MoreStatusAbort] = 0; }
void CHARTBuiltInMasks::ClearMaskBytes2And3() { m_bytes[2] = m_bytes[3] = 0; }
void CHARTBuiltInMasks::ClearMaskBytes6And11() { m_bytes[6] = m_bytes[11] = 0; }
void CHARTBuiltInMasks::SetMaskByte13() { m_bytes[13] = 0xFF; }
