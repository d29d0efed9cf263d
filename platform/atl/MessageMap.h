// Message maps: a class lists the messages it handles between BEGIN_MSG_MAP and END_MSG_MAP, in
// the order they are tried. The first entry that matches calls its handler with bHandled set to
// TRUE; a handler that clears bHandled lets the search go on with the next entry, and a map that
// finds nothing answers FALSE, so the window's default procedure runs. CHAIN_MSG_MAP and
// CHAIN_MSG_MAP_MEMBER try another class's (or a member's) whole map at that place.
// ALT_MSG_MAP(n) starts an alternate map of the same class: the messages of a contained window
// that routes to the class with map id n (ContainedWindow.h).
//
// Handlers:
//   MESSAGE_HANDLER   LRESULT OnX(UINT message, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
//   COMMAND_*         LRESULT OnX(WORD notifyCode, WORD id, HWND control, BOOL& bHandled)
//   NOTIFY_*          LRESULT OnX(int id, LPNMHDR header, BOOL& bHandled)
#pragma once

#include "platform/ui/WinUser.h"

using LPNMHDR = NMHDR*;

// Anything with a message map that a window may route to.
class CMessageMap {
public:
    virtual ~CMessageMap() = default;
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                      DWORD dwMsgMapID) = 0;
};

#define BEGIN_MSG_MAP(theClass)                                                                     \
public:                                                                                             \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, \
                              DWORD dwMsgMapID = 0)                                                 \
    {                                                                                               \
        BOOL bHandled = TRUE;                                                                       \
        (void)hWnd;                                                                                 \
        (void)uMsg;                                                                                 \
        (void)wParam;                                                                               \
        (void)lParam;                                                                               \
        (void)lResult;                                                                              \
        (void)bHandled;                                                                             \
        switch (dwMsgMapID) {                                                                       \
        case 0:

#define ALT_MSG_MAP(msgMapID) \
    break;                    \
    case msgMapID:

#define END_MSG_MAP() \
    break;            \
    default: break;   \
        }             \
        return FALSE; \
        }

#define MESSAGE_HANDLER(msg, func)                      \
    if (uMsg == (msg)) {                                \
        bHandled = TRUE;                                \
        lResult = func(uMsg, wParam, lParam, bHandled); \
        if (bHandled) return TRUE;                      \
    }

#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)  \
    if (uMsg >= (msgFirst) && uMsg <= (msgLast)) {      \
        bHandled = TRUE;                                \
        lResult = func(uMsg, wParam, lParam, bHandled); \
        if (bHandled) return TRUE;                      \
    }

#define QUILLON_COMMAND_ENTRY(message, condition, func)                                           \
    if (uMsg == (message) && (condition)) {                                                       \
        bHandled = TRUE;                                                                          \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                                \
    }
#define COMMAND_HANDLER(id, code, func) \
    QUILLON_COMMAND_ENTRY(WM_COMMAND, LOWORD(wParam) == (id) && HIWORD(wParam) == (code), func)
#define COMMAND_ID_HANDLER(id, func) QUILLON_COMMAND_ENTRY(WM_COMMAND, LOWORD(wParam) == (id), func)
#define COMMAND_CODE_HANDLER(code, func) QUILLON_COMMAND_ENTRY(WM_COMMAND, HIWORD(wParam) == (code), func)
#define COMMAND_RANGE_HANDLER(idFirst, idLast, func) \
    QUILLON_COMMAND_ENTRY(WM_COMMAND, LOWORD(wParam) >= (idFirst) && LOWORD(wParam) <= (idLast), func)
#define COMMAND_RANGE_CODE_HANDLER(idFirst, idLast, code, func) \
    QUILLON_COMMAND_ENTRY(WM_COMMAND,                           \
                          LOWORD(wParam) >= (idFirst) && LOWORD(wParam) <= (idLast) && HIWORD(wParam) == (code), func)
// The same for the commands a parent reflects back to their control (OCM_COMMAND).
#define REFLECTED_COMMAND_HANDLER(id, code, func) \
    QUILLON_COMMAND_ENTRY(OCM_COMMAND, LOWORD(wParam) == (id) && HIWORD(wParam) == (code), func)
