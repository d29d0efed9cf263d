/*
 * Turns a state move reported by the tracker into a call on the frame's event interface and a
 * notice to the open controls. Register stores the collaborators and hooks the triggers; from then
 * on the tracker drives OnStateChanged, which picks the frame interface by FDT version and then
 * sends the notice. Failures of the event calls are logged and swallowed, so they do not keep the
 * controls from being told. Unregister has to run while the tracker still lives, because the
 * destructor removes no trigger.
 */
#include "dtm/services/OnlineStateObserver.h"

#include "dtm/core/DTMStateMachine.h"
#include "dtm/interfaces/IContainerServices.h"
#include "dtm/interfaces/IControlNotices.h"
#include "dtm/interfaces/IDTMStatus.h"
#include "dtm/interfaces/NotificationIds.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/services/ServiceHandlers.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"
#include "platform/fdt/IDtmEvents.h"
#include "platform/fdt/IFdtContainer.h"

namespace {

// The states whose moves are told, in the order of their triggers.
constexpr LONG kObservedStates[] = {DTMState::Online, DTMState::CommunicationSet, DTMState::GoingOffline,
                                    DTMState::GoingOnline, DTMState::Configured};

// Both states start empty; MakeTransitionDocument fills them in through the paths //PreviousState
// and //CurrentState, so a renamed element here needs the same change there.
constexpr wchar_t kTransitionTemplate[] =
    L"<FDT xmlns='x-schema:DTMStateSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' >\t<DtmStateTransition>"
    L"\t\t<PreviousState fdt:dtmStateMachine='' />\t\t<CurrentState fdt:dtmStateMachine='' />"
    L"</DtmStateTransition></FDT>";

// The online flag an FDT 1.2 frame is told of a move; false when the move is not told.
bool OnlineFlagOf(LONG previousState, LONG newState, VARIANT_BOOL& online)
{
    struct Move {
        LONG previous;
        LONG next;
        VARIANT_BOOL online;
    };
    // A move missing here stays untold: Online to GoingOffline finds no row, and the frame hears
    // of it only when GoingOffline reaches CommunicationSet, with a false flag.
    static constexpr Move kMoves[] = {
        {DTMState::GoingOnline, DTMState::Online, VARIANT_TRUE},
        {DTMState::GoingOffline, DTMState::CommunicationSet, VARIANT_FALSE},
        {DTMState::Online, DTMState::CommunicationSet, VARIANT_FALSE},
    };
    for (const Move& move : kMoves)
        if (move.previous == previousState && move.next == newState) {
            online = move.online;
            return true;
        }
    return false;
}

// The frame's event interface I from the container, or null.
template <class I>
ComPtr<I> EventsOf(IContainerServices* containerServices)
{
    ComPtr<IFdtContainer> container;
    // Attach takes over the reference GetContainer returned, so it is released once and not
    // counted twice.
    if (containerServices) container.Attach(containerServices->GetContainer());
    ComPtr<I> events;
    if (container) container.As(events);
    return events;
}

}  // namespace

void COnlineStateObserver::Register(CStateTracker* tracker, IContainerServices* containerServices, IDTMStatus* status,
                                    IControlNotices* notices)
{
    m_tracker = tracker;
    m_containerServices = containerServices;
    m_status = status;
    m_notices = notices;
    if (!m_tracker) return;
    // The ids land in the order of kObservedStates. A second Register without Unregister would
    // overwrite them, and the first triggers could no longer be removed.
    for (int i = 0; i < kTriggerCount; ++i) m_triggerIds[i] = m_tracker->AddTrigger(kObservedStates[i], this);
}

void COnlineStateObserver::Unregister()
{
    if (!m_tracker) return;
    for (DWORD& id : m_triggerIds) {
        if (id) m_tracker->RemoveTrigger(id);
        // A zeroed id makes a repeated call skip this trigger.
        id = 0;
    }
}

void COnlineStateObserver::OnStateChanged(LONG previousState, LONG newState, const _bstr_t& text)
{
    if (previousState != DTMState::Configured && newState != DTMState::Configured) {
        if (m_status && m_status->GetFdtVersion() == 1)
            UseIDtmEvents2(previousState, newState, text);
        else
            UseIDtmEvents(previousState, newState);
    }
    // Text with a move into CommunicationSet marks the connection as broken off: GoingOnline to
    // CommunicationSet with an error text sends Aborted, the same move with an empty text sends
    // the state's name.
    const _bstr_t notice = newState == DTMState::CommunicationSet && text.length()
                               ? _bstr_t(L"<DTMInfo state='Aborted' />")
                               : L"<DTMInfo state='" + CDTMStateMachine::GetStateName(newState) + L"' />";
    if (m_notices) m_notices->NotifyAll(NotificationId::StatusNotice, notice);
}

