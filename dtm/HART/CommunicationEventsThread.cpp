// The communication events thread of the provider: a single-threaded apartment with a message
// loop that is the events sink's home. The frame's answers other than a transaction's run here,
// never on the thread that waits for them; a transaction's answer only fills the response buffer
// and is taken on the thread that brings it.
#include <memory>
#include <utility>

#include "dtm/HART/CommunicationEventsProxy.h"
#include "dtm/HART/CommunicationProvider.h"
#include "dtm/runtime/apartments/GIT.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/ErrorCodes.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/threading/MessageLoop.h"
#include "dtm/runtime/threading/ThreadRunner.h"
#include "platform/com/Apartment.h"
#include "platform/win32/Messages.h"

namespace {

constexpr DWORD kReadyTimeout = 10000;
constexpr DWORD kStopTimeout = 5000;
// How long the thread waits for the frame to let go of the sink: 500 rounds of 20 ms.
constexpr int kReleaseRounds = 500;
constexpr DWORD kReleaseRound = 20;

}  // namespace

void CCommunicationProvider::StartEventsThread()
{
    if (m_eventsThread.GetId() || m_eventsThread.IsValid()) return;
    m_eventsThread =
        Threading::CThreadRunner<CCommunicationProvider>::Run(this, &CCommunicationProvider::EventsThreadProc);
    if (!m_eventsThread.IsValid() || !m_ready.Wait(kReadyTimeout))
        throw CBaseException(FixedLocation(L"CCommunicationProvider::Initialize"), ErrorCode::ThreadCreationFailed,
                             L"");
}

void CCommunicationProvider::StopEventsThread()
{
    if (!m_eventsThread.GetId() || !m_eventsThread.IsValid()) return;
    m_eventsSinkCookie = 0;
    ::PostThreadMessage(m_eventsThread.GetId(), WM_QUIT, 0, 0);
    const HANDLE handle = m_eventsThread.GetHandle();
    DWORD index = 0;
    ::CoWaitForMultipleHandles(COWAIT_ALERTABLE, kStopTimeout, 1, &handle, &index);
    m_eventsThread.Close();
    m_eventsThread = Threading::ThreadInfo();
}

unsigned CCommunicationProvider::EventsThreadProc()
{
    const bool apartment = SUCCEEDED(::CoInitialize(nullptr));
    // Shared with the proxy, whose last release may come on any thread, even after this one gave up.
    const auto releaseStatus = std::make_shared<CReleaseStatus>();
    CCommunicationEventsProxy* proxy = nullptr;
    DWORD cookie = 0;
    try {
        ComPtr<IContextCallback> home;
        HRESULT hr = ::CoGetObjectContext(IContextCallback::iid, reinterpret_cast<void**>(&home));
        if (FAILED(hr)) throw _com_error(hr);
        ComPtr<IFdtCommunicationEvents> sink;
        hr = CCommunicationEventsProxy::CreateInstance(&sink);
        if (FAILED(hr)) throw _com_error(hr);
        proxy = static_cast<CCommunicationEventsProxy*>(sink.get());
        proxy->Attach(this, this, releaseStatus, std::move(home));
        // From here the table holds the only reference.
        cookie = GetGIT().RegisterInterface(sink.get(), IFdtCommunicationEvents::iid);
        m_eventsSinkCookie = cookie;
    } catch (...) {
        LogCaught();
    }
    m_ready.Set();
    if (cookie) {
        MSG message;
        while (::GetMessage(&message, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&message);
            ::DispatchMessage(&message);
        }
        // No answer reaches the provider from here on.
        proxy->Detach();
        GetGIT().RevokeInterface(cookie);
    }
    if (proxy) {
        for (int round = 0; round < kReleaseRounds && !releaseStatus->released; ++round) {
            PumpMessages();
            ::Sleep(kReleaseRound);
        }
    }
    if (apartment) ::CoUninitialize();
    return 0;
}
