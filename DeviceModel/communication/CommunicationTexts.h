// The language keys of the HART communication with their built-in English texts, used when the
// language table has no text for a key or its text does not fit the arguments.
#pragma once

#include "DeviceModel/parameters/ParameterTexts.h"

namespace CommunicationTexts {
inline constexpr ParameterText kNoReadCommand{L"COMMAND_SELECTOR_NO_COMMAND_READ",
                                              L"There is no command to read the parameter."};
inline constexpr ParameterText kNoWriteCommand{L"COMMAND_SELECTOR_NO_COMMAND_WRITE",
                                               L"There is no command to write the parameter."};
// Formatted with the parameter's translated label.
inline constexpr ParameterText kErrorReading{L"COMMUNICATION_SERVICE_ERROR_READING_PARAM",
                                             L"Error reading the parameter %s from the device."};
inline constexpr ParameterText kErrorWriting{L"ERROR_WRITING_PARAM", L"Error writing the parameter %s to the device."};
// Formatted with the parameter id.
inline constexpr ParameterText kParameterMissing{L"COMMUNICATION_SERVICE_PARAM_NOT_EXIST",
                                                 L"The parameter with the id %d does not exist."};
// Formatted with the command number and the translated label of the value it would carry.
inline constexpr ParameterText kCarriedValueNotRead{
    L"COMMUNICATION_SERVICE_VALUE_NOT_READ",
    L"HART command %u also sends %s, which the DTM could not read from the device; the command was not sent."};
inline constexpr ParameterText kDeviceCommunicationError{L"DEVICE_COMMUNICATION_ERROR",
                                                         L"Error during communication with the device."};
inline constexpr ParameterText kCommSyncError{L"COMMUNICATION_SERVICE_ERROR_COMM_SYNC",
                                              L"The command could not be exchanged with the device."};
// Formatted with the command number and the transaction number.
inline constexpr ParameterText kRetriesExceeded{L"COMMUNICATION_HART_RETRIES_EXCEEDED",
                                                L"HART command %u, transaction %d: the device stayed busy."};
// Formatted with the command number, the transaction number, the code and the code's text.
inline constexpr ParameterText kResponseCodeMessage{
    L"HART_COMMUNICATION_SERVICE_RESPONSE_CODE_MESSAGE",
    L"HART command %u, transaction %d answered with response code %d: %s"};
// Formatted with the command number, the transaction number and the code.
inline constexpr ParameterText kUnknownResponseCodeMessage{
    L"HART_COMMUNICATION_SERVICE_UNKNOWN_RESPONSE_CODE",
    L"HART command %u, transaction %d answered with response code %d, which the command does not define."};
// Formatted with the command number, the transaction number and the communication-status byte.
inline constexpr ParameterText kCommunicationErrorMessage{
    L"HART_COMMUNICATION_SERVICE_COMMUNICATION_ERROR",
    L"HART command %u, transaction %d failed with the communication error %d."};
// Formatted with the labels of the values a refused command reads or writes.
inline constexpr ParameterText kCommandCarries{L"COMMUNICATION_SERVICE_COMMAND_CARRIES", L"The command carries %s."};
inline constexpr ParameterText kResponseCodeTitle{L"RESPONSE_CODE", L"Response code"};
inline constexpr ParameterText kIdentification{L"ERROR_IDENTIFICATION",
                                               L"The connected device could not be identified."};
inline constexpr ParameterText kCannotConnect{L"CANNOT_CONNECT_TO_DEVICE", L"Cannot connect to the device."};
inline constexpr ParameterText kErrorReadingCommand0{L"ERROR_READING_COMMAND_0",
                                                     L"Error reading HART command 0 from the device."};
// Formatted with the expected bytes 1, 2 and 5, then the received bytes 1, 2 and 5.
inline constexpr ParameterText kMismatchCommand0{
    L"ERROR_MISMATCH_COMMAND_0",
    L"The connected device is of another type: expected %d, %d, %d; received %d, %d, %d."};
}  // namespace CommunicationTexts
