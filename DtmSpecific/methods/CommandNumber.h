// The HART commands the device methods send by number, named once. In the command table a
// command's number is the key of its row; everywhere else it is one of these names.
#pragma once

#include <cstdint>

namespace QuillonContent::CommandNumber {

// Universal and common-practice commands.
constexpr std::int32_t kReadPrimaryVariable = 1;
constexpr std::int32_t kReadDeviceVariables = 9;
constexpr std::int32_t kReadDeviceInformation = 15;
constexpr std::int32_t kSetUpperRangeValue = 36;
constexpr std::int32_t kSetLowerRangeValue = 37;
constexpr std::int32_t kResetConfigurationChanged = 38;
constexpr std::int32_t kFixLoopCurrent = 40;
constexpr std::int32_t kPerformSelfTest = 41;
constexpr std::int32_t kPerformDeviceReset = 42;
constexpr std::int32_t kSetZero = 43;
constexpr std::int32_t kTrimLoopCurrentZero = 45;
constexpr std::int32_t kTrimLoopCurrentGain = 46;
constexpr std::int32_t kReadAdditionalStatus = 48;
constexpr std::int32_t kSquawk = 72;
constexpr std::int32_t kReadTrimPoints = 80;
constexpr std::int32_t kResetTrim = 83;

// The device's own commands.
constexpr std::int32_t kReadAlarmActions = 132;
constexpr std::int32_t kReadAverages = 133;
constexpr std::int32_t kReadRelaySettings = 144;
constexpr std::int32_t kWriteAlarmSetpoint = 174;
constexpr std::int32_t kWriteAlarmAction = 175;
constexpr std::int32_t kWriteAvgInterval = 176;
constexpr std::int32_t kResetSensor = 179;
constexpr std::int32_t kStartCalibration = 182;
constexpr std::int32_t kAbortCalibration = 183;
constexpr std::int32_t kTakeCalibrationStep = 184;
constexpr std::int32_t kAcknowledgeAlarms = 185;
constexpr std::int32_t kWriteProtectMode = 186;
constexpr std::int32_t kWriteRelaySettings = 188;

}  // namespace QuillonContent::CommandNumber