void COnlineStateObserver::UseIDtmEvents(LONG previousState, LONG newState)
{
    VARIANT_BOOL online = VARIANT_FALSE;
    if (!OnlineFlagOf(previousState, newState, online)) return;
    RunLogged(m_status, [&] {
        const ComPtr<IDtmEvents> events = EventsOf<IDtmEvents>(m_containerServices);
        if (!events) return LogFailure(FixedLocation(L"COnlineStateObserver::UseIDtmEvents"), E_FAIL);
        // copy(false) lends the string without duplicating it: systemTag stays the owner and frees
        // it after the call.
        _bstr_t systemTag = m_status ? m_status->GetSystemTag() : _bstr_t();
        const HRESULT hr = events->OnOnlineStateChanged(systemTag.copy(false), online);
        if (FAILED(hr)) LogFailure(FixedLocation(L"COnlineStateObserver::UseIDtmEvents"), hr);
    });
}

void COnlineStateObserver::UseIDtmEvents2(LONG previousState, LONG newState, const _bstr_t& text)
{
    RunLogged(m_status, [&] {
        const ComPtr<IDtmEvents2> events = EventsOf<IDtmEvents2>(m_containerServices);
        if (!events) return LogFailure(FixedLocation(L"COnlineStateObserver::UseIDtmEvents2"), E_FAIL);
        // An exception while the document is built ends as a log entry, and the frame is not told
        // of the move.
        _bstr_t document = MakeTransitionDocument(previousState, newState, text);
        _bstr_t systemTag = m_status ? m_status->GetSystemTag() : _bstr_t();
        const HRESULT hr = events->OnStateChanged(systemTag.copy(false), document.copy(false));
        if (FAILED(hr)) LogFailure(FixedLocation(L"COnlineStateObserver::UseIDtmEvents2"), hr);
    });
}

_bstr_t COnlineStateObserver::MakeTransitionDocument(LONG previousState, LONG newState, const _bstr_t& text)
{
    XmlNode communicationError;
    if (text.length()) {
        // Text that cannot be loaded as XML is only logged: communicationError stays null and the
        // document goes out without the error element.
        RunLogged(
            m_status,
            [&] {
                const XmlDocument given = GetXMLLoader()->LoadFromString(text, false, GetFdtCommonNamespaceManager());
                communicationError = given.selectSingleNode(L"//fdt:CommunicationError");
            },
            FixedLocation(L"COnlineStateObserver::MakeTransitionDocument"));
    }
    XmlDocument document = GetXMLLoader()->LoadFromString(kTransitionTemplate, false, GetNullNamespaceManager());
    if (communicationError)
        CXMLUtilities::InsertChildNode(document, L"//DtmStateTransition", communicationError, true, false);
    // Online to GoingOffline, for example, gives online as the previous and goingOffline as the
    // current state.
    CXMLUtilities::SetNodeValue(document, L"//PreviousState/@fdt:dtmStateMachine", GetFdtStateName(previousState));
    CXMLUtilities::SetNodeValue(document, L"//CurrentState/@fdt:dtmStateMachine", GetFdtStateName(newState));
    const _bstr_t xml = document.xml().c_str();
    RuntimeLog(LOG_LEVEL_LIBRARY_TRACE, LogContext(), FixedLocation(L"COnlineStateObserver::MakeTransitionDocument"),
               L"", xml);
    return xml;
}

_bstr_t COnlineStateObserver::GetFdtStateName(LONG state)
{
    switch (state) {
    case DTMState::GoingOffline: return L"goingOffline";
    case DTMState::Online: return L"online";
    case DTMState::GoingOnline: return L"goingOnline";
    case DTMState::CommunicationSet: return L"communicationSet";
    // Also reached by a previous state outside the four above; the document then carries an empty
    // PreviousState attribute.
    default: return L"";
    }
}

void COnlineStateObserver::LogFailure(const LocationLine& operation, HRESULT hr)
{
    LogFrameFailure(m_status, operation, L"Failed!", hr);
}

_bstr_t COnlineStateObserver::LogContext() { return LogContextOf(m_status); }
