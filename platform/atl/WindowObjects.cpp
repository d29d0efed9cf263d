#include "platform/atl/WindowObjects.h"

#include <algorithm>
#include <cstdio>
#include <exception>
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
thread_local Pending pending;

}  // namespace

void BindObject(HWND hwnd, ProcedureKey key, void* object)
{
    Bindings* bindings = BindingsOf(hwnd);
    if (!bindings) {
        bindings = new Bindings;
        SetWindowLongPtrW(hwnd, GWLP_WINDOWOBJECTS, reinterpret_cast<LONG_PTR>(bindings));
    }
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
    SetWindowLongPtrW(hwnd, GWLP_WINDOWOBJECTS, 0);
    delete bindings;
}

void SetPendingObject(ProcedureKey key, void* object) { pending = Pending{key, object}; }

void* TakePendingObject(ProcedureKey key)
{
    if (pending.key != key) return nullptr;
    return std::exchange(pending, Pending{}).object;
}

void ClearPendingObject() { pending = Pending{}; }

void ReportHandlerException() noexcept
{
    try {
        throw;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillon: a window message handler threw: %s\n", e.what());
    } catch (...) {
        std::fputs("quillon: a window message handler threw an unknown exception\n", stderr);
    }
}

}  // namespace quillon::atl::detail
