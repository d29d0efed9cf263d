/*
 * Ties a method to its own HART library and masks and brackets each run with the communication
 * service's method mode. The constructor wires masks to library and library to base; Execute then
 * leaves the run itself to CMethodBase.
 */
#include "DeviceModel/methods/HARTMethodBase.h"

#include "DeviceModel/communication/IHARTCommunication.h"
#include "DeviceModel/methods/MethodEnvironment.h"

namespace {

// Method mode for the time of one run.
class MethodMode {
public:
    explicit MethodMode(IHARTCommunication* hart) : m_hart(hart)
    {
        if (m_hart) m_hart->SetMethodMode(true);
    }
    ~MethodMode()
    {
        if (m_hart) m_hart->SetMethodMode(false);
    }
    // A copy would switch method mode off a second time, possibly while the run still goes on.
    MethodMode(const MethodMode&) = delete;
    MethodMode& operator=(const MethodMode&) = delete;

private:
    IHARTCommunication* m_hart;
};

}  // namespace

// The label is copied into the base, not moved, because the library is built from it afterwards.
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

std::wstring CHARTMethodBase::Execute(const std::wstring& input, const std::wstring& controlKey, IMethod* callingMethod)
{
    auto* environment = dynamic_cast<CHARTMethodEnvironment*>(GetEnvironment());
    // With another kind of environment the guard holds null and the run goes ahead without
    // switching the mode.
    const MethodMode mode(environment ? environment->GetHARTCommunication() : nullptr);
    return CMethodBase::Execute(input, controlKey, callingMethod);
}
