// Owning interface pointer.
#pragma once

#include <memory>
#include <utility>

#include "platform/com/Unknown.h"

// Holds one counted reference to a COM object. Construction and assignment from a raw pointer add
// a reference, while Attach and Detach move one in or out without touching the count. Assignments,
// Attach and the address-of operator drop the old reference through Release.
template <class T>
class ComPtr {
public:
    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    ComPtr(T* p) noexcept : p_(p)  // adds a reference, as CComPtr does
    {
        if (p_) p_->AddRef();
    }
    ComPtr(const ComPtr& other) noexcept : ComPtr(other.p_) {}
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ~ComPtr() { Release(); }

    ComPtr& operator=(const ComPtr& other) noexcept { return *this = other.p_; }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        // std::addressof is needed here: this class's own & would release what other holds and
        // yield a T**.
        if (this != std::addressof(other)) {
            Release();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }
    ComPtr& operator=(T* p) noexcept
    {
        // Taking the new reference first keeps the object alive when p is the pointer already
        // held; the other order could end it in between.
        if (p) p->AddRef();
        Release();
        p_ = p;
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) noexcept
    {
        Release();
        return *this;
    }

    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    operator T*() const noexcept { return p_; }
    T* get() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    // For out parameters: drops what is held and hands out the slot.
    T** operator&() noexcept
    {
        Release();
        return &p_;
    }

    void Attach(T* p) noexcept
    {
        Release();
        p_ = p;
    }
    T* Detach() noexcept { return std::exchange(p_, nullptr); }
    void Release() noexcept
    {
        // The member is null before the object's Release runs, so a destructor that reaches back
        // to this pointer finds it empty and cannot release twice.
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }

    HRESULT CopyTo(T** out) const noexcept
    {
        if (!out) return E_POINTER;
        *out = p_;
        if (p_) p_->AddRef();
        return S_OK;
    }

    template <class Q>
    HRESULT QueryInterface(Q** out) const noexcept
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!p_) return E_POINTER;
        return p_->QueryInterface(Q::iid, reinterpret_cast<void**>(out));
    }
    template <class Q>
    HRESULT As(ComPtr<Q>& out) const noexcept
    {
        // The overloaded & empties out first, so out loses its old pointer even when the query
        // fails.
        return QueryInterface(&out);
    }

private:
    T* p_ = nullptr;
};
