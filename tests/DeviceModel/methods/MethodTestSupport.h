// A small device of the tests' own for the method runtime: both device stores (standard HART
// parameters and a few of the device's), an environment, the method layer, methods whose body
// is a test function, and a control that answers the method pages from a thread of its own.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DeviceModel/methods/HARTMethodBase.h"
#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/methods/Operations.h"
#include "DeviceModel/model/IDeviceContent.h"
#include "DeviceModel/parameters/BinaryBuffer.h"
#include "DeviceModel/parameters/IUIManager.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "tests/DeviceModel/parameters/ParameterTestSupport.h"

namespace methodtest {

// Parameter ids of the test content.
constexpr std::int32_t kByte = 10;      // unsigned 8-bit, range 0 to 200
constexpr std::int32_t kFloat = 11;     // float
constexpr std::int32_t kUnits = 12;     // 8-bit enumeration: 1 "UNIT_A", 2 "UNIT_B"
constexpr std::int32_t kAlarms = 13;    // 8-bit bit enumeration: 0x01, 0x02, 0x80
constexpr std::int32_t kText = 14;      // ASCII, 8 characters

// The device's parameters, and the methods a test adds before the layer is built.
class TestContent : public IDeviceContent {
public:
    std::unique_ptr<IInitializer> CreateParameterInitializer(IVirtualMemory* store, ICommonServices* commonServices,
                                                             IOperations* operations) override;
    std::unique_ptr<IInitializer> CreateMethodInitializer(CMethodEnvironment* environment) override;
    std::unique_ptr<IInitializer> CreateServicesInitializer(IDeviceModel*) override { return nullptr; }

    // Called with the environment when the methods are to be created.
    std::function<void(CMethodEnvironment&)> createMethods;
    // Raised by the parameter initializer after its parameters, when set.
    bool failParameters = false;
};

// A HART method whose body is a test function.
class TestMethod : public CHARTMethodBase {
public:
    using Body = std::function<std::wstring(TestMethod&)>;
    TestMethod(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name, Body body,
               const std::wstring& help = L"")
        : CHARTMethodBase(environment, id, name, L"", help, false), m_body(std::move(body))
    {
    }
    std::wstring ExecuteBody(const std::wstring&, IMethod*) override
    {
        ++runs;
        return m_body ? m_body(*this) : L"done";
    }
    int runs = 0;

private:
    Body m_body;
};

// A control on the far side of the user-interface manager: it records every notification and
// answers each method page with the next scripted answer, from its own thread, through the
// method layer as the frame's thread does.
class ScriptedControl : public IUIManager {
public:
    ScriptedControl();
    ~ScriptedControl() override;

    void Notify(const std::wstring& key, std::int32_t id, const std::wstring& text) override;
    void NotifyAll(std::int32_t id, const std::wstring& text) override;

    // Answers for the next pages, in order; a page without an answer waits (the test cancels).
    void Answer(std::vector<std::wstring> answers);
    void SetOperations(IOperations* operations);
    // The page with this number (counted from 1 over all pages sent) is refused with an error
    // instead of recorded; 0 refuses none.
    void RefusePage(std::size_t number);
    // Pages without an OK button (a delay's count-down) are recorded but not answered, so that
    // every answer reaches the page that waits for it however fast a delay counts down.
    void AnswerOnlyPagesWithOk(bool on);

    std::vector<Notification> Notifications();
    std::vector<std::wstring> Pages();
    // Whether the method layer still said a method ran when the last end (5001) arrived.
    bool RunningAtEnd();
    // Waits (a generous hang guard) until that many pages were sent.
    bool WaitForPages(std::size_t count);

private:
    void Respond();

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Notification> m_notifications;
    std::deque<std::wstring> m_answers;
    std::size_t m_pending = 0;  // pages not yet answered
    std::size_t m_pagesSeen = 0;
    std::size_t m_refusedPage = 0;
    bool m_onlyPagesWithOk = false;
    bool m_runningAtEnd = false;
    IOperations* m_operations = nullptr;
    bool m_stop = false;
    std::thread m_thread;
};

// Answers with the clicked button and, when given, the entered value.
std::wstring AnswerText(const std::wstring& clicked, const std::wstring& value = L"", bool withValue = false);

// Both device stores in their registry, the environment and the method layer.
class MethodRig {
public:
    explicit MethodRig(TestContent& content);
    ~MethodRig();

    CVirtualMemory& Online() { return *m_online; }
    CVirtualMemory& Offline() { return *m_offline; }
    TestMethod* AddMethod(std::int32_t id, const std::wstring& name, TestMethod::Body body,
                          const std::wstring& help = L"");

    FakeCommonServices services;
    ScriptedControl control;
    CParameters registry;
    std::unique_ptr<CHARTMethodEnvironment> environment;
    std::unique_ptr<COperations> operations;

private:
    CBinaryBuffer m_onlineData;
    CBinaryBuffer m_offlineData;
    std::unique_ptr<CVirtualMemory> m_online;
    std::unique_ptr<CVirtualMemory> m_offline;
};

}  // namespace methodtest
