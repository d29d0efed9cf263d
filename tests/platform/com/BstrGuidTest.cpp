/*
 * Tests the string owner and its UTF-8 conversions, the text forms of GUIDs, and reference-counted
 * objects that answer for several interfaces. The string tests pass raw strings in and out of the
 * owner, so who frees what is part of what they show. The object tests build a small class from
 * three interfaces and follow it from creation through queries to the last release.
 */
#include <gtest/gtest.h>

#include "platform/com/Com.h"

TEST(Bstr, NullEqualsEmptyAndLengthsCountCharacters)
{
    BSTR empty = SysAllocString(L"");
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringLen(empty), 0u);
    EXPECT_TRUE(_bstr_t() == _bstr_t(L""));
    // true makes the owner copy the text, so empty still belongs to the test and is freed below.
    EXPECT_TRUE(_bstr_t(empty, true) == _bstr_t());
    EXPECT_STREQ(static_cast<const wchar_t*>(_bstr_t()), L"");
    SysFreeString(empty);

    BSTR withNul = SysAllocStringLen(L"a\0b", 3);
    EXPECT_EQ(SysStringLen(withNul), 3u);  // the length, not the first NUL, ends the text
    // false hands the string over: the owner frees it, and the test must not.
    _bstr_t owner(withNul, false);
    EXPECT_EQ(owner.length(), 3u);
    EXPECT_FALSE(owner == _bstr_t(L"a"));
}

TEST(Bstr, OwnerCopiesAttachesAndConcatenates)
{
    _bstr_t a(L"Quillon");
    _bstr_t b = a;
    // The buffers differ, which is why appending to b below leaves a unchanged.
    EXPECT_NE(a.GetBSTR(), b.GetBSTR());
    b += L" DTM";
    EXPECT_EQ(b.str(), L"Quillon DTM");
    EXPECT_EQ(a.str(), L"Quillon");
    // Detach gives the string to the caller, who must free it, and leaves b empty. The length is 7
    // + 1 + 3 = 11.
    BSTR raw = b.Detach();
    EXPECT_EQ(b.length(), 0u);
    EXPECT_EQ(SysStringLen(raw), 11u);
    SysFreeString(raw);

    // The literal is split before the e because a hex escape runs on as long as hex digits follow.
    _bstr_t utf8("Gr\xC3\xBC\xC3\x9F" "e");  // UTF-8 in, wide out
    EXPECT_EQ(utf8.str(), L"Gr\u00FC\u00DFe");
    EXPECT_EQ(utf8.utf8(), "Gr\xC3\xBC\xC3\x9F" "e");

    _bstr_t slot(L"old");
    *slot.GetAddress() = SysAllocString(L"new");
    // The new text was written straight into the owner's slot, as a function with an out parameter
    // does; the owner now frees it.
    EXPECT_EQ(slot.str(), L"new");
}

