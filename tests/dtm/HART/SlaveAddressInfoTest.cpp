/*
 * Checks CSlaveAddressInfo from the outside, by giving it XML and reading back its texts, its
 * modified flag and its written form. BusInformation wraps one SlaveAddress element in a complete
 * FDT document, and Parsed turns that into a filled record on which most tests build. Failing
 * calls run inside Raised, which hands back the exception so that its code, text and location can
 * be compared.
 */
#include "dtm/HART/SlaveAddressInfo.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/dtm/ExceptionTestSupport.h"
#include "tests/dtm/xml/LogCapture.h"

namespace {

using dtmtest::Raised;

std::wstring Location(const CBaseException& error) { return error.GetLocation().str(); }
bool Names(const CBaseException& error, const wchar_t* function)
{
    return Location(error).find(function) != std::wstring::npos;
}

_bstr_t BusInformation(const std::wstring& slaveAddressElement)
{
    // The root declares both namespaces so that test elements can use plain slaveAddress and the
    // fdt: access attributes without declaring anything themselves. The _bstr_t is made from
    // c_str() before the concatenated temporary dies, so the result holds its own copy.
    return (L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmDevice>"
            L"<BusInformation>" + slaveAddressElement + L"</BusInformation></DtmDevice></FDT>").c_str();
}

CSlaveAddressInfo Parsed(const std::wstring& slaveAddressElement)
{
    CSlaveAddressInfo record;
    // An exception from Parse is not caught here, so this helper suits only elements that Parse
    // accepts.
    record.Parse(BusInformation(slaveAddressElement));
    return record;
}

TEST(SlaveAddressInfo, AddressReadsAsAByteOr550WithTheConversionMessage)
{
    // Two stages can refuse a text. 300 passes the parse as a number and fails only when read as a
    // byte, while 4294967296 (2 to the power 32) fails in the parse. 012 must give 12, so a
    // leading zero does not switch to octal, which would give 10.
    const struct {
        const wchar_t* text;  // null: a fresh record
        int expected;         // -1: raises
        const wchar_t* message;
    } cases[] = {
        {nullptr, -1, L"Input is empty"},
        {L"0", 0, nullptr},
        {L"255", 255, nullptr},
        {L"012", 12, nullptr},
        {L"300", -1, L"Value is out of range"},
        {L"4294967296", -1, nullptr},  // refused already by the parse
        {L"1a", -1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : L"fresh");
        CSlaveAddressInfo record;
        if (c.text) {
            // When the parse itself raises, the getter is not tried. The record must still hold
            // the refused text, so a caller can show what was wrong.
            const auto parse = Raised([&] { record.Parse(BusInformation(std::wstring(L"<SlaveAddress slaveAddress='") + c.text + L"'/>")); });
            if (parse) {
                EXPECT_EQ(parse->GetErrorCode(), 550);
                EXPECT_EQ(record.GetSlaveAddressText().str(), c.text) << "the text read stays";
                continue;
            }
        }
        // For a row with -1 the getter raises before the comparison runs, so -1 is only a marker
        // and is not an expected value.
        const auto raised = Raised([&] { EXPECT_EQ(record.GetSlaveAddress(), c.expected); });
        if (c.expected >= 0) {
            EXPECT_FALSE(raised);
            continue;
        }
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->GetErrorCode(), 550);
        EXPECT_TRUE(Names(*raised, L"CSlaveAddressInfo::GetSlaveAddress"));
        if (c.message) {
            EXPECT_EQ(raised->GetText().str(), c.message);
        }
    }
}

TEST(SlaveAddressInfo, ParseTakesAddressAndAccessTexts)
{
    CSlaveAddressInfo record =
        Parsed(L"<SlaveAddress slaveAddress='7' fdt:readAccess='r-key' fdt:writeAccess='w-key'/>");
    EXPECT_EQ(record.GetSlaveAddressText(), _bstr_t(L"7"));
    EXPECT_EQ(record.GetReadAccess(), _bstr_t(L"r-key"));
    EXPECT_EQ(record.GetWriteAccess(), _bstr_t(L"w-key"));
    EXPECT_TRUE(record.IsDirty());

    // A bus element without a SlaveAddress child is accepted and empties all three texts, so
    // nothing of the earlier 7, r-key and w-key may survive. It also shows that Parse takes a bare
    // BusInformation root as well as a whole FDT document.
    record.Parse(L"<BusInformation xmlns='x-schema:DTMParameterSchema.xml'/>");
    EXPECT_EQ(record.GetSlaveAddressText(), _bstr_t(L""));
    EXPECT_EQ(record.GetReadAccess(), _bstr_t(L""));
    EXPECT_EQ(record.GetWriteAccess(), _bstr_t(L""));
}

