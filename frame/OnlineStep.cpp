#include "frame/OnlineStep.h"

#include <algorithm>

#include "frame/DtmControl.h"
#include "frame/FdtDocuments.h"
#include "frame/FrameError.h"
#include "frame/MessagePump.h"
#include "frame/Text.h"
#include "platform/com/Bstr.h"

namespace frame {

std::string StopMessageOf(const FrameEvents& events, const std::wstring& tag, std::chrono::milliseconds timeout)
{
    std::string said;
    const auto shown = [&] {
        for (auto event = events.All().rbegin(); event != events.All().rend(); ++event) {
            if (event->kind != EventKind::UserDialog || event->subject != tag) continue;
            const UserMessage message = ReadUserMessage(event->text);
            if (message.type != L"messageStop") continue;
            for (const std::wstring& line : message.lines) said += (said.empty() ? "" : " ") + PrintableText(line);
            return true;
        }
        return false;
    };
    PumpUntil(shown, timeout);
    return said;
}

void WaitUntilOnline(JobContext& job, DtmSession& session)
{
    job.step = "waiting for the DTM to go online";
    const FrameOptions& options = job.options;
    const std::wstring tag = job.Tag();
    FrameHost& host = job.Host();
    const auto online = [&] {
        for (const FrameEvent& event : host.Container().Events().All()) {
            if (event.subject != tag) continue;
            if (event.kind == EventKind::OnlineStateChanged && event.flag) return true;
            if (event.kind == EventKind::StateChanged &&
                event.text.find(L"CurrentState fdt:dtmStateMachine=\"online\"") != std::wstring::npos)
                return true;
        }
        return false;
    };
    // The DTM connects at its first online access: the frame asks for it as the DTM's online
    // control does when it opens.
    bool refused = false;
    if (OffersControlAccess(session.Dtm())) {
        DtmControl control(session.Dtm(), kOnlineControl, Utf8ToWide("frame-online-" + options.tag));
        refused = control.OpenOnline(options.timeout) == DtmControl::DeviceCheck::Refused;
    }
    // A DTM that does not reach for the channel soon is not waited for: not every DTM connects
    // by itself.
    constexpr std::chrono::milliseconds kFirstRequest{2000};
    const auto asked = [&] { return online() || host.Channel().GetStatistics().requests > 0; };
    if (!PumpUntil(asked, std::min(options.timeout, kFirstRequest))) {
        job.report.Note(PrintableText(options.tag) + " did not go online: it sent the HART channel nothing");
        return;
    }
    // A DTM that tried the channel and is still offline found no device to serve: the step failed.
    // One that refused the device has closed its connection and is not waited for.
    if (!(refused ? online() : PumpUntil(online, options.timeout))) {
        // Only answers that all failed show that no device was there; without them the DTM was
        // still at work when the frame stopped waiting.
        const HartChannel::Statistics channel = host.Channel().GetStatistics();
        if (channel.answers == 0 || channel.answers > channel.errorAnswers)
            throw FrameError(PrintableText(options.tag) + " did not go online within --timeout " +
                             std::to_string(options.timeout.count()) +
                             " ms: it was still connecting to the device when the frame stopped waiting");
        // The DTM looks where its parameter document says; the simulated device is where --address
        // put it (0 without it).
        const std::wstring looked = session.Offers(IDtmParameter::iid) ? SlaveAddressOf(session.Parameters()) : L"";
        const std::string device = std::to_string(options.shortAddress);
        const std::string where =
            !looked.empty() && WideToUtf8(looked) != device
                ? "the DTM looks at short address " + PrintableText(looked) +
                      " (its parameter document's SlaveAddress), the simulated device is at " + device
                : "the simulated device is at short address " + device + ", which --address changes";
        throw FrameError(PrintableText(options.tag) +
                         " did not go online: it found no device it serves on the HART channel (" + where + ")");
    }
    // A device answered, but not as one the DTM serves.
    if (refused) throw DeviceNotConfirmed();
    job.online = true;
}

}  // namespace frame
