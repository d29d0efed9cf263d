/*
 * Holds the device to one method at a time. An atomic pointer to the running method is both the
 * lock that turns a second run away and the target of Cancel and Response, which may come from
 * another thread during the run. Calls by name are turned into an id by the name lookup and then
 * take the same path as calls by id.
 */
#include "DeviceModel/methods/Operations.h"

#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/model/ICommonServices.h"
#include "DeviceModel/model/IMethod.h"

namespace {

// Clears the running method however the run ends.
struct RunningScope {
    std::atomic<IMethod*>& running;
    ~RunningScope() { running = nullptr; }
};

}  // namespace

COperations::COperations(CMethodEnvironment* environment)
    : m_environment(environment), m_store(std::make_unique<CMethodStore>(environment->GetCommonServices()))
{
    // The environment receives a bare pointer, valid only as long as this object, which owns the
    // store.
    m_environment->SetMethodStore(m_store.get());
}

COperations::~COperations() = default;

void COperations::Log(DeviceModelSeverity severity, const std::wstring& description, const std::wstring& detail)
{
    if (ICommonServices* services = m_environment->GetCommonServices())
        services->GetLogger()->Log(severity, description, detail);
}

bool COperations::RunMethod(std::int32_t methodId, const std::wstring& controlKey)
{
    IMethod* method = m_store->GetMethod(methodId);
    if (!method) return false;
    IMethod* idle = nullptr;
    // Test and claim are one atomic step, so two callers cannot both find the layer idle. The
    // exchange succeeds only while the pointer is null.
    if (!m_running.compare_exchange_strong(idle, method)) {
        // The control key decides the severity: a call with a key is logged as an error, one
        // without as a warning about an action calling another action.
        if (!controlKey.empty())
            Log(DeviceModelSeverity::Error, L"Possible Corruption in Method Layer.",
                L"There is a method call while another method is running. The Method is not executed!");
        else
            Log(DeviceModelSeverity::Warning,
                L"Possible endless recursion in Method Layer. The Method is not executed!",
                L"There is a method call while another method is running. This is probably an Action which is "
                L"calling another action");
        return false;
    }
    // Declared after the claim and before the run, so a refused call never clears the pointer,
    // while an exception from Execute does.
    RunningScope scope{m_running};
    method->Execute(L"", controlKey, nullptr);
    return true;
}

void COperations::OnRunEnding(IMethod* method)
{
    IMethod* ending = method;
    // Clears the pointer only if it still names this method; a call for a different method leaves
    // the running one registered.
    m_running.compare_exchange_strong(ending, nullptr);
}

std::int32_t COperations::IdForName(const std::wstring& name)
{
    return m_environment->GetCommonServices()->GetNameLookup()->GetIDForName(name);
}

bool COperations::RunMethodByName(const std::wstring& methodName, const std::wstring& controlKey)
{
    return RunMethod(IdForName(methodName), controlKey);
}

IMethod* COperations::GetMethodByName(const std::wstring& methodName) { return GetMethod(IdForName(methodName)); }

bool COperations::Cancel()
{
    // The pointer is loaded once into a local, because the run may end on the worker between the
    // test and the call.
    if (IMethod* running = m_running.load()) {
        running->Cancel();
        return true;
    }
    Log(DeviceModelSeverity::Warning, L"Corruption in Method Layer", L"There is a cancel but no method is running.");
    return false;
}

bool COperations::HasNoAbortMethods()
{
    IMethod* running = m_running.load();
    // With no method running the answer is true, as for a method without abort methods.
    return !running || !running->HasAbortMethods();
}

bool COperations::Response(const std::wstring& answer)
{
    if (IMethod* running = m_running.load()) {
        running->Response(answer);
        return true;
    }
    Log(DeviceModelSeverity::Error, L"There was a response for a method which is not running", answer);
    return false;
}

void COperations::Close()
{
    // The closing signal comes before the cancel. The other way round, the method could open a new
    // page between the two calls and wait on it.
    m_environment->Close();
    if (IMethod* running = m_running.load()) running->Cancel();
}

void COperations::Reopen() { m_environment->Reopen(); }
