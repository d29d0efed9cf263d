/*
 * Lists the labels of the bits set in a value. The value comes from the caller; the store's
 * parameter supplies only the possible bits and their labels, read under the store's lock.
 */
#include "DeviceModel/methods/BuiltInDisplayXmtrStatus.h"

#include "DeviceModel/parameters/BitEnumParameter.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/runtime/text/LanguageSupport.h"

namespace {

constexpr wchar_t kNoDescription[] = L"Failed to get description.\r\n";

}  // namespace

CBuiltInDisplayXmtrStatus::CBuiltInDisplayXmtrStatus(const std::wstring& title, CVirtualMemory* store,
                                                     std::int32_t parameterId, std::int32_t value)
    : CBuiltInUIBase(title)
{
    WriteStatusPage(StatusText(store, parameterId, static_cast<std::uint32_t>(value)));
}

std::wstring CBuiltInDisplayXmtrStatus::StatusText(CVirtualMemory* store, std::int32_t parameterId,
                                                   std::uint32_t value)
{
    if (!store) return kNoDescription;
    CAutoLock lock(store->GetLock());
    CBitEnumParameter* bits = nullptr;
    try {
        bits = dynamic_cast<CBitEnumParameter*>(store->FindPrimitiveParameter(parameterId));
    } catch (...) {
        // A missing parameter or one of another kind has no description.
    }
    if (!bits) return kNoDescription;
    std::wstring text;
    for (std::int32_t i = 0; i < bits->GetPossibleValueCount(); ++i) {
        const std::uint32_t bit = bits->GetPossibleValueAt(i);
        // With possible values 1, 2 and 4, a value of 5 gives the lines for 1 and 4. A set bit
        // that is no possible value adds no line, and a value of 0 gives an empty text, not
        // kNoDescription.
        if (value & bit) text += GetLanguageText(bits->GetValueLabel(bit).c_str()).str() + L"\r\n";
    }
    return text;
}
