/*
 * Keeps two lists of object pointers: one per window, reached through the window's own slot, and
 * one per thread for objects whose window is still being created. An object set pending before
 * creation is taken when the first message arrives and then bound to the window. The objects stay
 * owned by their callers; only the per-window list is allocated and freed here.
 */
#include "platform/atl/WindowObjects.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iterator>
#include <utility>
#include <vector>

namespace quillon::atl::detail {

namespace {

struct Binding {
    ProcedureKey key;
    void* object;
};
using Bindings = std::vector<Binding>;

Bindings* BindingsOf(HWND hwnd) { return reinterpret_cast<Bindings*>(GetWindowLongPtrW(hwnd, GWLP_WINDOWOBJECTS)); }

struct Pending {
    ProcedureKey key = nullptr;
    void* object = nullptr;
};
thread_local std::vector<Pending> pending;

}  // namespace

void BindObject(HWND hwnd, ProcedureKey key, void* object)
{
    Bindings* bindings = BindingsOf(hwnd);
    if (!bindings) {
        bindings = new Bindings;
        SetWindowLongPtrW(hwnd, GWLP_WINDOWOBJECTS, reinterpret_cast<LONG_PTR>(bindings));
    }
    // Binding a key again replaces its object, which keeps one entry per key.
    std::erase_if(*bindings, [key](const Binding& b) { return b.key == key; });
    bindings->push_back({key, object});
}

void* BoundObject(HWND hwnd, ProcedureKey key)
{
    Bindings* bindings = BindingsOf(hwnd);
    if (!bindings) return nullptr;
    auto it = std::find_if(bindings->begin(), bindings->end(), [key](const Binding& b) { return b.key == key; });
    return it == bindings->end() ? nullptr : it->object;
}

void UnbindObject(HWND hwnd, ProcedureKey key)
{
    Bindings* bindings = BindingsOf(hwnd);
    if (!bindings) return;
    std::erase_if(*bindings, [key](const Binding& b) { return b.key == key; });
    if (!bindings->empty()) return;
    // The slot is cleared before the list is freed, so later lookups find null, not a dangling
    // pointer.
    SetWindowLongPtrW(hwnd, GWLP_WINDOWOBJECTS, 0);
    delete bindings;
}

void SetPendingObject(ProcedureKey key, void* object) { pending.push_back({key, object}); }

void* TakePendingObject(ProcedureKey key)
{
    auto it = std::find_if(pending.rbegin(), pending.rend(), [key](const Pending& p) { return p.key == key; });
    if (it == pending.rend()) return nullptr;
    void* object = it->object;
    // A reverse iterator's base() is one element further on: for the entry at index 2, it.base()
    // is index 3 and std::next(it).base() is index 2.
    pending.erase(std::next(it).base());
    return object;
}

void ClearPendingObject(void* object)
{
    std::erase_if(pending, [object](const Pending& p) { return p.object == object; });
}

void ReportHandlerException() noexcept
{
    try {
        // Rethrows the exception being handled to learn its type, so this must be called from
        // inside a catch block.
        throw;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillon: a window message handler threw: %s\n", e.what());
    } catch (...) {
        std::fputs("quillon: a window message handler threw an unknown exception\n", stderr);
    }
}

}  // namespace quillon::atl::detail