// Joins keep embedded NULs and lengths; an empty result, or an empty text, is a text of length
// zero that is not null, may be freed, and is never shared with a non-empty one.
TEST(Bstr, JoinsAndEmptyTexts)
{
    struct Case {
        _bstr_t a, b;
        std::wstring joined;
    };
    // The last row attaches a two-character text ending in NUL. Joined with "b" it must have
    // length 3, which a join that stopped at the first NUL would miss.
    const Case cases[] = {
        {_bstr_t(L"ab"), _bstr_t(L"cd"), L"abcd"},
        {_bstr_t(), _bstr_t(L"x"), L"x"},
        {_bstr_t(L"x"), _bstr_t(), L"x"},
        {_bstr_t(), _bstr_t(), L""},
        {_bstr_t(L""), _bstr_t(L""), L""},
        {_bstr_t(SysAllocStringLen(L"a\0", 2), false), _bstr_t(L"b"), std::wstring(L"a\0b", 3)},
    };
    for (const Case& c : cases) {
        const _bstr_t joined = c.a + c.b;
        EXPECT_EQ(joined.str(), c.joined);
        EXPECT_NE(joined.GetBSTR(), nullptr);
        _bstr_t appended = c.a;
        appended += c.b;
        EXPECT_EQ(appended.str(), c.joined);
        // Source and target are the same string, so the old text has to be read before it is
        // released: "abcd" becomes "abcdabcd".
        appended += appended;  // onto itself
        EXPECT_EQ(appended.str(), c.joined + c.joined);
    }
    BSTR empty = SysAllocStringLen(nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    EXPECT_EQ(empty[0], L'\0');
    SysFreeString(empty);
    SysFreeString(SysAllocString(L""));
}

TEST(Bstr, MalformedUtf8BecomesReplacementCharacters)
{
    EXPECT_EQ(Utf8ToWide("a\xFF" "b"), L"a\uFFFDb");
    // The first two bytes of a three-byte sequence give one replacement character for each byte.
    EXPECT_EQ(Utf8ToWide("\xE2\x82"), L"\uFFFD\uFFFD");  // truncated sequence
    // 0xD800 is half of a surrogate pair and has no UTF-8 form alone, so it becomes U+FFFD,
    // written EF BF BD.
    EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
}

TEST(Guid, TextFormsRoundTrip)
{
    constexpr GUID g = MakeGuid("036D1487-387B-11D4-86E1-00E0987270B9");
    EXPECT_EQ(GuidToString(g), L"{036D1487-387B-11D4-86E1-00E0987270B9}");
    EXPECT_EQ(GuidToRegistryString(g), L"036D1487-387B-11D4-86E1-00E0987270B9");
    EXPECT_EQ(GuidToRegistryString(GUID{}), L"00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(GuidToRegistryString(MakeGuid("FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF")),
              L"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF");
    // Nearly all bytes differ and many begin with a zero digit, so swapped bytes or dropped zeros
    // would show.
    EXPECT_EQ(GuidToRegistryString(MakeGuid("0A0B0C0D-0E0F-1020-3040-5060708090A0")),
              L"0A0B0C0D-0E0F-1020-3040-5060708090A0");

    // Braces are optional but must come in pairs, and either letter case is accepted. The failing
    // rows lack the closing brace, are a digit short, have + for a dash, or end in a G.
    struct Case {
        const wchar_t* text;
        bool ok;
    } cases[] = {
        {L"{036D1487-387B-11D4-86E1-00E0987270B9}", true},
        {L"036d1487-387b-11d4-86e1-00e0987270b9", true},
        {L"{036D1487-387B-11D4-86E1-00E0987270B9", false},
        {L"036D1487-387B-11D4-86E1-00E0987270B", false},
        {L"036D1487+387B-11D4-86E1-00E0987270B9", false},
        {L"036D1487-387B-11D4-86E1-00E0987270BG", false},
        {L"", false},
        {L"{}", false},
    };
    for (const Case& c : cases) {
        GUID parsed{};
        EXPECT_EQ(GuidFromString(c.text, parsed), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(parsed, g) << c.text;
        }
    }
}

TEST(Guid, WindowsShapedEntryPoints)
{
    constexpr GUID g = MakeGuid("00000001-0002-0003-0405-060708090A0B");
    wchar_t buffer[39];
    // 36 characters, two braces and the closing NUL make 39, and the returned count includes the
    // NUL.
    EXPECT_EQ(StringFromGUID2(g, buffer, 39), 39);
    EXPECT_EQ(StringFromGUID2(g, buffer, 38), 0);  // too small: nothing written

    LPOLESTR text = nullptr;
    ASSERT_EQ(StringFromCLSID(g, &text), S_OK);
    EXPECT_STREQ(text, L"{00000001-0002-0003-0405-060708090A0B}");
    CoTaskMemFree(text);

    IID iid{};
    EXPECT_EQ(IIDFromString(L"{00000001-0002-0003-0405-060708090A0B}", &iid), S_OK);
    EXPECT_EQ(iid, g);
    // Braces are required here, although GuidFromString takes the same text without them.
    EXPECT_EQ(IIDFromString(L"00000001-0002-0003-0405-060708090A0B", &iid), E_INVALIDARG);
    EXPECT_EQ(IIDFromString(nullptr, &iid), E_INVALIDARG);
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromString(L"{not a guid at all, but braced......}", &clsid), CO_E_CLASSSTRING);
}

