/*
 * Checks an ordered list of display and value texts that carries a selected index beside its
 * entries. Lookups, selection, comparison, copying and clearing are tried on small lists built in
 * code, and the last test reads a list from XML. The index is separate state: comparison ignores
 * it, copying takes it over, and clearing leaves it as it was. An index that points at no entry is
 * allowed and leads to an empty choice.
 */
#include <gtest/gtest.h>

#include "tests/ui/controls/ControlsTestDoubles.h"
#include "ui/controls/ChoiceCollection.h"

namespace uicontrolstest {
namespace {

// Entries keep the order of the braces, so the tests can count on their indexes. Nothing is
// selected by this helper.
CChoiceCollection Make(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> entries)
{
    CChoiceCollection choices;
    for (const auto& [display, value] : entries) choices.Add(CChoice(display, value));
    return choices;
}

TEST(ChoiceCollection, LookupsOutsideTheListGiveTheEmptyChoice)
{
    const CChoiceCollection choices = Make({{L"ppm", L"1"}});
    // With one entry, -1 and 1 lie just outside either end of the valid range, which is only 0.
    for (int index : {-1, 1}) {
        const CChoice& choice = choices.GetAt(index);
        EXPECT_TRUE(choice.IsEmpty());
        EXPECT_EQ(choice.GetDisplayText(), L"");
        EXPECT_EQ(choice.GetValue(), L"");
    }
    EXPECT_FALSE(choices.GetAt(0).IsEmpty());
    EXPECT_EQ(choices.GetAt(0).GetDisplayText(), L"ppm");
}

TEST(ChoiceCollection, SelectByValueTakesTheFirstMatchAndAMissClearsTheSelection)
{
    // Two entries share the value 5, so the search must stop at index 1. The miss on 9 then has to
    // replace that selection with -1, not keep it.
    CChoiceCollection choices = Make({{L"a", L"0"}, {L"b", L"5"}, {L"c", L"5"}});
    EXPECT_EQ(choices.SelectByValue(L"5"), 1);
    EXPECT_EQ(choices.GetSelected().GetDisplayText(), L"b");
    EXPECT_EQ(choices.SelectByValue(L"9"), -1);
    EXPECT_EQ(choices.GetSelectedIndex(), -1);
    EXPECT_TRUE(choices.GetSelected().IsEmpty());
}

TEST(ChoiceCollection, EqualityIsOrderedAndIgnoresTheSelection)
{
    CChoiceCollection first = Make({{L"a", L"1"}, {L"b", L"2"}});
    const CChoiceCollection reversed = Make({{L"b", L"2"}, {L"a", L"1"}});
    CChoiceCollection same = Make({{L"a", L"1"}, {L"b", L"2"}});
    EXPECT_FALSE(first.Equals(reversed));
    // The two lists now have indexes 0 and 1 selected and must still compare equal.
    first.SelectByValue(L"1");
    same.SelectByValue(L"2");
    EXPECT_TRUE(first.Equals(same));
    EXPECT_FALSE(first.Equals(Make({{L"a", L"1"}, {L"B", L"2"}})));  // display texts count, case too
}

TEST(ChoiceCollection, CopyFromAnEmptyCollectionEmptiesAndTakesItsSelection)
{
    CChoiceCollection choices = Make({{L"a", L"1"}});
    choices.SelectByValue(L"1");
    CChoiceCollection empty;
    // The copy takes the source's -1 as well, so the old index 0 does not survive as it does after
    // Clear.
    choices.CopyFrom(empty);
    EXPECT_EQ(choices.GetCount(), 0);
    EXPECT_EQ(choices.GetSelectedIndex(), -1);

    CChoiceCollection source = Make({{L"x", L"7"}, {L"y", L"8"}});
    source.SelectByValue(L"8");
    CChoiceCollection copy;
    copy = source;
    EXPECT_TRUE(copy.Equals(source));
    EXPECT_EQ(copy.GetSelectedIndex(), 1);
}

TEST(ChoiceCollection, ClearKeepsTheSelectedIndex)
{
    CChoiceCollection choices = Make({{L"a", L"1"}});
    choices.SelectByValue(L"1");
    // Index 0 now points into an empty list, so the selected choice is the empty one. A caller
    // that needs no selection has to reset it separately.
    choices.Clear();
    EXPECT_EQ(choices.GetCount(), 0);
    EXPECT_EQ(choices.GetSelectedIndex(), 0);
    EXPECT_TRUE(choices.GetSelected().IsEmpty());
}

TEST(ChoiceCollection, ReadsEveryChoiceBelowTheNodeInDocumentOrder)
{
    // The third choice sits one level deeper, inside a Group, and has its attributes the other way
    // round. It must still be found, as index 2.
    const XmlNode data = Element(
        L"<ControlData><ChoiceCollection><Choice caption='ppm' tag='1'/><Choice caption='%LEL'/>"
        L"<Group><Choice tag='3' caption='\u00b5A'/></Group></ChoiceCollection></ControlData>");
    CChoiceCollection choices = ReadChoices(data);
    ASSERT_EQ(choices.GetCount(), 3);
    EXPECT_EQ(choices.GetSelectedIndex(), -1);
    EXPECT_EQ(choices.GetAt(1).GetValue(), L"");  // no tag: empty value text
    EXPECT_EQ(choices.GetAt(2).GetDisplayText(), L"\u00b5A");
    EXPECT_FALSE(choices.GetAt(1).IsEmpty());
    // A choice without a tag is a real entry whose value is empty, so searching for an empty text
    // selects it and does not count as a miss.
    EXPECT_EQ(choices.SelectByValue(L""), 1);  // the empty value text is found
}

}  // namespace
}  // namespace uicontrolstest
