#include "platform/win32/Window.h"

#include <cwctype>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/win32/Threads.h"

using namespace quillon::win32;

namespace {

struct WindowClass {
    ATOM atom = 0;
    WNDCLASSEXW info;
    std::wstring name;
};

std::wstring Folded(LPCWSTR name)
{
    std::wstring folded;
    for (; *name; ++name) folded.push_back(static_cast<wchar_t>(std::towlower(*name)));
    return folded;
}

bool IsAtom(LPCWSTR name) { return reinterpret_cast<UINT_PTR>(name) < 0x10000; }

// kernel lock
struct WindowTables {
    std::map<std::wstring, WindowClass> classes;  // by folded name
    ATOM nextAtom = 0xC000;
    std::unordered_map<UINT_PTR, std::shared_ptr<Window>> windows;
    UINT_PTR nextWindow = 0x10000;
};

WindowTables& Tables()
{
    static auto* tables = new WindowTables;
    return *tables;
}

const WindowClass* FindClass(LPCWSTR name)
{
    if (!name) return nullptr;
    auto& classes = Tables().classes;
    if (IsAtom(name)) {
        for (const auto& entry : classes)
            if (entry.second.atom == reinterpret_cast<UINT_PTR>(name)) return &entry.second;
        return nullptr;
    }
    auto it = classes.find(Folded(name));
    return it == classes.end() ? nullptr : &it->second;
}

// Removes the window and what belongs to it from the owner's queue.
void EraseWindow(const Window& window)
{
    ThreadState& owner = *window.owner;
    std::erase_if(owner.timers, [&](const WindowTimer& t) { return t.hwnd == window.handle; });
    std::erase_if(owner.posted, [&](const MSG& m) { return m.hwnd == window.handle; });
    Tables().windows.erase(reinterpret_cast<UINT_PTR>(window.handle));
}

}  // namespace

namespace quillon::win32 {

std::shared_ptr<Window> FindWindowLocked(HWND hwnd)
{
    AssertKernelLockHeld();
    auto& windows = Tables().windows;
    auto it = windows.find(reinterpret_cast<UINT_PTR>(hwnd));
    return it == windows.end() ? nullptr : it->second;
}

LRESULT CallOwnWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ThreadState& self = CurrentThread();
    WNDPROC proc = nullptr;
    {
        std::lock_guard lock(KernelLock());
        auto window = FindWindowLocked(hwnd);
        if (!window || window->owner.get() != &self) return 0;
        proc = window->proc;
    }
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

void DropThreadWindows(ThreadState& thread)
{
    AssertKernelLockHeld();
    std::vector<std::shared_ptr<Window>> owned;
    for (const auto& entry : Tables().windows)
        if (entry.second->owner.get() == &thread) owned.push_back(entry.second);
    for (const auto& window : owned) EraseWindow(*window);
}

}  // namespace quillon::win32

