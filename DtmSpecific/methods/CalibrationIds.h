// What the sensor trim and its abort method share: the values their pages embed.
#pragma once

#include "DeviceModel/methods/BuiltInEmbedVarBase.h"
#include "DtmSpecific/methods/ParameterId.h"

namespace QuillonCalibration {

// The sensor's units and type, shown in the texts of most calibration pages.
inline const VariableIds kUnitsAndType = {QuillonContent::ParameterId::snsrUnits,
                                          QuillonContent::ParameterId::snsrType};

}  // namespace QuillonCalibration
