/*
 * Builds a complete method runtime around a test: the rig fills an online and an offline store,
 * creates the test's methods and connects a control that plays the user. A method page reaches the
 * control as a notification with id 5000, which is recorded and raises the pending count. The
 * control's thread pairs one pending page with one scripted answer and hands that answer to the
 * method layer. Id 5001 ends a run and drops whatever is still pending. One mutex guards the
 * control's state, and one condition variable wakes both the responder and a test waiting for
 * pages.
 */
#include "tests/DeviceModel/methods/MethodTestSupport.h"

#include <chrono>
#include <stdexcept>

#include "DeviceModel/methods/MethodStore.h"
#include "DeviceModel/initializers/HARTParameterInitializer.h"
#include "DeviceModel/parameters/BitEnumParameter.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/NumericParameter.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/ValueTypes.h"

namespace methodtest {

namespace {

class ParameterContent : public IInitializer {
public:
    ParameterContent(IVirtualMemory* store, ICommonServices* services, bool fail)
        : m_store(store), m_services(services), m_fail(fail)
    {
    }
    void Initialize() override
    {
        CParameterFactory factory(m_store, m_services);
        auto* byte = static_cast<CNumericParameter*>(factory.CreateNumericParameter(kByte, L"byteValue", EUInt8));
        // The range is narrower than the type: 201 to 255 fit the byte but lie outside the range.
        byte->AddRange(0, 200);
        factory.CreateNumericParameter(kFloat, L"floatValue", EFloat);
        auto* units = static_cast<CEnumParameter*>(factory.CreateEnumParameter(kUnits, L"units", EEnum8));
        units->AddPossibleValue(1, L"UNIT_A", L"");
        units->AddPossibleValue(2, L"UNIT_B", L"");
        units->ApplyDefaultValue();
        auto* alarms = static_cast<CBitEnumParameter*>(factory.CreateBitEnumParameter(kAlarms, L"alarms", EBitEnum8));
        alarms->AddPossibleValue(0x01, L"ALARM_LOW", L"");
        alarms->AddPossibleValue(0x02, L"ALARM_HIGH", L"");
        alarms->AddPossibleValue(0x80, L"ALARM_FAULT", L"");
        factory.CreateStringParameter(kText, L"message", EAscii, 8);
        // Thrown last, so the error leaves a store that already holds all the parameters above.
        if (m_fail) throw std::runtime_error("content failed");
    }

private:
    IVirtualMemory* m_store;
    ICommonServices* m_services;
    bool m_fail;
};

class MethodContent : public IInitializer {
public:
    MethodContent(std::function<void(CMethodEnvironment&)> create, CMethodEnvironment* environment)
        : m_create(std::move(create)), m_environment(environment)
    {
    }
    void Initialize() override
    {
        // Calling an empty std::function would throw, so a test without methods may leave it
        // unset.
        if (m_create) m_create(*m_environment);
    }

private:
    std::function<void(CMethodEnvironment&)> m_create;
    CMethodEnvironment* m_environment;
};

constexpr auto kPatience = std::chrono::seconds(30);

}  // namespace

std::unique_ptr<IInitializer> TestContent::CreateParameterInitializer(IVirtualMemory* store,
                                                                      ICommonServices* commonServices, IOperations*)
{
    // The flag is copied here, so a test must set failParameters before it constructs the rig.
    return std::make_unique<ParameterContent>(store, commonServices, failParameters);
}

std::unique_ptr<IInitializer> TestContent::CreateMethodInitializer(CMethodEnvironment* environment)
{
    return std::make_unique<MethodContent>(createMethods, environment);
}

// ---- the control -----------------------------------------------------------------------------

ScriptedControl::ScriptedControl() : m_thread([this] { Respond(); }) {}

ScriptedControl::~ScriptedControl()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Set under the lock so that the responder cannot miss it between testing its condition
        // and going to sleep.
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ScriptedControl::Notify(const std::wstring& key, std::int32_t id, const std::wstring& text)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Only id 5000 advances the counter, and it is at least 1 when compared, so 0 never
        // matches. With RefusePage(2) the first page is recorded, the second throws before it is
        // recorded or made pending, and the third passes.
        if (id == 5000 && ++m_pagesSeen == m_refusedPage) throw std::runtime_error("page refused");
        m_notifications.push_back({key, id, text});
        const bool hasOk = text.find(L"tag=\"ok\"") != std::wstring::npos || text.find(L"tag='ok'") != std::wstring::npos;
        if (id == 5000 && (!m_onlyPagesWithOk || hasOk)) ++m_pending;
        // A page left unanswered by a cancelled run would otherwise let the next run's answer go
        // out before its page arrived.
        if (id == 5001) m_pending = 0;  // the run's pages wait no more
        // Asked while m_lock is held, so IsMethodRunning must not call back into this control.
        // Without operations the result is false.
        if (id == 5001) m_runningAtEnd = m_operations && m_operations->IsMethodRunning();
    }
    m_changed.notify_all();
}

