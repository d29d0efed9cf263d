// What the sensor trim and its abort method share: the device's calibration parameters and
// commands, and the values their pages embed.
#pragma once

#include <cstdint>

#include "DeviceModel/methods/BuiltInEmbedVarBase.h"

namespace QuillonCalibration {

constexpr std::int32_t kSnsrUnits = 5;
constexpr std::int32_t kSnsrType = 6;
constexpr std::int32_t kCalMode = 42;
constexpr std::int32_t kCalAbort = 43;
constexpr std::int32_t kReadDeviceVariables = 9;
constexpr std::int32_t kStartCalibration = 182;
constexpr std::int32_t kAbortCalibration = 183;
constexpr std::int32_t kTakeCalibrationStep = 184;

// The sensor's units and type, shown in the texts of most calibration pages.
inline const VariableIds kUnitsAndType = {kSnsrUnits, kSnsrType};

}  // namespace QuillonCalibration
