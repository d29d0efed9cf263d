// The DTM's user dialogs as the user-interface layer's message boxes: what a frame with windows
// shows where the command line answers from a script or the terminal.
#pragma once

#include <string>

#include "frame/UserDialogs.h"
#include "platform/ui/WinUser.h"

namespace frame {

// The message box style of a user message: its buttons, its icon and its default button.
UINT MessageBoxStyle(const UserMessage& message);
// The button name ("buttonOk", ...) of a message box's answer; the message's default button
// (or its first) when the box ended without one.
std::wstring ButtonOfAnswer(int answer, const UserMessage& message);
// Shows the message as a modal message box over `owner` and answers the pressed button's name.
// The caption is the message's title, else the DTM's system tag.
std::wstring ShowUserMessageBox(HWND owner, const std::wstring& systemTag, const UserMessage& message);

}  // namespace frame