bool ScriptedControl::RunningAtEnd()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_runningAtEnd;
}

void ScriptedControl::NotifyAll(std::int32_t id, const std::wstring& text) { Notify(L"*", id, text); }

void ScriptedControl::RefusePage(std::size_t number)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Counting restarts here: after three pages, RefusePage(1) refuses the fourth.
    m_pagesSeen = 0;
    m_refusedPage = number;
}

void ScriptedControl::AnswerOnlyPagesWithOk(bool on)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_onlyPagesWithOk = on;
}

void ScriptedControl::Answer(std::vector<std::wstring> answers)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Appended, so repeated calls extend the script instead of replacing it.
        m_answers.insert(m_answers.end(), answers.begin(), answers.end());
    }
    m_changed.notify_all();
}

void ScriptedControl::SetOperations(IOperations* operations)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_operations = operations;
}

// Runs on m_thread, which is declared last in the class and so starts after the lock, the
// condition and the queues exist.
void ScriptedControl::Respond()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || (m_pending > 0 && !m_answers.empty()); });
        // Checked before answering, so destruction does not use up answers that are still queued.
        if (m_stop) return;
        --m_pending;
        const std::wstring answer = m_answers.front();
        m_answers.pop_front();
        IOperations* operations = m_operations;
        // Released during the call because a page sent meanwhile needs the same mutex in Notify.
        // Without operations the answer is used up and dropped.
        lock.unlock();
        // An answer may overtake the wait for it: the library keeps it until the wait.
        if (operations) operations->Response(answer);
        lock.lock();
    }
}

std::vector<Notification> ScriptedControl::Notifications()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_notifications;
}

std::vector<std::wstring> ScriptedControl::Pages()
{
    std::vector<std::wstring> pages;
    // Works on a copy and takes no lock here, since Notifications() locks the non-recursive mutex
    // itself.
    for (const Notification& n : Notifications())
        if (n.id == 5000) pages.push_back(n.text);
    return pages;
}

bool ScriptedControl::WaitForPages(std::size_t count)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // Counts every page recorded since construction, not since this call; refused pages do not
    // count. Returns false when the time runs out.
    return m_changed.wait_for(lock, kPatience, [&] {
        std::size_t pages = 0;
        for (const Notification& n : m_notifications) pages += n.id == 5000;
        return pages >= count;
    });
}

std::wstring AnswerText(const std::wstring& clicked, const std::wstring& value, bool withValue)
{
    // The texts are inserted unescaped, so they must not contain an apostrophe or other XML
    // special characters.
    std::wstring text = L"<MethodPage><Response clicked='" + clicked + L"'>";
    if (withValue) text += L"<Value tag='x' value='" + value + L"'/>";
    return text + L"</Response></MethodPage>";
}

// ---- the rig ---------------------------------------------------------------------------------

MethodRig::MethodRig(TestContent& content)
    : m_online(std::make_unique<CVirtualMemory>(&m_onlineData, &services, L"OnlineParameters", true)),
      m_offline(std::make_unique<CVirtualMemory>(&m_offlineData, &services, L"OfflineParameters", false))
{
    registry.AddVirtualMemory(m_online.get(), 2);
    registry.AddVirtualMemory(m_offline.get(), 1);
    registry.SelectVirtualMemory(2);
    environment = std::make_unique<CHARTMethodEnvironment>(&control, &registry, nullptr, &services, nullptr);
    operations = std::make_unique<COperations>(environment.get());
    // The two refer to each other: the layer is built from the environment, so the environment
    // learns of it only afterwards.
    environment->SetOperations(operations.get());
    CHARTParameterInitializer(m_online.get(), &services, operations.get(), &content).Initialize();
    // No services are passed, so this second run does not enter the same names in the lookup
    // again.
    CHARTParameterInitializer(m_offline.get(), nullptr, operations.get(), &content).Initialize();
    m_offline->MakeCopy();
    // Runs after both stores are filled, so the methods being created can already find their
    // parameters.
    content.CreateMethodInitializer(environment.get())->Initialize();
    control.SetOperations(operations.get());
}

MethodRig::~MethodRig()
{
    control.SetOperations(nullptr);
    // Done here because the stores are declared after the operations and would otherwise be
    // destroyed first. The control is detached beforehand so that it takes up no pointer to the
    // destroyed layer.
    operations.reset();
}

TestMethod* MethodRig::AddMethod(std::int32_t id, const std::wstring& name, TestMethod::Body body,
                                 const std::wstring& help)
{
    auto* method = new TestMethod(environment.get(), id, name, std::move(body), help);
    operations->GetMethodStore()->AddMethod(id, method);
    return method;
}

}  // namespace methodtest
