/*
 * Keeps the process's window classes and windows in one set of tables under the kernel lock, and
 * runs the message sequences of creating and destroying a window. Creation looks up the class,
 * enters the window, then sends it WM_NCCREATE, WM_CREATE and the messages after them; destruction
 * marks the tree from the top down and removes it from the bottom up. Window procedures and the
 * backend are called with the lock released, so code that continues after such a call looks the
 * handle up again instead of trusting what it knew before. Only the thread that owns a window gets
 * its procedure called through CallOwnWindow.
 */
#include "platform/win32/Window.h"

#include <atomic>
#include <cwctype>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/HashTables.h"
#include "platform/base/ProcessLifetime.h"
#include "platform/win32/Threads.h"

using namespace quillon::win32;

namespace {

// `info.lpszClassName` points into `name` of the same entry, so an entry must not be copied or
// moved once filled; the nodes of a std::map stay where they are.
struct WindowClass {
    ATOM atom = 0;
    WNDCLASSEXW info;
    std::wstring name;
};

// Reads up to the terminator, so the argument must be a real string, neither null nor an atom.
// "Edit" and "EDIT" give the same key.
std::wstring Folded(LPCWSTR name)
{
    std::wstring folded;
    for (; *name; ++name) folded.push_back(static_cast<wchar_t>(std::towlower(*name)));
    return folded;
}

// Win32 lets an atom stand in place of a name pointer, as a value below 0x10000. Null passes this
// test too, so callers rule it out first.
bool IsAtom(LPCWSTR name) { return reinterpret_cast<UINT_PTR>(name) < 0x10000; }

// kernel lock
struct WindowTables {
    std::map<std::wstring, WindowClass> classes;  // by folded name
    ATOM nextAtom = 0xC000;
    // Shared pointers let a caller go on using a record it found after another call has erased it
    // from the table.
    std::unordered_map<UINT_PTR, std::shared_ptr<Window>> windows;
    // Only ever raised, by 2 for each window (0x10000, 0x10002, ...), so a stale handle does not
    // come to name a newer window.
    UINT_PTR nextWindow = 0x10000;
};

WindowTables& Tables()
{
    static auto& tables =
        quillon::ProcessLifetime<WindowTables>("threads and the toolkit may still reach windows at exit");
    return tables;
}

// An atom is found by a scan, a name by its folded key. The result points into the table and holds
// only while the kernel lock is held, since unregistering erases the entry.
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
    // The caller must hold its own shared pointer to the window: the erase from the table below
    // may drop the last other one.
    ThreadState& owner = *window.owner;
    std::erase_if(owner.timers, [&](const WindowTimer& t) { return t.hwnd == window.handle; });
    std::erase_if(owner.posted, [&](const MSG& m) { return m.hwnd == window.handle; });
    // When a whole thread's windows are dropped, the parent or owner may already be gone; the
    // lookup then gives null and there is no list to correct.
    if (auto parent = FindWindowLocked(window.parent)) std::erase(parent->children, window.handle);
    if (auto ownerWindow = FindWindowLocked(window.ownerWindow)) std::erase(ownerWindow->owned, window.handle);
    Tables().windows.erase(reinterpret_cast<UINT_PTR>(window.handle));
    ShrinkAfterErase(Tables().windows);
}

// Read without the kernel lock, hence atomic. Each use loads it once into a local, so that the
// null test and the call see the same pointer.
std::atomic<WindowBackend*> backend{nullptr};

}  // namespace

namespace quillon::win32 {

void SetWindowBackend(WindowBackend* installed) { backend = installed; }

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
        // A handle that is already gone also ends here with 0, so a message sequence can run on
        // after a handler has destroyed the window.
        if (!window || window->owner.get() != &self) return 0;
        // Copied out so that the call is made after the lock is released: the procedure may run
        // for long and may itself call functions that take the lock.
        proc = window->proc;
    }
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// Sends no messages and does not tell the backend; the thread's windows are just taken out of the
// tables.
void DropThreadWindows(ThreadState& thread)
{
    AssertKernelLockHeld();
    // Collected first because EraseWindow changes the map that the loop walks; the shared pointers
    // keep each record alive through its own removal.
    std::vector<std::shared_ptr<Window>> owned;
    for (const auto& entry : Tables().windows)
        if (entry.second->owner.get() == &thread) owned.push_back(entry.second);
    for (const auto& window : owned) EraseWindow(*window);
}

}  // namespace quillon::win32

