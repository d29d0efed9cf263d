// The descriptors read from what the real Quillon DTM writes: every parameter it describes, one
// table over all of them, each in the descriptor its kind calls for.
#include "tests/dtm/device/ControlAccessFixture.h"
#include "ui/edit/BitEnumParameterDescriptor.h"
#include "ui/edit/Conversions.h"
#include "ui/edit/DateOrTimeParameterDescriptor.h"
#include "ui/edit/EnumParameterDescriptor.h"
#include "ui/edit/NumericParameterDescriptor.h"
#include "ui/edit/ParameterDescriptionFactory.h"
#include "ui/edit/StringParameterDescriptor.h"
#include "ui/shell/UIUtilities.h"

namespace uiedittest {
namespace {

using controlapitest::ControlAccess;

// Past the highest id the content uses.
constexpr LONG kLastProbedId = 2000;

// Each id is asked twice, once at the DTM itself and once through the factory. The DTM's own XML
// then serves as the reference for what the descriptor must answer, so no expected values are
// written down here.
TEST_F(ControlAccess, DescriptorsReadEveryParameterTheDtmDescribes)
{
    RegisterBoth();
    auto access = As<IParameterAccess>();
    CParameterDescriptionFactory factory(access.get());
    // Counted so that the end of the test can show that the comparisons really ran. Without it, a
    // DTM that refused every id would pass.
    std::map<LONG, int> described;  // kind -> count
    for (LONG id = 0; id <= kLastProbedId; ++id) {
        LONG kind = -1;
        BSTR text = nullptr;
        const HRESULT hr = access->GetParameterDescription(controlapitest::kOfflineKind, id, &kind, &text);
        const std::wstring description = controlapitest::Text(text);
        // The caller owns the returned string. It is freed here, after the copy and before any
        // continue, so every path releases it; on a refusal it may still be null, which
        // SysFreeString accepts.
        SysFreeString(text);
        if (FAILED(hr)) {
            // An id the content lacks: the refusal reaches the factory's caller.
            EXPECT_THROW(factory.GetParameterDescription(controlapitest::kOfflineKind, id), _com_error);
            continue;
        }
        SCOPED_TRACE(WideToUtf8(description));
        IParameterDescription* descriptor = factory.GetParameterDescription(controlapitest::kOfflineKind, id);
        // These two kinds have no descriptor, and the factory says so with null rather than an
        // exception. They leave before the count and do not appear in the summary.
        if (kind == 4 || kind == 5) {
            EXPECT_EQ(descriptor, nullptr);
            continue;
        }
        ++described[kind];
        const XmlNode controlData = SelectControlData(description);
        ASSERT_TRUE(controlData);
        // A missing attribute reads as an empty string, so the descriptor must also answer empty
        // for whatever the XML leaves out.
        const auto attribute = [&](const wchar_t* name) {
            return GetXmlNodeValue(controlData, std::wstring(L"./@") + name, L"");
        };
        // Only a kind 6 without a descriptor ends here; one that has a descriptor goes on to the
        // common checks and the date branch. Both are counted.
        if (kind == 6 && !descriptor) {
            // A date kind whose value type is no date the controls know (the device's own
            // date form).
            EXPECT_EQ(ParseValueTypeOrUnknown(attribute(L"valueType")), 0);
            continue;
        }
        ASSERT_NE(descriptor, nullptr) << "kind " << kind;
        EXPECT_EQ(descriptor->GetLabel(), attribute(L"label"));
        EXPECT_EQ(descriptor->GetValue(), attribute(L"value"));
        EXPECT_EQ(descriptor->GetUnit(), attribute(L"unit"));
        EXPECT_EQ(descriptor->GetName(), attribute(L"name"));
        EXPECT_EQ(descriptor->GetValueType(), ParseValueTypeOrUnknown(attribute(L"valueType")));
        // The concrete class decides which further checks apply. The limits are compared as text,
        // exactly as the DTM wrote them, with no numeric conversion between.
        if (auto* number = dynamic_cast<CNumericParameterDescriptor*>(descriptor)) {
            EXPECT_EQ(number->GetMin(), attribute(L"min"));
            EXPECT_EQ(number->GetMax(), attribute(L"max"));
        } else if (auto* text = dynamic_cast<CStringParameterDescriptor*>(descriptor)) {
            EXPECT_GT(text->GetMaxLength(), 0);
            EXPECT_EQ(text->IsPacked(), attribute(L"valueType") == L"EPackedAscii");
        } else if (auto* enumeration = dynamic_cast<CEnumParameterDescriptor*>(descriptor)) {
            EXPECT_EQ(static_cast<long>(enumeration->GetChoices().size()),
                      controlData.selectNodes(L"ChoiceCollection/Choice").length());
            // An empty value is left out because it has no number to look up. Otherwise the value
            // is the key to the captions: "2" must show the caption stored under 2, and a number
            // without a caption must give an empty choice.
            if (!enumeration->GetValue().empty() && !enumeration->GetChoices().empty()) {
                EXPECT_EQ(enumeration->GetCurrentChoice(),
                          enumeration->GetCaptions().count(StringToUInt(enumeration->GetValue(), 10))
                              ? enumeration->GetCaptions().at(StringToUInt(enumeration->GetValue(), 10))
                              : L"");
            }
        } else if (auto* bits = dynamic_cast<CBitEnumParameterDescriptor*>(descriptor)) {
            const XmlNodeList written = controlData.selectNodes(L"BitEnumeratorList/BitEnumerator");
            // The counts must agree before the loop pairs entries by index. Each mask is then
            // compared as decimal text, so the descriptor has to keep the document's order.
            ASSERT_EQ(bits->GetBitEnumerators().GetCount(), written.length());
            for (int i = 0; i < bits->GetBitEnumerators().GetCount(); ++i)
                EXPECT_EQ(UIntToString(bits->GetBitEnumerators().GetAt(i).GetMask()),
                          GetXmlNodeValue(written.item(i), L"./@value", L""));
        } else if (auto* date = dynamic_cast<CDateParameterDescriptor*>(descriptor)) {
            // Rebuilds the text from the parsed parts to show that none was lost or swapped: year
            // 2024, month 3, day 7 gives "2024-03-07", ten characters that fit the buffer with
            // their terminator.
            wchar_t shown[16] = {};
            std::swprintf(shown, 16, L"%04d-%02d-%02d", date->GetYear(), date->GetMonth(), date->GetDay());
            EXPECT_EQ(shown, date->GetValue());
        }
    }
    // The content has parameters of every kind the controls take.
    for (LONG kind : {0, 1, 2, 3}) EXPECT_GT(described[kind], 0) << "kind " << kind;
    // Kinds 0 to 3 are always listed, since the loop above creates missing entries with a count of
    // zero. Kind 6 is reported when it occurs but not required.
    std::cout << "described by kind:";
    for (const auto& [kind, count] : described) std::cout << " " << kind << "=" << count;
    std::cout << "\n";
}

}  // namespace
}  // namespace uiedittest
