#include "dtm/core/IdGenerator.h"

#include <cstdint>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "platform/com/Guid.h"

namespace {
std::atomic<DWORD> g_counter{1};
}  // namespace

DWORD CIdGenerator::GetId() { return NextId(g_counter); }

DWORD CIdGenerator::NextId(std::atomic<DWORD>& counter)
{
    DWORD current = counter.load();
    DWORD next = 0;
    do {
        next = current == 0xFFFFFFFFu ? 1u : current + 1u;
    } while (!counter.compare_exchange_weak(current, next));
    if (next == 1u) RuntimeLog(LOG_LEVEL_WARNING, L"", FixedLocation(L"CIdGenerator::GetId"), L"Id overflow -> 0", L"");
    return next;
}

_bstr_t CIdGenerator::GetGuidString()
{
    GUID guid{};
    if (FAILED(CoCreateGuid(&guid))) return _bstr_t();
    return _bstr_t(GuidText(guid));
}

std::wstring CIdGenerator::GuidText(const GUID& guid)
{
    // Written a digit at a time: every HART request takes a new invoke id, and formatted printing
    // with a case conversion per character cost as much as the request's own document.
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    text.reserve(36);
    const auto hex = [&](std::uint64_t value, int digits) {
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
    };
    hex(guid.Data1, 8);
    text += L'-';
    hex(guid.Data2, 4);
    text += L'-';
    hex(guid.Data3, 4);
    text += L'-';
    for (int i = 0; i < 8; ++i) {
        if (i == 2) text += L'-';
        hex(guid.Data4[i], 2);
    }
    return text;
}
