// The page the open controls show while a parameter's pre- or post-edit action runs (sent as
// NotificationId::EditActionPage before the action is queued; EditActionFinished follows when it
// is done).
#pragma once

#include <string>

class CEditActionPage {
public:
    // A method page holding one view (id 1, single column) with one caption (control id 1) that
    // says the action runs, in the current language. The same page serves both kinds of action.
    static std::wstring Build();
};
