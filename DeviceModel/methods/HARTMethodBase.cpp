#include "DeviceModel/methods/HARTMethodBase.h"

CHARTMethodBase::CHARTMethodBase(CMethodEnvironment* environment, std::int32_t id, std::wstring name,
                                 std::wstring label, std::wstring help, bool workingCopy)
    : CMethodBase(environment, id, std::move(name), label, std::move(help), workingCopy, CurrentStore),
      m_library(std::make_unique<CHARTBuiltInLibrary>(label, environment)),
      m_masks(std::make_unique<CHARTBuiltInMasks>())
{
    m_masks->SetDefaults();
    m_library->SetMasks(m_masks.get());
    SetBuiltInLibrary(m_library.get());
}

CHARTMethodBase::~CHARTMethodBase() = default;