ATOM RegisterClassExW(const WNDCLASSEXW* wc)
{
    // The order of the tests matters: null and atoms are ruled out before the first character of
    // the name is read.
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || IsAtom(wc->lpszClassName) || !*wc->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard lock(KernelLock());
    WindowTables& tables = Tables();
    // The folded name alone is the key, so two modules cannot register the same name with
    // different instances.
    std::wstring key = Folded(wc->lpszClassName);
    if (tables.classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowClass& entry = tables.classes[key];
    entry.atom = tables.nextAtom++;
    entry.name = wc->lpszClassName;
    entry.info = *wc;
    // The caller's string may go away after the call, so the kept record points at the entry's own
    // copy. The menu name has no such copy and is cleared.
    entry.info.lpszClassName = entry.name.c_str();
    entry.info.lpszMenuName = nullptr;
    return entry.atom;
}

ATOM RegisterClassW(const WNDCLASSW* wc)
{
    // Null is passed on so that the error is set in one place.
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

// Windows of the class live on, because InsertWindow copied the procedure, name and atom into each
// of them. The instance is ignored.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    std::lock_guard lock(KernelLock());
    const WindowClass* entry = FindClass(className);
    if (!entry) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // The key is built from the stored name, since `className` may be an atom. `entry` dangles
    // after this line.
    Tables().classes.erase(Folded(entry->name.c_str()));
    return TRUE;
}

// The class name in the copied record points into the table and is good only until the class is
// unregistered.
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

// Enters a new window of the class into the table, owned by `self`, linked below its parent;
// null for an unknown class or a parent that cannot take it.
HWND InsertWindow(ThreadState& self, CREATESTRUCTW& create, DWORD exStyle)
{
    std::lock_guard lock(KernelLock());
    const WindowClass* windowClass = FindClass(create.lpszClass);
    auto owner = FindThread(self.id);
    if (!windowClass || !owner) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    DWORD style = static_cast<DWORD>(create.style);
    // HWND_MESSAGE is a marker and no window in the table, so it must not be looked up as a
    // parent.
    bool messageOnly = create.hwndParent == HWND_MESSAGE;
    std::shared_ptr<Window> parent;
    if (create.hwndParent && !messageOnly) {
        parent = FindWindowLocked(create.hwndParent);
        // A parent of another thread is refused; CallOwnWindow could not deliver WM_PARENTNOTIFY
        // to it.
        if (!parent || parent->destroying || parent->owner.get() != &self) {
            SetLastError(parent ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    } else if (style & WS_CHILD) {
        // Reached with no parent or with HWND_MESSAGE: a child window needs a real parent.
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    WindowTables& tables = Tables();
    auto window = std::make_shared<Window>();
    window->handle = reinterpret_cast<HWND>(tables.nextWindow);
    tables.nextWindow += 2;
    window->proc = windowClass->info.lpfnWndProc;
    window->owner = std::move(owner);
    window->className = windowClass->name;
    window->atom = windowClass->atom;
    window->instance = create.hInstance;
    window->messageOnly = messageOnly;
    // The visible bit is held back until FinishCreation, so handlers of WM_NCCREATE and WM_CREATE
    // still see a hidden window.
    window->style = style & ~WS_VISIBLE;
    window->exStyle = exStyle;
    window->text = create.lpszName ? create.lpszName : L"";
    // A negative width or height counts as 0: x 10 with width -5 gives left 10 and right 10.
    window->rect = RECT{create.x, create.y, create.x + std::max(create.cx, 0), create.y + std::max(create.cy, 0)};
    // Bytes are rounded up to whole slots: with 8-byte slots, 12 bytes give (12 + 7) / 8 = 2
    // slots. A negative count gives none.
    window->extra.assign((std::max(windowClass->info.cbWndExtra, 0) + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR), 0);
    if (parent && (style & WS_CHILD)) {
        window->parent = parent->handle;
        // For a child window the menu argument carries its identifier, which WM_PARENTNOTIFY later
        // reports.
        window->id = reinterpret_cast<LONG_PTR>(create.hMenu);
        parent->children.push_back(window->handle);
    } else if (parent) {
        // Without WS_CHILD the given parent becomes the owner: the window is destroyed with it but
        // is not among its children.
        window->ownerWindow = parent->handle;
        parent->owned.push_back(window->handle);
    }
    tables.windows.emplace(reinterpret_cast<UINT_PTR>(window->handle), window);
    // The caller may have named the class by atom; the creation messages show the registered name
    // instead.
    create.lpszClass = windowClass->info.lpszClassName;
    return window->handle;
}

void RemoveWindow(HWND hwnd)
{
    std::lock_guard lock(KernelLock());
    if (auto window = FindWindowLocked(hwnd)) EraseWindow(*window);
}

// A snapshot taken under the lock, so that messages can be sent without it while handlers change
// the real lists.
struct Relatives {
    HWND parent = nullptr;
    LONG_PTR id = 0;
    bool notifyParent = false;
    std::vector<HWND> children;
    std::vector<HWND> owned;
};

Relatives RelativesOf(HWND hwnd)
{
    std::lock_guard lock(KernelLock());
    Relatives relatives;
    auto window = FindWindowLocked(hwnd);
    if (!window) return relatives;
    relatives.parent = window->parent;
    relatives.id = window->id;
    relatives.notifyParent = window->parent && !(window->exStyle & WS_EX_NOPARENTNOTIFY);
    // Children are copied even when marked as destroying, because SendNcDestroy needs them after
    // SendDestroy has marked them. Owned windows already on their way out are left out below.
    relatives.children = window->children;
    for (HWND ownedWindow : window->owned)
        if (auto other = FindWindowLocked(ownedWindow); other && !other->destroying) relatives.owned.push_back(ownedWindow);
    return relatives;
}

// The event goes in the low word and the identifier's low 16 bits in the high word: WM_CREATE (1)
// for identifier 5 gives 0x00050001.
WPARAM ParentNotifyParam(UINT event, LONG_PTR id)
{
    return static_cast<WPARAM>((static_cast<UINT_PTR>(id) & 0xFFFF) << 16 | event);
}

// WM_DESTROY from the top down; the windows are marked so that nothing new starts on them.
void SendDestroy(HWND hwnd)
{
    {
        std::lock_guard lock(KernelLock());
        auto window = FindWindowLocked(hwnd);
        if (!window) return;
        // Set before the message goes out, so that a handler calling DestroyWindow on the same
        // window returns at once instead of starting a second destruction.
        window->destroying = true;
    }
    CallOwnWindow(hwnd, WM_DESTROY, 0, 0);
    // The children are read after the handler has run, so those it destroyed itself are not
    // visited.
    for (HWND child : RelativesOf(hwnd).children) SendDestroy(child);
}

// WM_NCDESTROY from the bottom up, each window removed after its own.
void SendNcDestroy(HWND hwnd)
{
    for (HWND child : RelativesOf(hwnd).children) SendNcDestroy(child);
    CallOwnWindow(hwnd, WM_NCDESTROY, 0, 0);
    // The handle is still in the table here, so the backend can look up its record; RemoveWindow
    // must come after.
    if (WindowBackend* layer = backend.load()) layer->Destroyed(hwnd);
    RemoveWindow(hwnd);
}

// The messages that follow WM_CREATE; false when the window destroyed itself meanwhile.
bool FinishCreation(HWND hwnd, const CREATESTRUCTW& create)
{
    CallOwnWindow(hwnd, WM_SIZE, 0, MAKELPARAM(create.cx, create.cy));
    CallOwnWindow(hwnd, WM_MOVE, 0, MAKELPARAM(create.x, create.y));
    Relatives relatives = RelativesOf(hwnd);
    if (relatives.notifyParent)
        CallOwnWindow(relatives.parent, WM_PARENTNOTIFY, ParentNotifyParam(WM_CREATE, relatives.id),
                      reinterpret_cast<LPARAM>(hwnd));
    // Any of the handlers above may have destroyed the window, and nothing more may be started on
    // it then.
    if (!IsWindow(hwnd)) return false;
    if (create.style & WS_VISIBLE) {
        {
            std::lock_guard lock(KernelLock());
            if (auto window = FindWindowLocked(hwnd)) window->style |= WS_VISIBLE;
        }
        CallOwnWindow(hwnd, WM_SHOWWINDOW, TRUE, 0);
    }
    // The backend hears of the window last, once the visible style is set and WM_SHOWWINDOW has
    // been handled. It can destroy the window too, hence the final test.
    if (WindowBackend* layer = backend.load(); layer && IsWindow(hwnd)) layer->Created(hwnd);
    return IsWindow(hwnd) != FALSE;
}

}  // namespace

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    // Asked before anything is entered, so a refusal leaves nothing to undo.
    if (WindowBackend* layer = backend.load(); layer && !layer->MayCreate(style, parent)) return nullptr;
    CREATESTRUCTW create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                         className, exStyle};
    HWND hwnd = InsertWindow(CurrentThread(), create, exStyle);
    if (!hwnd) return nullptr;
    // The creation record is a local of this call; a procedure may read it only while it handles
    // the message.
    LPARAM lParam = reinterpret_cast<LPARAM>(&create);
    // Zero refuses the window. It was never created in full, so it gets WM_NCDESTROY but no
    // WM_DESTROY, and its parent is not notified.
    if (!CallOwnWindow(hwnd, WM_NCCREATE, 0, lParam)) {
        CallOwnWindow(hwnd, WM_NCDESTROY, 0, 0);
        if (WindowBackend* layer = backend.load()) layer->Destroyed(hwnd);
        RemoveWindow(hwnd);
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // From WM_CREATE on, a refusal goes through the full destruction, which also takes down
    // children the handler had already made.
    if (CallOwnWindow(hwnd, WM_CREATE, 0, lParam) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!FinishCreation(hwnd, create)) return nullptr;
    // Clears what calls inside the handlers may have left behind, so that a success does not carry
    // an old error.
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
        // A repeated call from within the destruction messages succeeds and leaves the work to the
        // call already under way.
        if (window->destroying) return TRUE;
    }
    Relatives relatives = RelativesOf(hwnd);
    // Owned windows go first, while their owner is still whole; the parent is then told before
    // this window gets WM_DESTROY.
    for (HWND owned : relatives.owned) DestroyWindow(owned);
    if (relatives.notifyParent)
        CallOwnWindow(relatives.parent, WM_PARENTNOTIFY, ParentNotifyParam(WM_DESTROY, relatives.id),
                      reinterpret_cast<LPARAM>(hwnd));
    SendDestroy(hwnd);
    SendNcDestroy(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    std::lock_guard lock(KernelLock());
    return FindWindowLocked(hwnd) ? TRUE : FALSE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam)
{
    // Handles are gathered under the lock and the callback runs without it, so the callback may
    // create or destroy windows.
    std::vector<HWND> handles;
    {
        std::lock_guard lock(KernelLock());
        for (const auto& [handle, window] : Tables().windows)
            if (window->owner && window->owner->id == threadId && !window->destroying) handles.push_back(window->handle);
    }
    for (HWND hwnd : handles)
        if (proc && !proc(hwnd, lParam)) break;
    // Tells whether the thread had windows, not whether the callback stopped early.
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

// The window's field of a window-long index, or null (ERROR_INVALID_PARAMETER /
// ERROR_INVALID_WINDOW_HANDLE).
LONG_PTR* FieldOf(Window& window, int index, LONG_PTR& scratch)
{
    // Fields that are LONG_PTR themselves are given by address; the others are converted into
    // `scratch`, and StoreField converts them back.
    switch (index) {
    case GWLP_USERDATA:
        return &window.userData;
    case GWLP_WINDOWOBJECTS:
        return &window.windowObjects;
    case GWLP_ID:
        return &window.id;
    case GWLP_WNDPROC:
        scratch = reinterpret_cast<LONG_PTR>(window.proc);
        return &scratch;
    case GWL_STYLE:
        scratch = window.style;
        return &scratch;
    case GWL_EXSTYLE:
        scratch = window.exStyle;
        return &scratch;
    case GWLP_HWNDPARENT:
        scratch = reinterpret_cast<LONG_PTR>(window.parent ? window.parent : window.ownerWindow);
        return &scratch;
    case GWLP_HINSTANCE:
        scratch = reinterpret_cast<LONG_PTR>(window.instance);
        return &scratch;
    default:
        // The index counts bytes and must fall on a slot: with 8-byte slots, 8 is slot 1 and 4 is
        // refused. The sign is tested first because the comparisons after it are unsigned.
        if (index >= 0 && index % sizeof(LONG_PTR) == 0 && index / sizeof(LONG_PTR) < window.extra.size())
            return &window.extra[index / sizeof(LONG_PTR)];
        return nullptr;
    }
}

// Writes back a field that FieldOf read into `scratch`; the parent and instance stay.
void StoreField(Window& window, int index, LONG_PTR value)
{
    if (index == GWLP_WNDPROC) window.proc = reinterpret_cast<WNDPROC>(value);
    if (index == GWL_STYLE) window.style = static_cast<DWORD>(value);
    if (index == GWL_EXSTYLE) window.exStyle = static_cast<DWORD>(value);
}

// The action runs under the lock, so an exchange reads and writes in one step. A result of 0 may
// be an error or a stored 0; the last error tells which error it was.
template <class Action>
LONG_PTR WithWindowField(HWND hwnd, int index, Action action)
{
    std::lock_guard lock(KernelLock());
    auto window = FindWindowLocked(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR scratch = 0;
    LONG_PTR* field = FieldOf(*window, index, scratch);
    if (!field) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    LONG_PTR previous = action(*field);
    // After a plain read this writes the same value back, which changes nothing.
    if (field == &scratch) StoreField(*window, index, scratch);
    return previous;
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

// Calls straight through, with no check of the owner and no lock, as a subclassing procedure needs
// to reach the one it replaced.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

namespace {

LRESULT CopyText(HWND hwnd, WPARAM size, LPARAM buffer, bool lengthOnly)
{
    std::lock_guard lock(KernelLock());
    auto window = FindWindowLocked(hwnd);
    if (!window) return 0;
    if (lengthOnly) return static_cast<LRESULT>(window->text.size());
    auto* out = reinterpret_cast<wchar_t*>(buffer);
    if (!out || size == 0) return 0;
    // The size counts the terminator: "hello" with size 4 copies "hel" and returns 3. Size 0 has
    // returned already, so the subtraction cannot wrap.
    size_t count = std::min<size_t>(window->text.size(), size - 1);
    window->text.copy(out, count);
    out[count] = L'\0';
    return static_cast<LRESULT>(count);
}

LRESULT StoreText(HWND hwnd, LPARAM text)
{
    {
        std::lock_guard lock(KernelLock());
        auto window = FindWindowLocked(hwnd);
        if (!window) return FALSE;
        auto* in = reinterpret_cast<const wchar_t*>(text);
        // A null text clears the window's text.
        window->text = in ? in : L"";
    }
    // Told after the lock is released, so the backend can look the window up and read the new
    // text.
    if (WindowBackend* layer = backend.load()) layer->TextChanged(hwnd);
    return TRUE;
}

}  // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_NCCREATE:
        // CreateWindowExW takes zero as a refusal, so a procedure that passes this message on must
        // get TRUE back.
        return TRUE;
    case WM_SETTEXT:
        return StoreText(hwnd, lParam);
    case WM_GETTEXT:
        return CopyText(hwnd, wParam, lParam, false);
    case WM_GETTEXTLENGTH:
        return CopyText(hwnd, 0, 0, true);
    default:
        if (WindowBackend* layer = backend.load()) return layer->DefaultProc(hwnd, message, wParam, lParam);
        // Without a backend the answer is 0, which for WM_CREATE lets the creation go on.
        return 0;
    }
}
