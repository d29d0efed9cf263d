// The base of every built-in that talks to the user: it owns the method page that the library
// sends to the control, and reads the answer that replaces it.
//
// A page is a MethodPage document with its layout, the ControlData of its controls and the
// prefilled Response. The answer is a whole document of the page's shape; its first "clicked"
// attribute says which button ended the page.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/Bstr.h"
#include "platform/xml/XmlDocument.h"

class CUILayoutDescription;

class CBuiltInUIBase {
public:
    // What the answer's clicked value said.
    enum AnswerCode : std::int32_t { Cancel = 0, Ok = 1, Yes = 2, No = 3, Other = 4 };

    explicit CBuiltInUIBase(std::wstring title);
    virtual ~CBuiltInUIBase() = default;
    CBuiltInUIBase(const CBuiltInUIBase&) = delete;
    CBuiltInUIBase& operator=(const CBuiltInUIBase&) = delete;

    // Whether the library waits for the user's answer.
    virtual bool ExpectsAnswer() = 0;
    // After an answer that was not a cancel (or, without a wait, at once).
    virtual void ProcessAnswer() {}

    _bstr_t GetPageXml() const;
    // The answer replaces the page (unless the built-in keeps its page); a text that does not
    // load raises the loader's error and leaves the page as it was.
    void TakeAnswer(const _bstr_t& answer);
    std::int32_t GetAnswerCode() const { return m_answerCode; }
    std::int32_t GetReturnValue() const { return m_returnValue; }

    static std::wstring StripLeadingLineBreak(const std::wstring& text);
    static std::int32_t CountLines(const std::wstring& text);

protected:
    // A built-in that goes on rewriting its page after an answer keeps the page and takes only
    // the answer's button.
    virtual bool AnswerReplacesPage() const { return true; }
    XmlDocument& Page() { return m_page; }
    const std::wstring& GetTitle() const { return m_title; }
    void SetReturnValue(std::int32_t value) { m_returnValue = value; }

    // The view and the caption with which every page starts.
    void AddViewAndCaption(CUILayoutDescription& writer);
    // View, caption and the static text that shows a message, with its width and the height a
    // message has before it grows.
    void AddMessageControls(CUILayoutDescription& writer, long width);
    static constexpr long kStaticTextHeight = 100;
    // The page of the status displays: the text and an OK button under the translated title.
    void WriteStatusPage(const std::wstring& text);
    // A button with its group type; tag "ok" or "cancel".
    static void AddButton(CUILayoutDescription& writer, unsigned long controlId, const wchar_t* tag);
    // The ControlData of a page whose message sits in the static text control.
    void SetStaticText(const std::wstring& text);
    void SetResponseAttribute(const wchar_t* name, const std::wstring& value);
    // The Response's Value child; with a tag, its tag and value attributes are written.
    void AddResponseValue(const std::wstring* tag, const std::wstring& value);

private:
    std::int32_t m_answerCode = Other;
    XmlDocument m_page;
    std::wstring m_title;
    std::int32_t m_returnValue = 3;
};
