// The built-in library of the HART methods: the basic entries and the HART status displays.
#pragma once

#include "DeviceModel/methods/BuiltInLibraryBase.h"

class CHARTBuiltInLibrary : public CBuiltInLibraryBase {
public:
    using CBuiltInLibraryBase::CBuiltInLibraryBase;

    // One line per set bit of the bit-enumeration parameter, confirmed by the user.
    void DisplayXmtrStatus(std::int32_t parameterId, std::int32_t value);
};