#define REFLECTED_COMMAND_ID_HANDLER(id, func) QUILLON_COMMAND_ENTRY(OCM_COMMAND, LOWORD(wParam) == (id), func)
#define REFLECTED_COMMAND_CODE_HANDLER(code, func) QUILLON_COMMAND_ENTRY(OCM_COMMAND, HIWORD(wParam) == (code), func)

#define QUILLON_NOTIFY_ENTRY(message, condition, func)                                             \
    if (uMsg == (message) && lParam) {                                                             \
        const NMHDR& header = *reinterpret_cast<const NMHDR*>(lParam);                             \
        (void)header;                                                                              \
        if (condition) {                                                                           \
            bHandled = TRUE;                                                                       \
            lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled); \
            if (bHandled) return TRUE;                                                             \
        }                                                                                          \
    }
#define NOTIFY_HANDLER(id, cd, func) \
    QUILLON_NOTIFY_ENTRY(WM_NOTIFY, header.idFrom == static_cast<UINT_PTR>(id) && header.code == (cd), func)
#define NOTIFY_ID_HANDLER(id, func) QUILLON_NOTIFY_ENTRY(WM_NOTIFY, header.idFrom == static_cast<UINT_PTR>(id), func)
#define NOTIFY_CODE_HANDLER(cd, func) QUILLON_NOTIFY_ENTRY(WM_NOTIFY, header.code == (cd), func)
#define NOTIFY_RANGE_HANDLER(idFirst, idLast, func)                                                                   \
    QUILLON_NOTIFY_ENTRY(                                                                                             \
        WM_NOTIFY, header.idFrom >= static_cast<UINT_PTR>(idFirst) && header.idFrom <= static_cast<UINT_PTR>(idLast), \
        func)
#define REFLECTED_NOTIFY_HANDLER(id, cd, func) \
    QUILLON_NOTIFY_ENTRY(OCM_NOTIFY, header.idFrom == static_cast<UINT_PTR>(id) && header.code == (cd), func)
#define REFLECTED_NOTIFY_ID_HANDLER(id, func) \
    QUILLON_NOTIFY_ENTRY(OCM_NOTIFY, header.idFrom == static_cast<UINT_PTR>(id), func)
#define REFLECTED_NOTIFY_CODE_HANDLER(cd, func) QUILLON_NOTIFY_ENTRY(OCM_NOTIFY, header.code == (cd), func)

// Chaining: the other map is tried whole at this place; its answer ends the search.
#define CHAIN_MSG_MAP(theChainClass)                                                               \
    {                                                                                              \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE; \
    }
#define CHAIN_MSG_MAP_ALT(theChainClass, msgMapID)                                                           \
    {                                                                                                        \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID)) return TRUE; \
    }
#define CHAIN_MSG_MAP_MEMBER(theChainMember)                                                         \
    {                                                                                                \
        if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE; \
    }
#define CHAIN_MSG_MAP_ALT_MEMBER(theChainMember, msgMapID)                                                     \
    {                                                                                                          \
        if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID)) return TRUE; \
    }

// Reflection, for windows derived from the window and dialog classes (WindowImpl.h): the
// notifications of child windows go back to the child concerned as message + OCM__BASE; a child
// that gets a reflected message it has no entry for answers it with its default procedure.
#define REFLECT_NOTIFICATIONS()                                               \
    {                                                                         \
        bHandled = TRUE;                                                      \
        lResult = this->ReflectNotifications(uMsg, wParam, lParam, bHandled); \
        if (bHandled) return TRUE;                                            \
    }
#define DEFAULT_REFLECTION_HANDLER() \
    if (DefaultReflectionHandler(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;
// The notifications go to the parent window unchanged.
#define FORWARD_NOTIFICATIONS()                                               \
    {                                                                         \
        bHandled = TRUE;                                                      \
        lResult = this->ForwardNotifications(uMsg, wParam, lParam, bHandled); \
        if (bHandled) return TRUE;                                            \
    }