ATOM RegisterClassExW(const WNDCLASSEXW* wc)
{
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || IsAtom(wc->lpszClassName) || !*wc->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard lock(KernelLock());
    WindowTables& tables = Tables();
    std::wstring key = Folded(wc->lpszClassName);
    if (tables.classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowClass& entry = tables.classes[key];
    entry.atom = tables.nextAtom++;
    entry.name = wc->lpszClassName;
    entry.info = *wc;
    entry.info.lpszClassName = entry.name.c_str();
    entry.info.lpszMenuName = nullptr;
    return entry.atom;
}

ATOM RegisterClassW(const WNDCLASSW* wc)
{
    if (!wc) return RegisterClassExW(nullptr);
    WNDCLASSEXW ex;
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszClassName = wc->lpszClassName;
    return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    std::lock_guard lock(KernelLock());
    const WindowClass* entry = FindClass(className);
    if (!entry) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    Tables().classes.erase(Folded(entry->name.c_str()));
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* wc)
{
    std::lock_guard lock(KernelLock());
    const WindowClass* entry = FindClass(className);
    if (!entry || !wc) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *wc = entry->info;
    return TRUE;
}

namespace {

// Enters a new window of the class into the table, owned by `self`; null for an unknown class.
HWND InsertWindow(ThreadState& self, LPCWSTR className, LPCWSTR& registeredName)
{
    std::lock_guard lock(KernelLock());
    const WindowClass* windowClass = FindClass(className);
    auto owner = FindThread(self.id);
    if (!windowClass || !owner) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    WindowTables& tables = Tables();
    auto window = std::make_shared<Window>();
    window->handle = reinterpret_cast<HWND>(tables.nextWindow);
    tables.nextWindow += 2;
    window->proc = windowClass->info.lpfnWndProc;
    window->owner = std::move(owner);
    tables.windows.emplace(reinterpret_cast<UINT_PTR>(window->handle), window);
    registeredName = windowClass->info.lpszClassName;
    return window->handle;
}

void RemoveWindow(HWND hwnd)
{
    std::lock_guard lock(KernelLock());
    if (auto window = FindWindowLocked(hwnd)) EraseWindow(*window);
}

}  // namespace

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    CREATESTRUCTW create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                         nullptr, exStyle};
    HWND hwnd = InsertWindow(CurrentThread(), className, create.lpszClass);
    if (!hwnd) return nullptr;
    LPARAM lParam = reinterpret_cast<LPARAM>(&create);
    if (!CallOwnWindow(hwnd, WM_NCCREATE, 0, lParam)) {
        CallOwnWindow(hwnd, WM_NCDESTROY, 0, 0);
        RemoveWindow(hwnd);
        return nullptr;
    }
    if (CallOwnWindow(hwnd, WM_CREATE, 0, lParam) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd)
{
    ThreadState& self = CurrentThread();
    {
        std::lock_guard lock(KernelLock());
        auto window = FindWindowLocked(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (window->owner.get() != &self) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (window->destroying) return TRUE;
        window->destroying = true;
    }
    CallOwnWindow(hwnd, WM_DESTROY, 0, 0);
    CallOwnWindow(hwnd, WM_NCDESTROY, 0, 0);
    RemoveWindow(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    std::lock_guard lock(KernelLock());
    return FindWindowLocked(hwnd) ? TRUE : FALSE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam)
{
    std::vector<HWND> handles;
    {
        std::lock_guard lock(KernelLock());
        for (const auto& [handle, window] : Tables().windows)
            if (window->owner && window->owner->id == threadId && !window->destroying) handles.push_back(window->handle);
    }
    for (HWND hwnd : handles)
        if (proc && !proc(hwnd, lParam)) break;
    return handles.empty() ? FALSE : TRUE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId)
{
    std::lock_guard lock(KernelLock());
    auto window = FindWindowLocked(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (processId) *processId = GetCurrentProcessId();
    return window->owner->id;
}

namespace {

// The window's field of a GWLP_ index, or null (ERROR_INVALID_PARAMETER / ERROR_INVALID_WINDOW_HANDLE).
template <class Action>
LONG_PTR WithWindowField(HWND hwnd, int index, Action action)
{
    std::lock_guard lock(KernelLock());
    auto window = FindWindowLocked(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (index == GWLP_USERDATA) return action(window->userData);
    if (index == GWLP_WNDPROC) {
        LONG_PTR proc = reinterpret_cast<LONG_PTR>(window->proc);
        LONG_PTR previous = action(proc);
        window->proc = reinterpret_cast<WNDPROC>(proc);
        return previous;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

}  // namespace

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index)
{
    return WithWindowField(hwnd, index, [](LONG_PTR& field) { return field; });
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    return WithWindowField(hwnd, index, [value](LONG_PTR& field) { return std::exchange(field, value); });
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_NCCREATE:
        return TRUE;
    default:
        return 0;
    }
}
