/*
 * Tests CDocumentation, which builds an FDT documentation document step by step. CreateDocument
 * starts it with title, version and a first variable list; PushVariableList and PopVariableList
 * then move the current list, AddDocumentVariable adds to that list, and AddUnit and AddRange
 * extend the variable added last. A call that lacks the document or variable it needs raises 528.
 * The tests read the text from GetXML back through XPath or as an outline, and validate some
 * results against the schemas.
 */
#include "dtm/xml/Documentation.h"

#include <gtest/gtest.h>

#include <functional>

#include "dtm/runtime/errors/BaseException.h"
#include "tests/dtm/xml/FdtDocumentTestSupport.h"

namespace {

using fdtdocs::ChildNames;
using fdtdocs::Count;
using fdtdocs::ErrorOf;
using fdtdocs::IsValidAgainst;
using fdtdocs::Outline;
using fdtdocs::Parse;
using fdtdocs::Select;

using Names = std::vector<std::wstring>;

class DocumentationTest : public ::testing::Test {
protected:
    void Create() { documentation.CreateDocument(L"Quillon 3", L"Quillon", L"Dorwick", L"3", L"2025-01-15", L"Main"); }

    // Parses the current text anew on each call, so nodes taken from the result belong to a
    // separate document and do not follow later changes.
    XmlDocument Document() const { return Parse(documentation.GetXML()); }