TEST(SlaveAddressInfo, ParseFailuresCarryTheirCodeAndLocation)
{
    const struct {
        const char* what;
        std::wstring text;
        WORD code;
    } cases[] = {
        {"no slaveAddress attribute", BusInformation(L"<SlaveAddress fdt:readAccess='r'/>").str(), 558},
        {"signed address", BusInformation(L"<SlaveAddress slaveAddress='-1'/>").str(), 550},
        {"empty address", BusInformation(L"<SlaveAddress slaveAddress=''/>").str(), 550},
        {"no XML", L"<BusInformation>", 526},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from a filled record with a cleared flag makes both effects of a failure
        // visible: the old read access is dropped, yet the record does not become modified.
        CSlaveAddressInfo record = Parsed(L"<SlaveAddress slaveAddress='5' fdt:readAccess='r'/>");
        record.ClearDirty();
        const auto parse = Raised([&] { record.Parse(c.text.c_str()); });
        ASSERT_TRUE(parse);
        EXPECT_EQ(parse->GetErrorCode(), c.code);
        EXPECT_TRUE(Names(*parse, L"CSlaveAddressInfo::Parse"));
        EXPECT_FALSE(record.IsDirty()) << "the flag is unchanged after a failure";
        EXPECT_EQ(record.GetReadAccess(), _bstr_t(L""));

        const auto read = Raised([&] { record.ReadFromXML(c.text.c_str()); });
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetErrorCode(), c.code);
        EXPECT_TRUE(Names(*read, L"CBusInformation::ReadFromXML"));
        // Locations are listed from the outermost function inwards, so the smaller find position
        // belongs to the caller, ReadFromXML.
        EXPECT_LT(Location(*read).find(L"CBusInformation::ReadFromXML"), Location(*read).find(L"CSlaveAddressInfo::Parse"))
            << "the outer stage comes first";
    }
}

TEST(SlaveAddressInfo, ModifiedFlagFollowsChangesOnly)
{
    CSlaveAddressInfo record;
    EXPECT_TRUE(record.IsDirty()) << "a new record is modified";
    // A new record has an empty address text, so this call first makes 0 the real address. Only
    // then is the second call with 0 a true repeat that must leave the cleared flag alone.
    record.SetSlaveAddress(0);
    record.ClearDirty();
    record.SetSlaveAddress(0);
    EXPECT_FALSE(record.IsDirty()) << "the same address changes nothing";
    record.SetSlaveAddress(12);
    EXPECT_TRUE(record.IsDirty());
    EXPECT_EQ(record.GetSlaveAddressText(), _bstr_t(L"12"));
}

TEST(SlaveAddressInfo, XmlFormDeclaresTheDataTypesOnlyForAccessTexts)
{
    // The comparison is on exact text, so attribute order and quotes count. The last row gives
    // writeAccess first and still expects readAccess first, which fixes the output order
    // regardless of the input order.
    const struct {
        const wchar_t* element;
        std::wstring expected;
    } cases[] = {
        {L"<SlaveAddress slaveAddress='5'/>",
         L"<BusInformation xmlns=\"x-schema:DTMParameterSchema.xml\"><SlaveAddress slaveAddress=\"5\"/></BusInformation>"},
        {L"<SlaveAddress slaveAddress='5' fdt:readAccess='r'/>",
         L"<BusInformation xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" xmlns=\"x-schema:DTMParameterSchema.xml\">"
         L"<SlaveAddress slaveAddress=\"5\" fdt:readAccess=\"r\"/></BusInformation>"},
        {L"<SlaveAddress slaveAddress='5' fdt:writeAccess='w' fdt:readAccess='r'/>",
         L"<BusInformation xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" xmlns=\"x-schema:DTMParameterSchema.xml\">"
         L"<SlaveAddress slaveAddress=\"5\" fdt:readAccess=\"r\" fdt:writeAccess=\"w\"/></BusInformation>"},
    };
    for (const auto& c : cases) EXPECT_EQ(Parsed(c.element).CreateXML().str(), c.expected);
    // Writing is more lenient than reading: a new record produces an empty slaveAddress without
    // raising, although Parse refuses an empty address with 550.
    EXPECT_EQ(CSlaveAddressInfo().CreateXML().str(),
              L"<BusInformation xmlns=\"x-schema:DTMParameterSchema.xml\"><SlaveAddress slaveAddress=\"\"/></BusInformation>");
}

