#include "tests/dtm/core/DTMDoubles.h"

#include "dtm/runtime/text/LanguageSupport.h"

#include <functional>
#include <stdexcept>

#include "platform/fdt/Fdt.h"

DeviceScript* TestDTM::script = nullptr;

void FakeServiceObject::Initialize(IDTMBaseCallback* callback, IDTMBaseCustomization* customization, HINSTANCE module,
                                   CMessageDecoupler* decoupler)
{
    m_script.initializeCalls++;
    m_script.callback = callback;
    m_script.customization = customization;
    m_script.module = module;
    m_script.decoupler = decoupler;
    // Throws only after everything is recorded, so a test can still inspect the arguments of a
    // failed initialization.
    if (m_script.failInitialize)
        throw CBaseException(FormatLocation(L"CDTMBaseImpl::Initialize"), 534, L"CChannelDictionary");
}

IFdtChannelCollection* FakeServiceObject::GetChannelCollection()
{
    // Runs before the pointer is read, so the callback may still replace the collection.
    if (m_script.onGetChannelCollection) m_script.onGetChannelCollection();
    // The caller receives a reference of its own and must release it; null is passed on as it is.
    if (m_script.channels) m_script.channels->AddRef();
    return m_script.channels;
}

void FakeServiceObject::SetState(LONG newState, bool force, const _bstr_t& text)
{
    // A change to the current state never reaches the machine, so it cannot be refused.
    if (newState != m_script.machine.GetState()) m_script.machine.SetState(newState, force, text);
}

void FakeServiceObject::VerifyCondition(DWORD condition)
{
    m_script.machine.VerifyCondition(condition, FormatLocation(L"CDTMBaseImpl::VerifyCondition"));
}

void Throw(Thrown kind)
{
    switch (kind) {
    case Thrown::Nothing:
        break;
    case Thrown::BaseException:
        throw CBaseException(FormatLocation(L"Device::Hook"), 517, L"hook failed");
    case Thrown::ComError:
        throw _com_error(E_ACCESSDENIED);
    case Thrown::Text:
        throw _bstr_t(L"thrown text");
    case Thrown::StdException:
        throw std::runtime_error("standard failure");
    case Thrown::Adapter:
        throw TestAdapterException();
    case Thrown::Other:
        throw 42;
    }
    throw std::logic_error("no such kind");
}

bool TestDTM::CreateMessageDecoupler()
{
    if (!m_script.windowCreatable || !CDTMBase::CreateMessageDecoupler()) return false;
    m_script.decoupler = GetMessageDecoupler();
    m_script.window = m_script.decoupler->GetHandle();
    return true;
}

IDTMServiceObject* TestDTM::CreateServiceObject()
{
    return m_script.service ? new FakeServiceObject(*m_script.service) : nullptr;
}

void TestDTM::Callback_SetLanguage(const _bstr_t& language)
{
    Hook("SetLanguage", language);
    GetLanguageSupport()->SetLanguageFromString(
        L"<LanguageTexts><languages><language lcid='" + language + L"' code='xx'/></languages></LanguageTexts>",
        language, true);
}

void TestDTM::Hook(const char* name, const _bstr_t& text)
{
    // Noted before the throw, so a failing hook appears in the list too.
    m_script.hooks.push_back(name);
    // Empty texts are skipped, so positions in the two lists need not match.
    if (text.length()) m_script.hookTexts.push_back(text.str());
    if (m_script.failingHook == name) Throw(m_script.failure);
}

bool TestDTM::Callback_PrepareToReleaseCommunication(bool& signalLater)
{
    Hook("PrepareToReleaseCommunication");
    signalLater = m_script.signalLater;
    return m_script.prepareToReleaseCommunicationAnswer;
}

void TestDTM::Callback_GetItem(const _bstr_t& name, VARIANT& value)
{
    // Must come first: if it throws, value stays untouched.
    Hook("GetItem", name);
    VariantCopy(&value, &m_script.item);
}

bool TestDTM::Callback_SetItem(const _bstr_t& name, const VARIANT& value)
{
    Hook("SetItem", name);
    m_script.item = value;
    return true;
}

HRESULT TestDeviceDTM::AnswerOf(const std::string& method)
{
    // Yields 0x100 to 0x80FF, a positive success code.
    return static_cast<HRESULT>(std::hash<std::string>{}(method) & 0x7FFF) + 0x100;
}