    CDocumentation documentation;
};

TEST_F(DocumentationTest, NothingBeforeTheDocumentIsCreated)
{
    // With no document GetXML answers with an empty string, whereas the calls that add content
    // raise 528.
    EXPECT_EQ(documentation.GetXML(), _bstr_t());
    EXPECT_EQ(ErrorOf([&] { documentation.PushVariableList(L"x"); }), 528);
    EXPECT_EQ(ErrorOf([&] { documentation.AddDocumentVariable(L"x", L"1", 0); }), 528);
    EXPECT_EQ(ErrorOf([&] { documentation.AddUnit(L"ppm"); }), 528);
    EXPECT_EQ(ErrorOf([&] { documentation.AddRange(L"0", L"1"); }), 528);
    EXPECT_EQ(ErrorOf([&] { documentation.SetStatusFlag(1); }), 528);
    documentation.PopVariableList();  // nothing to pop, no error
}

TEST_F(DocumentationTest, CreateDocumentFillsTitleVersionAndTheFirstList)
{
    Create();
    const _bstr_t xml = documentation.GetXML();
    EXPECT_EQ(Select(xml, L"/FDT/@title"), L"Quillon 3");
    EXPECT_EQ(Select(xml, L"/FDT/fdt:VersionInformation/@name"), L"Quillon");
    EXPECT_EQ(Select(xml, L"/FDT/fdt:VersionInformation/@vendor"), L"Dorwick");
    EXPECT_EQ(Select(xml, L"/FDT/fdt:VersionInformation/@version"), L"3");
    EXPECT_EQ(Select(xml, L"/FDT/fdt:VersionInformation/@date"), L"2025-01-15");
    EXPECT_EQ(Select(xml, L"/FDT/DocumentVariables/@fdt:name"), L"Main");
    EXPECT_TRUE(IsValidAgainst(xml, fdtdocs::kFdt121));
}

TEST_F(DocumentationTest, AVariableRightAfterCreationGoesIntoTheFirstList)
{
    Create();
    documentation.AddDocumentVariable(L"Gas", L"12.5", 0);
    const _bstr_t xml = documentation.GetXML();
    EXPECT_EQ(Select(xml, L"/FDT/DocumentVariables/DocumentVariable/@fdt:name"), L"Gas");
    EXPECT_EQ(Select(xml, L"/FDT/DocumentVariables/DocumentVariable/@fdt:display"), L"12.5");
    EXPECT_EQ(Count(xml, L"//DocumentVariable/@fdt:statusFlag"), 0);
}

TEST_F(DocumentationTest, ListsNestAndPopBackToTheirParents)
{
    Create();
    documentation.PushVariableList(L"Outer");
    documentation.AddDocumentVariable(L"a", L"1", 0);
    documentation.PushVariableList(L"Inner");
    documentation.AddDocumentVariable(L"b", L"2", 0);
    documentation.PopVariableList();
    documentation.AddDocumentVariable(L"c", L"3", 0);  // back in Outer
    documentation.PopVariableList();
    documentation.AddDocumentVariable(L"d", L"4", 0);  // back in Main
    documentation.PopVariableList();                   // Main stands under FDT: stays the first list
    documentation.AddDocumentVariable(L"e", L"5", 0);

    const XmlDocument document = Document();
    // Two spaces stand for one level. New variables go in front of the older ones of their list
    // but behind its child lists: Outer holds Inner, then c, then a, and Main holds Outer, then e,
    // then d. That is why the [1] selections below expect c and e.
    EXPECT_EQ(Outline(document), (Names{L"FDT", L"  fdt:VersionInformation", L"  DocumentVariables",
                                        L"    DocumentVariables", L"      DocumentVariables",
                                        L"        DocumentVariable", L"      DocumentVariable",
                                        L"      DocumentVariable", L"    DocumentVariable", L"    DocumentVariable"}));
    const _bstr_t xml = documentation.GetXML();
    EXPECT_EQ(Select(xml, L"/FDT/DocumentVariables/DocumentVariables/@fdt:name"), L"Outer");
    EXPECT_EQ(Select(xml, L"/FDT/DocumentVariables/DocumentVariables/DocumentVariables/@fdt:name"), L"Inner");
    EXPECT_EQ(Select(xml, L"//DocumentVariables[@fdt:name='Inner']/DocumentVariable/@fdt:name"), L"b");
    EXPECT_EQ(Select(xml, L"//DocumentVariables[@fdt:name='Outer']/DocumentVariable[1]/@fdt:name"), L"c");
    EXPECT_EQ(Select(xml, L"/FDT/DocumentVariables/DocumentVariable[1]/@fdt:name"), L"e");
    EXPECT_TRUE(IsValidAgainst(xml, fdtdocs::kFdt121));
}

TEST_F(DocumentationTest, ANewListGoesBeforeTheVariablesOfItsParent)
{
    Create();
    documentation.AddDocumentVariable(L"first", L"1", 0);
    documentation.PushVariableList(L"A");
    documentation.PopVariableList();
    documentation.PushVariableList(L"B");
    EXPECT_EQ(ChildNames(Document().selectSingleNode(L"/FDT/DocumentVariables")),
              (Names{L"DocumentVariables", L"DocumentVariables", L"DocumentVariable"}));
    // A new list is placed at the very front, so B, pushed last, is the first child, while the
    // variable added before either list comes last.
    EXPECT_EQ(Select(documentation.GetXML(), L"/FDT/DocumentVariables/DocumentVariables[1]/@fdt:name"), L"B");
}

TEST_F(DocumentationTest, UnitAndRangeKeepTheirOrderWhateverTheOrderOfTheCalls)
{
    Create();
    documentation.AddDocumentVariable(L"Alarm 1", L"20", 0);
    // The range is added first here, yet the unit ends up in front of it, so a caller may use
    // either order.
    documentation.AddRange(L"0", L"100");
    documentation.AddUnit(L"ppm");
    const XmlDocument document = Document();
    EXPECT_EQ(ChildNames(document.selectSingleNode(L"//DocumentVariable")), (Names{L"fdt:Unit", L"fdt:Ranges"}));
    const _bstr_t xml = documentation.GetXML();
    EXPECT_EQ(Select(xml, L"//fdt:Unit/fdt:EnumeratorVariable/fdt:Variable/fdt:EnumeratorEntry/@name"), L"ppm");
    EXPECT_EQ(Select(xml, L"//fdt:EnumeratorEntry/@index"), L"1");
    EXPECT_EQ(Select(xml, L"//fdt:Ranges/fdt:Range/fdt:LowerRange/fdt:NumberData/@number"), L"0");
    EXPECT_EQ(Select(xml, L"//fdt:Ranges/fdt:Range/fdt:UpperRange/fdt:NumberData/@number"), L"100");
    EXPECT_TRUE(IsValidAgainst(xml, fdtdocs::kFdt121));
}

TEST_F(DocumentationTest, EmptyUnitsAndRangesAddNothingButOneEmptyLimitIsWritten)
{
    Create();
    documentation.AddDocumentVariable(L"v", L"1", 0);
    documentation.AddUnit(L"");
    documentation.AddRange(L"", L"");
    EXPECT_EQ(Count(documentation.GetXML(), L"//DocumentVariable/*"), 0);
    // With both limits empty nothing is written, but a single given limit writes both ends: '' and
    // '50' give an empty lower number beside 50.
    documentation.AddRange(L"", L"50");
    const _bstr_t xml = documentation.GetXML();
    EXPECT_EQ(Select(xml, L"//fdt:LowerRange/fdt:NumberData/@number"), L"");
    EXPECT_EQ(Select(xml, L"//fdt:UpperRange/fdt:NumberData/@number"), L"50");
}

TEST_F(DocumentationTest, StatusFlagsAreWrittenByTheirText)
{
    struct Case {
        LONG flag;
        const wchar_t* text;  // null: no attribute
    };
    // 0 leaves the attribute out, 1 to 4 have a text each, and 5, which has none, reads as an
    // empty string and raises no error.
    const Case cases[] = {{0, nullptr}, {1, L"ok"}, {2, L"warning"}, {3, L"error"}, {4, L"invalid"}, {5, L""}};
    for (const Case& c : cases) {
        // Creating anew on each pass leaves one variable in the document, so the selection cannot
        // pick up the flag of an earlier case.
        Create();
        documentation.AddDocumentVariable(L"v", L"1", c.flag);
        const _bstr_t xml = documentation.GetXML();
        if (c.text)
            EXPECT_EQ(Select(xml, L"//DocumentVariable/@fdt:statusFlag"), c.text) << c.flag;
        else
            EXPECT_EQ(Count(xml, L"//DocumentVariable/@fdt:statusFlag"), 0) << c.flag;
    }
}

TEST_F(DocumentationTest, ListChangesEndTheCurrentVariable)
{
    Create();
    documentation.AddDocumentVariable(L"v", L"1", 0);
    documentation.PushVariableList(L"L");
    // PushVariableList ends v as the current variable, so the unit has nowhere to go although the
    // new list is open. PopVariableList does the same to w, and returning to Main does not make v
    // current again.
    EXPECT_EQ(ErrorOf([&] { documentation.AddUnit(L"ppm"); }), 528);
    documentation.AddDocumentVariable(L"w", L"2", 0);
    documentation.PopVariableList();
    EXPECT_EQ(ErrorOf([&] { documentation.AddRange(L"0", L"1"); }), 528);
    EXPECT_EQ(ErrorOf([&] { documentation.SetStatusFlag(1); }), 528);
}

TEST_F(DocumentationTest, CreatingAgainStartsAFreshDocument)
{
    Create();
    documentation.PushVariableList(L"L");
    documentation.AddDocumentVariable(L"v", L"1", 0);
    documentation.CreateDocument(L"T", L"N", L"V", L"1", L"d", L"Second");
    const _bstr_t xml = documentation.GetXML();
    EXPECT_EQ(Count(xml, L"//DocumentVariable"), 0);
    // CreateDocument drops the pushed list L with its variable, so the one list left is 'Second'.
    // The current variable is forgotten as well, and AddUnit raises 528 until a new one is added.
    EXPECT_EQ(Count(xml, L"//DocumentVariables"), 1);
    EXPECT_EQ(Select(xml, L"/FDT/@title"), L"T");
    EXPECT_EQ(ErrorOf([&] { documentation.AddUnit(L"ppm"); }), 528);
}

TEST_F(DocumentationTest, AFullDocumentIsValidForBothFrameVersions)
{
    fdtdocs::LoaderSchemas schemas;  // the template is validated while it loads
    Create();
    documentation.PushVariableList(L"Alarms");
    // The counter is also the status flag, so the passes cover ok, warning and error, with the
    // values 10, 20 and 30.
    for (int i = 1; i <= 3; ++i) {
        documentation.AddDocumentVariable(L"Alarm " + std::to_wstring(i), std::to_wstring(i * 10), i);
        documentation.AddUnit(L"%LEL");
        documentation.AddRange(L"0", L"60");
    }
    documentation.PopVariableList();
    // After the pop this variable belongs to Main, so the validated document has variables in the
    // nested list and in the first one, with and without flag, unit and range.
    documentation.AddDocumentVariable(L"Tag", L"GD-101", 0);
    EXPECT_TRUE(IsValidAgainst(documentation.GetXML(), fdtdocs::kFdt121));
    EXPECT_TRUE(IsValidAgainst(documentation.GetXML(), fdtdocs::kFdt12));
}

}  // namespace
