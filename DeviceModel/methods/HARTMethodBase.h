// The base of the device's HART methods: its own HART built-in library and masks, and the
// current store of the registry as the store it works on.
#pragma once

#include <memory>

#include "DeviceModel/methods/HARTBuiltInLibrary.h"
#include "DeviceModel/methods/HARTBuiltInMasks.h"
#include "DeviceModel/methods/MethodBase.h"

class CHARTMethodBase : public CMethodBase {
public:
    CHARTMethodBase(CMethodEnvironment* environment, std::int32_t id, std::wstring name, std::wstring label,
                    std::wstring help, bool workingCopy);
    ~CHARTMethodBase() override;

    CHARTBuiltInLibrary& Library() { return *m_library; }
    CHARTBuiltInMasks& Masks() { return *m_masks; }

private:
    std::unique_ptr<CHARTBuiltInLibrary> m_library;
    std::unique_ptr<CHARTBuiltInMasks> m_masks;
};
