// What --set does with each parameter of the DTM, decided in one place for the change and for the
// listing alike, so that --list can never promise what --set then refuses. The frame stands in
// for the DTM's own controls: it changes only what the user's views show, at a user level that may
// edit, and the way those controls would (the offline data set a download carries, the online
// control's single write, or only through a device method).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace frame {

class DtmControl;

enum class SetRoute {
    DtmTag,       // the name "tag": --set tag= means the DTM's own tag, never this parameter
    Download,     // set in the offline data set; the download carries it to the device
    SingleWrite,  // set in the offline data set, then written by the online control's single write
    Method,       // only the device methods that write it change it
    ReadOnly,     // the device reports it
    UserLevel,    // the user's level may change nothing in the DTM's views
};

struct SetRule {
    long id = 0;
    std::string name;
    std::string label;
    std::string unit;
    SetRoute route = SetRoute::ReadOnly;
    // The device methods the views offer that write the parameter (for any route).
    std::vector<std::string> methods;
};

class SetRules {
public:
    // The parameters the user's views of both controls show, the online control's first.
    SetRules(DtmControl& online, DtmControl& offline, const std::string& userLevel);

    const std::vector<SetRule>& All() const { return rules_; }
    // Null for a name none of the user's views shows.
    const SetRule* Find(const std::string& name) const;
    const std::string& UserLevel() const { return userLevel_; }

    // What --set does with the parameter, for the listing.
    std::string Promise(const SetRule& rule) const;
    // Why --set refuses it; empty for a rule --set carries out.
    std::string Refusal(const SetRule& rule) const;

private:
    std::string userLevel_;
    std::vector<SetRule> rules_;
};

// Whether the user level may edit the DTM's parameters at all (the DTM's controls lock every edit
// for an observer).
bool LevelMayEdit(const std::string& userLevel);

// "a, b and c".
std::string JoinedNames(const std::vector<std::string>& names);

}  // namespace frame
