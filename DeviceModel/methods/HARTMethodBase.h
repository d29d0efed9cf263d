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

    // The run with the HART communication service in method mode, switched off again however
    // the run ends.
    std::wstring Execute(const std::wstring& input, const std::wstring& controlKey, IMethod* callingMethod) override;

    CHARTBuiltInLibrary& Library() { return *m_library; }
    CHARTBuiltInMasks& Masks() { return *m_masks; }

private:
    std::unique_ptr<CHARTBuiltInLibrary> m_library;
    std::unique_ptr<CHARTBuiltInMasks> m_masks;
};
