// The language keys of the data-set services with their built-in English texts, used when the
// language table has no text for a key or its text does not fit the arguments.
#pragma once

#include "DeviceModel/parameters/ParameterTexts.h"

namespace DataSetTexts {
inline constexpr ParameterText kUploadProgress{L"UPLOAD_SERVICE_PROGRESS", L"Upload from the device"};
inline constexpr ParameterText kDownloadProgress{L"DOWNLOAD_SERVICE_PROGRESS", L"Download to the device"};
inline constexpr ParameterText kUnappliedData{L"DOWNLOAD_SERVICE_UNAPPLIED_DATA",
                                              L"The data set holds changes that are not applied. They are discarded "
                                              L"and the applied values are downloaded."};
inline constexpr ParameterText kConnectedDevice{L"ERROR_CONNECTED_DEVICE",
                                                L"The connected device is not the device this DTM stands for."};
// Formatted with the parameter's name and its id.
inline constexpr ParameterText kErrorReading{L"UPLOAD_SERVICE_ERROR_READING_PARAM",
                                             L"Error reading the parameter %s (%d) from the device."};
// Formatted with the parameter's name.
inline constexpr ParameterText kErrorWriting{L"DOWNLOAD_SERVICE_ERROR_WRITING_PARAM",
                                             L"Error writing the parameter %s to the device."};
}  // namespace DataSetTexts
