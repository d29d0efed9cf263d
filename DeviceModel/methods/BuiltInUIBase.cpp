/*
 * Keeps one page document per built-in, begun from an empty template that the helpers fill: the
 * layout through the writer, the ControlData and the Response through attributes set directly.
 * TakeAnswer then reduces the control's answer to a button code and, by default, puts the answer
 * in the page's place, so that later reads of the page see the user's values.
 */
#include "DeviceModel/methods/BuiltInUIBase.h"

#include <algorithm>

#include "dtm/functions/UILayoutDescription.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"

namespace {

// The helpers look up ControlData and Response by name and never create them, so the template must
// hold both.
constexpr wchar_t kPageTemplate[] =
    L"<MethodPage>\t<UILayoutDescription>\t</UILayoutDescription>\t<ControlData>\t</ControlData>\t<Response>\t"
    L"</Response></MethodPage>";

XmlDocument Load(const _bstr_t& text) { return GetXMLLoader()->LoadFromString(text, false, GetNullNamespaceManager()); }

std::wstring Trimmed(const std::wstring& text)
{
    const wchar_t* blanks = L" \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::wstring::npos) return L"";
    // For " ok\n" the first kept index is 1 and the last is 2, so the length is 2 - 1 + 1 = 2.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

CBuiltInUIBase::CBuiltInUIBase(std::wstring title) : m_page(Load(kPageTemplate)), m_title(std::move(title)) {}

_bstr_t CBuiltInUIBase::GetPageXml() const { return m_page.xml().c_str(); }

void CBuiltInUIBase::TakeAnswer(const _bstr_t& answer)
{
    // Loaded into a local first, so a text that does not load leaves the answer code unchanged
    // too.
    XmlDocument document = Load(answer);
    const XmlNode clicked = document.selectSingleNode(L"//@clicked");
    // An answer without a clicked attribute ends as Other, not as Cancel.
    const std::wstring value = clicked ? clicked.text() : L"";
    // Compared exactly: only these spellings are buttons.
    if (value == L"cancel") m_answerCode = Cancel;
    else if (value == L"ok") m_answerCode = Ok;
    else if (value == L"yes") m_answerCode = Yes;
    else if (value == L"No") m_answerCode = No;
    else m_answerCode = Other;
    if (AnswerReplacesPage()) m_page = document;
}

std::wstring CBuiltInUIBase::StripLeadingLineBreak(const std::wstring& text)
{
    return !text.empty() && text.front() == L'\n' ? text.substr(1) : text;
}

std::int32_t CBuiltInUIBase::CountLines(const std::wstring& text)
{
    // A text without a line break, even an empty one, is one line; "a\nb" is two.
    return 1 + static_cast<std::int32_t>(std::count(text.begin(), text.end(), L'\n'));
}

void CBuiltInUIBase::AddViewAndCaption(CUILayoutDescription& writer)
{
    writer.AddGenericView(1, CUILayoutDescription::kSingleColumnLayout, false, 0);
    writer.AddCaptionControl(1, Trimmed(GetLanguageText(m_title.c_str()).str()).c_str());
}

void CBuiltInUIBase::AddMessageControls(CUILayoutDescription& writer, long width)
{
    AddViewAndCaption(writer);
    // The label stays empty here because SetStaticText delivers the text through the ControlData,
    // whose tag must equal this control's name.
    writer.AddStaticTextControl(2, L"static_control", L"");
    writer.SetOverwriteSize(width, kStaticTextHeight);
}

void CBuiltInUIBase::WriteStatusPage(const std::wstring& text)
{
    CUILayoutDescription writer(m_page);
    writer.AddGenericView(1, CUILayoutDescription::kSingleColumnLayout, false, 0);
    // Unlike in AddViewAndCaption, the translated title is not trimmed.
    writer.AddCaptionControl(1, GetLanguageText(m_title.c_str()));
    writer.AddStaticTextControl(2, L"static_control", L"");
    writer.SetOverwriteSize(400, kStaticTextHeight);
    AddButton(writer, 3, L"ok");
    SetStaticText(text);
    SetResponseAttribute(L"clicked", L"ok");
}

void CBuiltInUIBase::AddButton(CUILayoutDescription& writer, unsigned long controlId, const wchar_t* tag)
{
    // The wstring makes this a comparison of characters, not of pointers. Any tag but "ok" gets
    // the cancel label.
    const wchar_t* key = std::wstring(tag) == L"ok" ? L"METHOD_LABEL_OK" : L"METHOD_LABEL_CANCEL";
    writer.AddButtonControl(controlId, tag, GetLanguageText(key), 0);
    writer.SetGroupType(1);
}

void CBuiltInUIBase::SetStaticText(const std::wstring& text)
{
    XmlNode data = m_page.selectSingleNode(L"//ControlData");
    data.setAttribute(L"tag", L"static_control");
    data.setAttribute(L"label", text);
}

void CBuiltInUIBase::SetResponseAttribute(const wchar_t* name, const std::wstring& value)
{
    m_page.selectSingleNode(L"//Response").setAttribute(name, value);
}

void CBuiltInUIBase::AddResponseValue(const std::wstring* tag, const std::wstring& value)
{
    XmlNode response = m_page.selectSingleNode(L"//Response");
    XmlNode child = response.appendChild(m_page.createElement(L"Value"));
    // Without a tag the Value element stays in the Response with no attributes, and the value
    // passed in is ignored.
    if (!tag) return;
    child.setAttribute(L"tag", *tag);
    child.setAttribute(L"value", value);
}