TEST(SlaveAddressInfo, StoredTextRestoresTheRecordUnmodified)
{
    CSlaveAddressInfo original = Parsed(L"<SlaveAddress slaveAddress='9' fdt:readAccess='r' fdt:writeAccess='w'/>");
    CSlaveAddressInfo restored;
    // Unlike Parse, which leaves a record modified, ReadFromXML must end with the flag cleared,
    // even though the new record started out modified.
    restored.ReadFromXML(original.WriteToXML());
    EXPECT_FALSE(restored.IsDirty());
    EXPECT_EQ(restored.GetSlaveAddressText(), _bstr_t(L"9"));
    EXPECT_EQ(restored.GetReadAccess(), _bstr_t(L"r"));
    EXPECT_EQ(restored.GetWriteAccess(), _bstr_t(L"w"));
}

// Another kind of bus-address record.
class OtherBusInformation : public CBusInformation {
public:
    // The overrides do the minimum, because the only thing needed from this class is a dynamic
    // type other than CSlaveAddressInfo for the IsEqual test.
    void Parse(const _bstr_t&) override {}
    _bstr_t CreateXML() override { return L""; }
    bool IsEqual(CBusInformation&) override { return false; }
    CBusInformation* Clone() override { return new OtherBusInformation; }
    XmlNode GetClonedNode() override { return XmlNode(); }
};

TEST(SlaveAddressInfo, EqualityComparesTheAddressTextsOnly)
{
    xmltest::LogCapture log;
    CSlaveAddressInfo five = Parsed(L"<SlaveAddress slaveAddress='5' fdt:readAccess='a'/>");
    CSlaveAddressInfo fiveOtherAccess = Parsed(L"<SlaveAddress slaveAddress='5' fdt:readAccess='b'/>");
    // 05 and 5 are the same number but different texts, so they count as unequal.
    CSlaveAddressInfo zeroFive = Parsed(L"<SlaveAddress slaveAddress='05'/>");
    EXPECT_TRUE(five.IsEqual(fiveOtherAccess));
    EXPECT_FALSE(five.IsEqual(zeroFive));
    // Ordinary comparisons, equal or not, write nothing to the log; only the foreign record type
    // below does.
    EXPECT_EQ(log.Take(), "");

    OtherBusInformation other;
    EXPECT_FALSE(five.IsEqual(other));
    const std::string logged = log.Take();
    EXPECT_NE(logged.find("Level: 1\nCSlaveAddressInfo::IsEqual ("), std::string::npos) << logged;
}

TEST(SlaveAddressInfo, CloneCopiesTheTextsAndIsModified)
{
    CSlaveAddressInfo original = Parsed(L"<SlaveAddress slaveAddress='3' fdt:writeAccess='w'/>");
    // Clearing the original first proves that the clone's modified flag is its own and was not
    // copied.
    original.ClearDirty();
    // Clone passes ownership to the caller, so the unique_ptr has to delete the copy.
    std::unique_ptr<CBusInformation> copy(original.Clone());
    auto* slave = dynamic_cast<CSlaveAddressInfo*>(copy.get());
    ASSERT_NE(slave, nullptr);
    EXPECT_TRUE(slave->IsDirty());
    EXPECT_EQ(slave->CreateXML(), original.CreateXML());
}

TEST(SlaveAddressInfo, ClonedNodeIsTheBusInformationElement)
{
    CSlaveAddressInfo record = Parsed(L"<SlaveAddress slaveAddress='4'/>");
    XmlNode node = record.GetClonedNode();
    ASSERT_TRUE(node);
    EXPECT_EQ(node.baseName(), L"BusInformation");
    EXPECT_EQ(node.namespaceURI(), L"x-schema:DTMParameterSchema.xml");
    EXPECT_EQ(node.xml(), record.CreateXML().str());
}

}  // namespace
