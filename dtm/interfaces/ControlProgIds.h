// The ProgIDs of the DTM's own two controls, declared here once: the control libraries register
// their classes under them, the DTM names them in its function list, menus and notices, and a
// frame that reaches the device's parameters as those controls would asks by them.
#pragma once

namespace ControlProgId {
inline constexpr wchar_t kOnline[] = L"QuillonOnline.UICtrl";
inline constexpr wchar_t kOffline[] = L"QuillonOffline.UICtrl";
}  // namespace ControlProgId