TEST(Guid, CreatedGuidsAreVersion4AndDistinct)
{
    GUID a{}, b{};
    ASSERT_EQ(CoCreateGuid(&a), S_OK);
    ASSERT_EQ(CoCreateGuid(&b), S_OK);
    EXPECT_NE(a, b);
    // The top four bits of Data3 hold the version, and the top two bits of Data4[0] must be 10,
    // the standard variant.
    EXPECT_EQ(a.Data3 >> 12, 4);
    EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);
}

struct IShape : IUnknown {
    QUILLON_INTERFACE(IShape, IUnknown, "11111111-2222-3333-4444-555555555555");
    virtual int Sides() = 0;
};
struct ISquare : IShape {
    QUILLON_INTERFACE(ISquare, IShape, "11111111-2222-3333-4444-666666666666");
};
struct IColour : IUnknown {
    QUILLON_INTERFACE(IColour, IUnknown, "11111111-2222-3333-4444-777777777777");
};

// Lists ISquare and IColour but not IShape, which has to be found as the base of ISquare.
class CSquare : public ComObject<CSquare, ISquare, IColour> {
public:
    // The flag belongs to the test and must outlive the object, because the destructor writes to
    // it.
    explicit CSquare(bool* destroyed = nullptr) : destroyed_(destroyed) {}
    ~CSquare() override
    {
        if (destroyed_) *destroyed_ = true;
    }
    int Sides() override { return 4; }

private:
    bool* destroyed_;
};

TEST(ComObject, AnswersListedInterfacesTheirBasesAndKeepsIdentity)
{
    bool destroyed = false;
    ComPtr<ISquare> square;
    // Arguments after the out pointer go to the constructor.
    ASSERT_EQ(CSquare::CreateInstance(&square, &destroyed), S_OK);
    ComPtr<IShape> shape;
    ComPtr<IColour> colour;
    ComPtr<IUnknown> unknown1, unknown2;
    EXPECT_EQ(square.QueryInterface(&shape), S_OK);  // base of a listed interface
    EXPECT_EQ(square.QueryInterface(&colour), S_OK);
    EXPECT_EQ(square.QueryInterface(&unknown1), S_OK);
    EXPECT_EQ(colour.QueryInterface(&unknown2), S_OK);
    EXPECT_EQ(unknown1.get(), unknown2.get());  // one IUnknown whatever the way in
    EXPECT_EQ(shape->Sides(), 4);
    ComPtr<IClassFactory> none;
    EXPECT_EQ(square.QueryInterface(&none), E_NOINTERFACE);
    EXPECT_FALSE(none);

    // Releases all but one reference. The object must live on through unknown2, although that was
    // obtained by way of another interface.
    square = nullptr, shape = nullptr, colour = nullptr, unknown1 = nullptr;
    EXPECT_FALSE(destroyed);
    unknown2 = nullptr;
    EXPECT_TRUE(destroyed);
}

TEST(ComObject, LiveObjectsHoldTheModuleLock)
{
    // The count is shared by the whole process, so the test compares it with its earlier value and
    // not with zero.
    long before = quillon::com::ModuleLockCount();
    {
        ComPtr<ISquare> square;
        ASSERT_EQ(CSquare::CreateInstance(&square), S_OK);
        EXPECT_EQ(quillon::com::ModuleLockCount(), before + 1);
    }
    EXPECT_EQ(quillon::com::ModuleLockCount(), before);
}
