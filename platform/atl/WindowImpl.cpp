#include "platform/atl/WindowImpl.h"

#include <cwchar>
#include <mutex>

#include "platform/ui/UserInterface.h"

namespace {

std::wstring WithAddress(const std::wstring& base, WNDPROC proc)
{
    wchar_t address[32];
    std::swprintf(address, 32, L"%p", reinterpret_cast<void*>(proc));
    return base + address;
}

}  // namespace

CWndClassInfo::CWndClassInfo(LPCWSTR className, UINT style, int backgroundColor)
    : m_lpszCursorID(IDC_ARROW), name_(className ? className : L"")
{
    m_wc.style = style;
    m_wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(backgroundColor + 1));
}

CWndClassInfo::CWndClassInfo(LPCWSTR className, LPCWSTR originalName)
    : name_(className ? className : L""), originalName_(originalName ? originalName : L"")
{
    m_lpszOrigName = originalName_.c_str();
}

ATOM CWndClassInfo::Register(WNDPROC windowProc, WNDPROC* superProc)
{
    // Windows of one class may be made on several threads (hidden ones off the user-interface
    // thread); the class is registered once.
    static std::mutex lock;
    std::lock_guard guard(lock);
    if (m_atom) {
        *superProc = pWndProc;
        return m_atom;
    }
    WNDCLASSEXW wc = m_wc;
    pWndProc = ::DefWindowProcW;
    if (m_lpszOrigName) {
        if (!::GetClassInfoExW(nullptr, m_lpszOrigName, &wc)) return 0;
        pWndProc = wc.lpfnWndProc;
    } else if (m_lpszCursorID) {
        wc.hCursor = ::LoadCursorW(nullptr, m_lpszCursorID);
    }
    wc.lpfnWndProc = windowProc;
    if (name_.empty()) name_ = WithAddress(L"ATL:", windowProc);
    wc.lpszClassName = name_.c_str();
    m_atom = ::RegisterClassExW(&wc);
    if (!m_atom && ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
        // Another library's copy of this class has the name.
        name_ = WithAddress(name_ + L":", windowProc);
        wc.lpszClassName = name_.c_str();
        m_atom = ::RegisterClassExW(&wc);
    }
    // The toolkit shows it as the class it was made from.
    if (m_atom && m_lpszOrigName) quillon::ui::RegisterSuperclass(name_, m_lpszOrigName);
    *superProc = pWndProc;
    return m_atom;
}
