/*
 * Hands out ready-made layouts from a loaded description file and writes the control that suits a
 * single parameter. Initialize must succeed before GetLayoutDescription can find anything but the
 * empty layout. A request copies the chosen description as text into m_selected, and
 * TranslateLayout parses that copy and leaves its result in m_translated. AddParameterControl is
 * independent of the file and works on the writer it is given.
 */
#include "DeviceModel/ui/LayoutBuilder.h"

#include <string>

#include "DeviceModel/parameters/BitEnumParameter.h"
#include "DeviceModel/parameters/ParameterBase.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/ui/DeviceModelUILayoutDescription.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/Translator.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/XmlNodeList.h"

namespace {

bool Between(std::int32_t type, std::int32_t first, std::int32_t last) { return type >= first && type <= last; }

// Called right after the bit-enumerated control was written, so that the choices follow their
// control; label and help keys are translated here.
void AddBits(CBitEnumParameter& bits, CDeviceModelUILayoutDescription& writer)
{
    for (std::int32_t i = 0; i < bits.GetPossibleValueCount(); ++i) {
        const std::uint32_t bit = bits.GetPossibleValueAt(i);
        writer.AddBitEnumerator(GetLanguageText(bits.GetValueLabel(bit).c_str()), bit,
                                GetLanguageText(bits.GetValueHelp(bit).c_str()));
    }
}

constexpr const wchar_t* kEmptyLayout = L"<UILayoutDescription />";

}  // namespace

void CLayoutBuilder::Initialize(const std::wstring& path)
{
    // Taken before the try block so that both throws below report the same place.
    const _bstr_t location = CurrentLocation();
    XmlDocument loaded;
    try {
        loaded = GetXMLLoader()->LoadFromFile(path.c_str(), true, GetNullNamespaceManager());
    } catch (...) {
        throw ConvertCurrentException(location);
    }
    // The loader may also return an empty document without throwing; that counts as a failure too.
    if (!loaded)
        throw CBaseException(location, GetLanguageText(L"ID_ERROR_NOPUILAYOUTFILE") + L" (" + path.c_str() + L")",
                             _bstr_t(L""));
    // Replaced last, so a failed load leaves the earlier layouts in use.
    m_document = loaded;
}

std::wstring CLayoutBuilder::GetLayoutDescription(const std::wstring& progId)
{
    XmlNode chosen;
    XmlNode fallback;
    if (m_document) {
        XmlNodeList descriptions = m_document.selectNodes(L"//UILayoutDescription");
        // Stops at the first exact match. A description that names another control is passed over
        // and does not become the fallback.
        for (long i = 0; i < descriptions.length() && !chosen; ++i) {
            XmlNode description = descriptions.item(i);
            XmlNode named = description.getAttributeNode(L"progId");
            if (!named) {
                if (!fallback) fallback = description;
            } else if (named.text() == progId) {
                chosen = description;
            }
        }
    }
    if (!chosen) chosen = fallback;
    if (!chosen) return kEmptyLayout;
    // Translation works on this text copy, which keeps the text keys in m_document intact for a
    // later request in another language.
    m_selected = chosen.xml();
    TranslateLayout();
    return m_translated.empty() ? std::wstring(kEmptyLayout) : m_translated;
}

void CLayoutBuilder::TranslateLayout()
{
    if (m_selected.empty()) return;
    XmlDocument layout = GetXMLLoader()->LoadFromString(m_selected.c_str(), false, GetNullNamespaceManager());
    CTranslator().TranslateAttributeValues(layout.documentElement());
    m_translated = layout.xml();
}

void CLayoutBuilder::AddParameterControl(CParameterBase& parameter, CDeviceModelUILayoutDescription& writer,
                                         unsigned long controlId, const _bstr_t& label, bool)
{
    auto* primitive = dynamic_cast<CPrimitiveParameter*>(&parameter);
    if (parameter.GetKind() != EPrimitive || !primitive) return;
    // The id is written unsigned, so -1 would read 4294967295.
    const _bstr_t tag = std::to_wstring(static_cast<std::uint32_t>(parameter.GetID())).c_str();
    const _bstr_t text = label.length() ? label : GetLanguageText(parameter.GetLabel().c_str());
    const std::int32_t type = primitive->GetValueType();
    // Both ends of a range count: type 13 gets a numeric control, while 14 matches no branch and
    // writes nothing.
    if (Between(type, 10, 13) || Between(type, 18, 21) || type == 50 || type == 51) {
        writer.AddNumericControl(controlId, tag, text, false);
    } else if (Between(type, 40, 43) || Between(type, 60, 63)) {
        writer.AddComboBoxControl(controlId, tag, text, false);
    } else if (Between(type, 70, 73)) {
        writer.AddBitEnumeratedControl(controlId, tag, text, false);
        if (auto* bits = dynamic_cast<CBitEnumParameter*>(primitive)) AddBits(*bits, writer);
    } else if (type == 80) {
        writer.AddPackedAsciiControl(controlId, tag, text, -1, false);
    } else if (type == 81) {
        writer.AddTextControl(controlId, tag, text, -1, false);
    } else if (type == 90 || type == 92) {
        writer.AddDatePickerControl(controlId, tag, text, false);
    }
}
