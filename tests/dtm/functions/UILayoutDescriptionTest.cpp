/*
 * Drives the layout writer call by call and compares the XML it leaves behind as exact text, so
 * attribute order and left-out attributes count as much as the values. A typical test hands a
 * document to CUILayoutDescription, adds a view, then controls, and reads the result back from the
 * document or from the writer's current view or control. The order of calls matters: a control
 * goes into the view added before it, and choices, bits, sizes and group types go to the control
 * added last.
 */
#include "dtm/functions/UILayoutDescription.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/com/ComError.h"
#include "platform/xml/XmlNodeList.h"

namespace {

// The layout element is already present and holds nothing but a tab, so a writer given this page
// has to find and fill it instead of creating a root of its own.
const wchar_t kPageTemplate[] =
    L"<MethodPage>\t<UILayoutDescription>\t</UILayoutDescription>\t<ControlData>\t</ControlData>\t<Response>\t"
    L"</Response></MethodPage>";

XmlDocument Load(const wchar_t* text)
{
    // EXPECT_TRUE is used because a fatal gtest assertion returns without a value, which does not
    // compile in a function that returns the document. After a parse failure the test therefore
    // goes on with whatever the document holds.
    XmlDocument document = XmlDocument::Create();
    EXPECT_TRUE(document.loadXML(text));
    return document;
}

std::wstring Xml(const XmlNode& node) { return node.xml(); }

TEST(UILayoutDescription, EmptyDocumentGetsRootApplicationAreaAndView)
{
    XmlDocument document = XmlDocument::Create();
    CUILayoutDescription writer(document);
    writer.AddGenericView(1, 0, false, 0);
    EXPECT_EQ(Xml(document.documentElement()),
              L"<UILayoutDescription><ApplicationArea><GenericView layoutManager=\"SingleColumnLayout\" "
              L"viewId=\"1\"/></ApplicationArea></UILayoutDescription>");
}

TEST(UILayoutDescription, ViewAttributesByKindFlagAndHelpContext)
{
    // Kind 1 gives DummyLayout, while 0 and 2 both give SingleColumnLayout. A false flag or a help
    // context of 0 leaves its attribute out. 4294967295 is the largest 32-bit unsigned value and
    // would appear as -1 if it were formatted as signed.
    struct Case {
        int kind;
        bool autoSize;
        unsigned long help;
        const wchar_t* expected;
    } cases[] = {
        {1, false, 0, L"<GenericView layoutManager=\"DummyLayout\" viewId=\"7\"/>"},
        {2, false, 0, L"<GenericView layoutManager=\"SingleColumnLayout\" viewId=\"7\"/>"},
        {0, true, 4294967295UL,
         L"<GenericView layoutManager=\"SingleColumnLayout\" autoSizeLables=\"1\" helpContextId=\"4294967295\" "
         L"viewId=\"7\"/>"},
    };
    for (const Case& c : cases) {
        XmlDocument document = XmlDocument::Create();
        CUILayoutDescription writer(document);
        writer.AddGenericView(7, c.kind, c.autoSize, c.help);
        EXPECT_EQ(Xml(writer.GetCurrentView()), c.expected);
    }
}

TEST(UILayoutDescription, FillsAnExistingTemplateInPlace)
{
    XmlDocument page = Load(kPageTemplate);
    CUILayoutDescription writer(page);
    writer.AddGenericView(1, 0, false, 0);
    writer.AddCaptionControl(1, L"Zero trim");
    writer.AddStaticTextControl(2, L"static_control", L"");
    // Applies to control 2 because that is the latest one. Called after the next line, the size
    // would end up inside the button.
    writer.SetOverwriteSize(400, 100);
    writer.AddButtonControl(3, L"ok", L"OK", 0);
    EXPECT_TRUE(writer.SetGroupType(1));
    // A single match shows that the template's element was reused and no second one was added
    // beside it.
    EXPECT_EQ(page.selectNodes(L"//UILayoutDescription").length(), 1);
    EXPECT_EQ(Xml(page.selectSingleNode(L"/MethodPage/UILayoutDescription/ApplicationArea/GenericView")),
              L"<GenericView layoutManager=\"SingleColumnLayout\" viewId=\"1\">"
              L"<FdtCaptionControl controlId=\"1\" label=\"Zero trim\"/>"
              L"<FdtStaticTextControl controlId=\"2\" label=\"\" tag=\"static_control\">"
              L"<OverwriteSize controlWidth=\"400\" controlHeight=\"100\"/></FdtStaticTextControl>"
              L"<FdtButtonControl controlId=\"3\" label=\"OK\" tag=\"ok\" actionId=\"0\" groupType=\"1\"/>"
              L"</GenericView>");
}

TEST(UILayoutDescription, TextControlsWriteLengthOnlyAboveZero)
{
    XmlDocument document = XmlDocument::Create();
    CUILayoutDescription writer(document);
    writer.AddGenericView(1, 0, false, 0);
    writer.AddTextControl(3, L"12", L"Value", 0, false);
    EXPECT_EQ(Xml(writer.GetCurrentControl()),
              L"<FdtTextControl controlId=\"3\" label=\"Value\" tag=\"12\" showInstanceDatasetIcon=\"0\"/>");
    // A length of -1 is left out just like the 0 above, while the 32 below is written as
    // stringLength.
    writer.AddPackedAsciiControl(4, L"2", L"Tag", -1, true);
    EXPECT_EQ(Xml(writer.GetCurrentControl()),
              L"<FdtPackedAsciiControl controlId=\"4\" label=\"Tag\" tag=\"2\" showInstanceDatasetIcon=\"1\"/>");
    writer.AddTextControl(5, L"7", L"Text", 32, false);
    EXPECT_EQ(Xml(writer.GetCurrentControl()),
              L"<FdtTextControl controlId=\"5\" label=\"Text\" tag=\"7\" stringLength=\"32\" "
              L"showInstanceDatasetIcon=\"0\"/>");
}

TEST(UILayoutDescription, ChoicesAndBitsOnlyOnTheirControls)
{
    XmlDocument document = XmlDocument::Create();
    CUILayoutDescription writer(document);
    EXPECT_FALSE(writer.AddChoice(L"a", L"0"));  // no control yet
    EXPECT_FALSE(writer.SetGroupType(1));
    // Without a control this is silently ignored, unlike adding a control without a view, which
    // throws.
    writer.SetOverwriteSize(1, 1);  // nothing to change
    writer.AddGenericView(1, 0, false, 0);
    writer.AddTextControl(2, L"t", L"", 0, false);
    EXPECT_FALSE(writer.AddChoice(L"a", L"0"));
    EXPECT_FALSE(writer.AddBitEnumerator(L"b", 1, L""));
    // The refused calls must not leave an empty ChoiceCollection or BitEnumeratorList behind.
    EXPECT_FALSE(writer.GetCurrentControl().hasChildNodes());

    writer.AddComboBoxControl(3, L"user_selection", L"Pick", false);
    EXPECT_TRUE(writer.AddChoice(L"a", L"0"));
    // The second choice joins the collection made for the first, so the expected text has one
    // ChoiceCollection with two entries.
    EXPECT_TRUE(writer.AddChoice(L"b", L"1"));
    EXPECT_EQ(Xml(writer.GetCurrentControl()),
              L"<FdtComboBoxControl controlId=\"3\" label=\"Pick\" tag=\"user_selection\" "
              L"showInstanceDatasetIcon=\"0\"><ChoiceCollection><Choice caption=\"a\" tag=\"0\"/>"
              L"<Choice caption=\"b\" tag=\"1\"/></ChoiceCollection></FdtComboBoxControl>");

    writer.AddBitEnumeratedControl(4, L"0", L"Status", false);
    EXPECT_TRUE(writer.AddBitEnumerator(L"Malfunction", 128, L""));
    // Zero sizes still create the element, but without its two attributes: the text below has a
    // bare OverwriteSize.
    writer.SetOverwriteSize(0, 0);
    writer.SetOverwriteLabelLines(5);
    EXPECT_EQ(Xml(writer.GetCurrentControl()),
              L"<FdtBitEnumeratedControl controlId=\"4\" label=\"Status\" tag=\"0\" showInstanceDatasetIcon=\"0\">"
              L"<BitEnumeratorList><BitEnumerator label=\"Malfunction\" value=\"128\" tooltip=\"\" status=\"ok\"/>"
              L"</BitEnumeratorList><OverwriteSize/><OverwriteLabelLines labelLines=\"5\"/>"
              L"</FdtBitEnumeratedControl>");
}

TEST(UILayoutDescription, ControlBeforeAnyViewRaisesPointerErrorAndWritesNothing)
{
    XmlDocument document = XmlDocument::Create();
    CUILayoutDescription writer(document);
    // Caught by hand because EXPECT_THROW checks the exception's type but not the error code it
    // carries.
    try {
        writer.AddCaptionControl(1, L"x");
        FAIL() << "no error";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_POINTER);
    }
    EXPECT_EQ(Xml(document.documentElement()), L"<UILayoutDescription/>");
    // The braces matter: with parentheses around XmlDocument() this line would declare a function
    // instead of an object.
    CUILayoutDescription none{XmlDocument()};
    EXPECT_THROW(none.AddGenericView(1, 0, false, 0), _com_error);
}

TEST(UILayoutDescription, ValidatorIsUpdatedInPlace)
{
    XmlDocument document = Load(L"<ControlData/>");
    XmlNode element = document.documentElement();
    CUILayoutDescription::AddValidator(element, 1, L"0", L"10");
    // Replaces the range 0 to 10 with -5 to 5 on the same element. An appending implementation
    // would leave two Validator children.
    CUILayoutDescription::AddValidator(element, 0, L"-5", L"5");
    EXPECT_EQ(Xml(element), L"<ControlData><Validator type=\"numericRange\" min=\"-5\" max=\"5\"/></ControlData>");
}

}  // namespace
