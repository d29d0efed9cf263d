/*
 * Builds one rule for each parameter id the two controls' views show, then answers from those
 * rules alone. The constructor reads the view documents and the online layouts once and picks a
 * route from the parameter's name and handling, the user level, the offline views and the method
 * table, noting the offered methods that write the value. Find gets a rule by name, and Promise
 * and Refusal turn that same rule into text. Views that change after construction are not seen: a
 * new SetRules is needed.
 */
#include "frame/SetRules.h"

#include <algorithm>
#include <initializer_list>
#include <set>

#include "frame/DtmControl.h"
#include "frame/FdtDocuments.h"
#include "platform/com/Bstr.h"
#include "sim/DeviceParameters.h"

namespace frame {

namespace {

// The device methods that write a parameter of the device, by what they send: the DTM's views
// place a method's button beside many parameters it never touches, so the button's place cannot
// tell. Where the device changes a value only through a command that carries a selector (the
// alarm's number) or runs a procedure (a fixed loop current, the relay set-up), the DTM's single
// write has no command for it and the method is the only way. A method the DTM's views do not
// offer is never named.
struct MethodWrites {
    const char* method;
    // The list does not own its elements: they live as long as the static table's braced entry, so
    // an entry built in a passing scope and kept would be left pointing at nothing.
    std::initializer_list<sim::ParameterId> writes;
    bool only;  // no single write of the DTM takes these values
};
// `only` can lead to the Method route, while an entry without it merely adds the method to the
// rule's text: protectMode keeps the route its views give it, and its line also names
// configProtectMode.
const MethodWrites kMethodWrites[] = {
    {"SetpointEdit", {sim::id::alm1Setpoint, sim::id::alm2Setpoint, sim::id::alm3Setpoint}, true},
    {"AlarmFunctionEdit", {sim::id::alm1Actions, sim::id::alm2Actions, sim::id::alm3Actions}, true},
    {"RelayEdit", {sim::id::relaySettings}, true},
    {"transmitter_loop_test", {sim::id::loopCurrent}, true},
    {"selectAvgInterval", {sim::id::avgInterval}, false},
    {"configProtectMode", {sim::id::protectMode}, false},
    {"applied_rerange", {sim::id::lowerRange_value, sim::id::upperRange_value}, false},
};

bool Writes(const MethodWrites& entry, long id)
{
    return std::find(entry.writes.begin(), entry.writes.end(), id) != entry.writes.end();
}

bool OnlyMethodsWrite(long id)
{
    return std::any_of(std::begin(kMethodWrites), std::end(kMethodWrites),
                       [&](const MethodWrites& entry) { return entry.only && Writes(entry, id); });
}

// The methods come in the table's order, not the layouts'. A name must match a layout's exactly,
// and is widened first because the layouts hold wide text.
std::vector<std::string> MethodsWriting(long id, const std::vector<std::wstring>& offered)
{
    std::vector<std::string> methods;
    for (const MethodWrites& entry : kMethodWrites)
        if (Writes(entry, id) && std::find(offered.begin(), offered.end(), Utf8ToWide(entry.method)) != offered.end())
            methods.push_back(entry.method);
    return methods;
}

// Any handling other than these two, an empty or unknown one included, counts as read-only, so an
// unexpected document leads to a refusal and not to a write.
bool DeviceReports(const std::wstring& handling)
{
    return handling != L"ParameterHandlingBoth" && handling != L"ParameterHandlingWrite";
}

std::vector<long> Ids(const std::vector<ViewParameter>& parameters)
{
    std::vector<long> ids;
    for (const ViewParameter& parameter : parameters) ids.push_back(parameter.id);
    return ids;
}

bool Contains(const std::vector<long>& ids, long id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

bool LevelMayEdit(const std::string& userLevel) { return userLevel != "observer"; }

// With three names, i = 1 puts ", " before its name and i = 2, the last, puts " and "; one name
// stands alone and no names give an empty text.
std::string JoinedNames(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

SetRules::SetRules(DtmControl& online, DtmControl& offline, const std::string& userLevel) : userLevel_(userLevel)
{
    const std::vector<ViewParameter> onlineShown = ViewParameters(online.ViewData(DtmControl::kOnlineKind));
    const std::vector<ViewParameter> offlineShown = ViewParameters(offline.ViewData(DtmControl::kOfflineKind));
    // Being among these ids, whatever the offline handling, is what turns an editable parameter's
    // route into Download.
    const std::vector<long> carried = Ids(offlineShown);
    const std::vector<std::wstring> layouts = online.ViewLayouts(DtmControl::kOnlineKind);
    const std::vector<std::wstring> offered = LayoutMethods(layouts);
    std::set<long> seen;
    for (const std::vector<ViewParameter>* shown : {&onlineShown, &offlineShown}) {
        for (const ViewParameter& parameter : *shown) {
            // The online views are walked first, so an id that both show takes its name, unit and
            // handling from them: one that is read-only online stays ReadOnly even if the offline
            // view could edit it.
            if (!seen.insert(parameter.id).second) continue;
            SetRule rule{parameter.id, WideToUtf8(parameter.name), WideToUtf8(parameter.label),
                         WideToUtf8(parameter.unit), SetRoute::ReadOnly, MethodsWriting(parameter.id, offered)};
            // The order of the tests decides. The tag comes before its handling, and read-only
            // before the user level, so an observer still reads that the device reports a value.
            // Download comes before Method: for an engineer, an editable alm1Setpoint shown only
            // online, with SetpointEdit offered, becomes Method, but shown offline too it becomes
            // Download.
            if (rule.name == "tag")
                rule.route = SetRoute::DtmTag;
            else if (DeviceReports(parameter.handling))
                rule.route = SetRoute::ReadOnly;
            else if (!LevelMayEdit(userLevel))
                rule.route = SetRoute::UserLevel;
            else if (Contains(carried, parameter.id))
                rule.route = SetRoute::Download;
            else if (OnlyMethodsWrite(parameter.id) && !rule.methods.empty())
                rule.route = SetRoute::Method;
            else
                rule.route = SetRoute::SingleWrite;
            rules_.push_back(std::move(rule));
        }
    }
}

// Rules are unique by id, not by name, so the first of two equal names is found. The pointer leads
// into rules_ and must not outlive this object.
const SetRule* SetRules::Find(const std::string& name) const
{
    const auto found = std::find_if(rules_.begin(), rules_.end(), [&](const SetRule& r) { return r.name == name; });
    return found == rules_.end() ? nullptr : &*found;
}

std::string SetRules::Promise(const SetRule& rule) const
{
    const std::string through = rule.methods.empty() ? "" : "; the device method " + JoinedNames(rule.methods) + " writes it too";
    switch (rule.route) {
    case SetRoute::DtmTag: return "--set tag= sets the DTM's own tag, never this one; no --set changes it";
    case SetRoute::Download: return "--set: goes to the device with the download" + through;
    case SetRoute::SingleWrite: return "--set: written to the device by the online control's single write" + through;
    case SetRoute::Method: return "--set refuses it: only the device method " + JoinedNames(rule.methods) + " writes it";
    case SetRoute::ReadOnly: return "read-only: the device reports it; --set refuses it" + through;
    case SetRoute::UserLevel: return "--set refuses it: the user level " + userLevel_ + " changes no parameter";
    }
    // A new SetRoute needs a case here and in Refusal, where falling through to the empty text
    // would mean that --set accepts the change.
    return {};
}

std::string SetRules::Refusal(const SetRule& rule) const
{
    switch (rule.route) {
    case SetRoute::Method:
        return rule.name + " is written only by the device method " + JoinedNames(rule.methods) + " (--method NAME)";
    case SetRoute::ReadOnly:
        return rule.name + " is read-only: the device reports it" +
               (rule.methods.empty() ? "" : " (the device method " + JoinedNames(rule.methods) + " writes it)");
    case SetRoute::UserLevel:
        return rule.name + ": the user level " + userLevel_ +
               " may change no parameter in the DTM's views (--user-level names another)";
    case SetRoute::DtmTag: return rule.name + ": --set tag= sets the DTM's own tag; no --set changes the device's";
    case SetRoute::Download:
    case SetRoute::SingleWrite: break;
    }
    return {};
}

}  // namespace frame
