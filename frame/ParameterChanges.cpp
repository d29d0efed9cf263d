#include "frame/ParameterChanges.h"

#include <algorithm>
#include <map>

#include "frame/DtmControl.h"
#include "frame/FdtDocuments.h"
#include "frame/FrameError.h"
#include "platform/com/Bstr.h"
#include "sim/DeviceParameters.h"

namespace frame {

namespace {

// The frame reaches the device's parameters as the DTM's own controls would.
constexpr wchar_t kOfflineControl[] = L"QuillonOffline.UICtrl";
constexpr wchar_t kOnlineControl[] = L"QuillonOnline.UICtrl";

std::string Narrow(const std::wstring& text) { return WideToUtf8(text); }

// A value as the DTM formats it, without the padding of its display format.
std::string Shown(const std::wstring& value)
{
    const std::size_t first = value.find_first_not_of(L' ');
    return first == std::wstring::npos ? std::string()
                                       : Narrow(value.substr(first, value.find_last_not_of(L' ') - first + 1));
}

DtmControl OfflineControl(IDtm* dtm, const std::string& tag)
{
    return DtmControl(dtm, kOfflineControl, Utf8ToWide("frame-set-offline-" + tag));
}

DtmControl OnlineControl(IDtm* dtm, const std::string& tag)
{
    return DtmControl(dtm, kOnlineControl, Utf8ToWide("frame-set-online-" + tag));
}

// The parameters both controls show, the online control's first.
std::vector<ViewParameter> ShownParameters(DtmControl& online, DtmControl& offline)
{
    std::vector<std::wstring> views = online.ViewData(DtmControl::kOnlineKind);
    for (std::wstring& view : offline.ViewData(DtmControl::kOfflineKind)) views.push_back(std::move(view));
    return ViewParameters(views);
}

bool Settable(const std::wstring& handling)
{
    return handling == L"ParameterHandlingBoth" || handling == L"ParameterHandlingWrite";
}

std::string Joined(const std::vector<std::wstring>& names)
{
    std::string text;
    for (const std::wstring& name : names) text += (text.empty() ? "" : ", ") + Narrow(name);
    return text;
}

}  // namespace

ParameterChanges::ParameterChanges(IDtm* dtm, const std::string& tag, const Changes& changes) : dtm_(dtm), tag_(tag)
{
    for (const auto& change : changes) {
        const auto& name = change.first;
        if (name == "tag") continue;
        const auto same =
            std::find_if(changes_.begin(), changes_.end(), [&](const Change& c) { return c.name == name; });
        if (same == changes_.end())
            changes_.push_back({name, change.second});
        else
            same->value = change.second;
    }
}

void ParameterChanges::FindParameters()
{
    if (!OffersControlAccess(dtm_))
        throw FrameError("the DTM offers its controls no parameter access: no device parameter can be set");
    DtmControl online = OnlineControl(dtm_, tag_);
    DtmControl offline = OfflineControl(dtm_, tag_);
    std::map<std::string, long> ids;
    for (const ViewParameter& parameter : ShownParameters(online, offline))
        ids.emplace(Narrow(parameter.name), parameter.id);
    // A parameter no view shows is found by the device's own numbering, which the DTM's content
    // shares: the DTM still judges whether it may be set.
    for (const sim::ParameterDefinition& definition : sim::DeviceParameters())
        ids.emplace(std::string(definition.name), definition.id);
    for (Change& change : changes_) {
        const auto found = ids.find(change.name);
        if (found == ids.end())
            throw FrameError("the DTM has no parameter " + change.name + " (--list lists its parameters)");
        change.id = found->second;
    }
}

std::vector<std::string> ParameterChanges::SetOffline()
{
    FindParameters();
    DtmControl offline = OfflineControl(dtm_, tag_);
    for (const Change& change : changes_) {
        try {
            offline.SetValue(DtmControl::kOfflineKind, change.id, Utf8ToWide(change.value));
        } catch (const FrameError& e) {
            throw FrameError("the DTM refuses " + change.name + "=" + change.value + ": " + e.what());
        }
    }
    offline.ApplyOffline();
    std::vector<std::string> lines;
    for (const Change& change : changes_) {
        const std::string held =
            Shown(DescriptionValue(offline.Description(DtmControl::kOfflineKind, change.id), L"value"));
        lines.push_back("set " + change.name + " to " + held + " in the offline data set" +
                        (held == change.value ? "" : " (given as " + change.value + ")"));
    }
    return lines;
}

std::vector<std::string> ParameterChanges::Deliver(std::chrono::milliseconds timeout)
{
    DtmControl offline = OfflineControl(dtm_, tag_);
    DtmControl online = OnlineControl(dtm_, tag_);
    std::vector<std::string> lines;
    for (Change& change : changes_) {
        const std::wstring wanted =
            DescriptionValue(offline.Description(DtmControl::kOfflineKind, change.id), L"value");
        const auto imageHolds = [&] {
            const std::wstring description = online.Description(DtmControl::kOnlineKind, change.id);
            return DescriptionValue(description, L"available") != L"0" &&
                   DescriptionValue(description, L"value") == wanted;
        };
        if (imageHolds()) {
            lines.push_back(change.name + " went to the device with the download");
            continue;
        }
        // The download does not carry it: the online control writes it on its own.
        const std::wstring before = DescriptionValue(online.Description(DtmControl::kOnlineKind, change.id), L"value");
        bool written = false;
        try {
            online.SetValue(DtmControl::kOnlineKind, change.id, wanted);
            written = online.WriteValue(change.id, timeout) && imageHolds();
        } catch (const FrameError&) {
            written = false;
        }
        if (written) {
            lines.push_back(change.name + " written to the device on its own (the online control's single write)");
            continue;
        }
        change.refused = true;
        // The image keeps what the device was last known to hold, not the value it refused.
        try {
            online.SetValue(DtmControl::kOnlineKind, change.id, before);
        } catch (const FrameError&) {
            // A value the DTM held it may refuse from text (an invalid one): the job fails anyway.
        }
        const std::vector<std::wstring> methods = LayoutMethods(online.ViewLayouts(DtmControl::kOnlineKind), change.id);
        // Whether no command writes it or the device refused it, the DTM has said in its message.
        refusals_.push_back(
            change.name + ": the DTM could not write it to the device" +
            (methods.empty() ? std::string()
                             : "; the device methods of its view change it: " + Joined(methods) + " (--method NAME)"));
    }
    return lines;
}

std::vector<ParameterChanges::Held> ParameterChanges::HeldByDtm()
{
    DtmControl online = OnlineControl(dtm_, tag_);
    std::vector<Held> held;
    for (const Change& change : changes_) {
        const std::wstring description = online.Description(DtmControl::kOnlineKind, change.id);
        held.push_back({change.name, change.id, Shown(DescriptionValue(description, L"value")),
                        Narrow(DescriptionValue(description, L"unit")), change.refused});
    }
    return held;
}

std::vector<std::string> ListDtmParameters(IDtm* dtm, const std::string& tag)
{
    DtmControl online = OnlineControl(dtm, tag);
    DtmControl offline = OfflineControl(dtm, tag);
    std::vector<std::string> lines;
    for (const ViewParameter& parameter : ShownParameters(online, offline)) {
        // The value the offline data set holds: what a project keeps and a download sends.
        const std::wstring description = offline.Description(DtmControl::kOfflineKind, parameter.id);
        const std::string value = Shown(DescriptionValue(description, L"value"));
        const std::string unit = parameter.unit.empty() ? "" : " " + Narrow(parameter.unit);
        std::string line = Narrow(parameter.name + L" (" + parameter.label + L") = ") + value + unit;
        // What the DTM last knew the device to hold, where that is another value.
        const std::string image =
            Shown(DescriptionValue(online.Description(DtmControl::kOnlineKind, parameter.id), L"value"));
        if (image != value) line += " (the device: " + image + unit + ")";
        line += Settable(parameter.handling) ? ", can be set" : ", read-only: the device reports it";
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> OfferedMethods(IDtm* dtm, const std::string& tag)
{
    DtmControl online = OnlineControl(dtm, tag);
    std::vector<std::string> methods;
    for (const std::wstring& method : LayoutMethods(online.ViewLayouts(DtmControl::kOnlineKind)))
        methods.push_back(Narrow(method));
    return methods;
}

}  // namespace frame
