// Bus-information records of the master-slave bus: reading them from parameter documents, writing
// their element, comparing and copying them; the factory of records by protocol; the linked-DTM
// list's indexes and the channel dictionary's lookups.
#include "dtm/HART/SlaveAddressInfo.h"
#include "dtm/services/UserDefinedBusInfos.h"
#include "dtm/services/LinkedDTMListImpl.h"
#include "dtm/services/Profibus/MasterSlaveBusInfo.h"
#include "dtm/services/Ravelin/ChannelDictionary.h"
#include "dtm/xml/DTMParameterDocumentImpl.h"
#include "tests/dtm/ExceptionTestSupport.h"
#include "tests/dtm/core/LogRecorder.h"

#include <gtest/gtest.h>

namespace {

// Wraps the attributes in a bus-information element that can stand alone. The fdt prefix has to be
// declared whenever the attributes use it, as in fdt:readAccess.
std::wstring Element(const std::wstring& attributes, bool declareFdt = true)
{
    return L"<BusInformation xmlns='x-schema:DTMParameterSchema.xml'" +
           std::wstring(declareFdt ? L" xmlns:fdt='x-schema:FDTDataTypesSchema.xml'" : L"") + L"><MasterSlaveBus " +
           attributes + L"/></BusInformation>";
}

// Places the element where a complete parameter document carries it, below DtmDevice. The element
// repeats its namespace declarations there, which XML allows.
std::wstring InDocument(const std::wstring& element)
{
    return L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
           L"<DtmDevice fdt:tag='TT-101'>" + element + L"</DtmDevice></FDT>";
}

// The name becomes part of the test's name, so it has to be unique within its table and limited to
// letters, digits and underscores.
struct ParseCase {
    const char* name;
    std::wstring xml;
    const wchar_t* busAddress;  // as written back by CreateXML
    const wchar_t* configurationPart;
    const wchar_t* readAccess;
    const wchar_t* writeAccess;
};

class MasterSlaveParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(MasterSlaveParse, ReadsTheFieldsAndMarksTheRecordModified)
{
    CMasterSlaveBusInfo record;
    // A new record already counts as modified. Without this line the check after Parse would pass
    // even if Parse left the flag alone.
    record.ClearDirty();
    record.Parse(GetParam().xml.c_str());
    EXPECT_TRUE(record.IsDirty());
    EXPECT_EQ(record.GetBusMasterConfigurationPart(), _bstr_t(GetParam().configurationPart));
    EXPECT_EQ(record.GetReadAccess(), _bstr_t(GetParam().readAccess));
    EXPECT_EQ(record.GetWriteAccess(), _bstr_t(GetParam().writeAccess));
    // The address is checked through the written element, which also covers the case where it is
    // empty.
    const std::wstring written = record.CreateXML().str();
    EXPECT_NE(written.find(std::wstring(L"busAddress=\"") + GetParam().busAddress + L"\""), std::wstring::npos)
        << written;
}

// The address is normalized on reading: '012' is written back as 12. An empty configuration part
// is accepted, and a document without any bus information empties the fields without raising an
// error.
const ParseCase kParseCases[] = {
    {"WholeParameterDocument", InDocument(Element(L"busAddress='5' busMasterConfigurationPart='AB'")), L"5", L"AB", L"",
     L""},
    {"ElementAlone", Element(L"busAddress='5' busMasterConfigurationPart='AB'"), L"5", L"AB", L"", L""},
    {"LeadingZerosAreDropped", Element(L"busAddress='012' busMasterConfigurationPart=''"), L"12", L"", L"", L""},
    {"AccessValues",
     Element(L"busAddress='3' busMasterConfigurationPart='C' fdt:readAccess='all' fdt:writeAccess='none'"), L"3", L"C",
     L"all", L"none"},
    {"NoBusInformationLeavesEverythingEmpty", L"<FDT><DtmDevice/></FDT>", L"", L"", L"", L""},
};
// The generator replaces the numeric suffix with the case's name, so a failure report shows which
// document was read.
INSTANTIATE_TEST_SUITE_P(Documents, MasterSlaveParse, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadParseCase {
    const char* name;
    std::wstring xml;
    WORD code;
};

class MasterSlaveParseFailure : public ::testing::TestWithParam<BadParseCase> {};

// Uses ReadFromXML and not Parse directly, because the location must name both the outer and the
// inner method.
TEST_P(MasterSlaveParseFailure, RaisesWithTheParsersLocation)
{
    CMasterSlaveBusInfo record;
    const auto raised = dtmtest::Raised([&] { record.ReadFromXML(GetParam().xml.c_str()); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), GetParam().code);
    const std::wstring trace = raised->GetLocation().str();
    EXPECT_TRUE(LocationNames(trace, L"CBusInformation::ReadFromXML")) << trace;
    EXPECT_NE(trace.find(L"CMasterSlaveBusInfo::Parse"), std::wstring::npos) << trace;
    // The record was modified from its creation, and only a completed read may clear that.
    EXPECT_TRUE(record.IsDirty()) << "a failed read does not count as saved";
}

// Three kinds of failure are told apart: 526 for text that is not XML, 550 for an address that is
// present but not a plain number, and 558 for an attribute that is absent. An empty address is
// thus 550 while a missing one is 558.
const BadParseCase kBadParseCases[] = {
    {"NotXml", L"<BusInformation", 526},
    {"NegativeAddress", Element(L"busAddress='-1' busMasterConfigurationPart='A'"), 550},
    {"EmptyAddress", Element(L"busAddress='' busMasterConfigurationPart='A'"), 550},
    {"AddressWithText", Element(L"busAddress='5a' busMasterConfigurationPart='A'"), 550},
    {"MissingAddress", Element(L"busMasterConfigurationPart='A'"), 558},
    {"MissingConfigurationPart", Element(L"busAddress='5'"), 558},
};
INSTANTIATE_TEST_SUITE_P(Documents, MasterSlaveParseFailure, ::testing::ValuesIn(kBadParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ReadFromXML is the counterpart to Parse in this respect: Parse alone leaves the record modified,
// while a completed ReadFromXML leaves it unmodified. A document without bus information is a
// completed read too.
TEST(MasterSlaveBusInfo, ReadingClearsTheModifiedFlag)
{
    CMasterSlaveBusInfo record;
    EXPECT_TRUE(record.IsDirty()) << "a new record counts as changed";
    record.ReadFromXML(L"<FDT/>");
    EXPECT_FALSE(record.IsDirty());
}

TEST(MasterSlaveBusInfo, TheElementDeclaresTheDataTypesOnlyForAccessValues)
{
    CMasterSlaveBusInfo record;
    record.Parse(Element(L"busAddress='5' busMasterConfigurationPart='AB'").c_str());
    std::wstring written = record.CreateXML().str();
    EXPECT_EQ(written.find(L"xmlns:fdt"), std::wstring::npos) << written;
    // Searching for "Access" covers both access attributes at once, as neither was given.
    EXPECT_EQ(written.find(L"Access"), std::wstring::npos) << written;
    // The same record is parsed again, now with one access value. Only that attribute and the
    // namespace it needs may appear; the absent readAccess must not be written as an empty
    // attribute.
    record.Parse(Element(L"busAddress='5' busMasterConfigurationPart='AB' fdt:writeAccess='w'").c_str());
    written = record.CreateXML().str();
    EXPECT_NE(written.find(L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\""), std::wstring::npos) << written;
    EXPECT_NE(written.find(L"fdt:writeAccess=\"w\""), std::wstring::npos) << written;
    EXPECT_EQ(written.find(L"readAccess"), std::wstring::npos) << written;

    // A fresh record is used, so the value can only come from the written text.
    CMasterSlaveBusInfo again;
    again.Parse(written.c_str());
    EXPECT_EQ(again.GetWriteAccess(), _bstr_t(L"w")) << "the element reads back";
}

TEST(MasterSlaveBusInfo, TheClonedNodeIsTheBusInformationElement)
{
    CMasterSlaveBusInfo record;
    record.Parse(Element(L"busAddress='9' busMasterConfigurationPart='Z'").c_str());
    // The node is the element itself and not a document around it, which is why its name and
    // namespace can be asked directly.
    const XmlNode node = record.GetClonedNode();
    ASSERT_TRUE(node);
    EXPECT_EQ(node.baseName(), L"BusInformation");
    EXPECT_EQ(node.namespaceURI(), L"x-schema:DTMParameterSchema.xml");
    CMasterSlaveBusInfo fromNode;
    // The node's own text has to carry its namespace declaration, or it could not be read back as
    // a bus-information element.
    fromNode.Parse(node.xml().c_str());
    EXPECT_TRUE(fromNode.IsEqual(record));
}

TEST(MasterSlaveBusInfo, GoesIntoAParameterDocumentAndReadsBackOutOfIt)
{
    CMasterSlaveBusInfo record;
    record.Parse(Element(L"busAddress='17' busMasterConfigurationPart='CFG' fdt:readAccess='r'").c_str());
    CDTMParameterDocumentImpl document;
    // The document is started without a source to read from, so the bus information found later is
    // what the merge put there.
    document.Initialize(nullptr, _bstr_t());
    document.MergeBusInformation(record);
    CMasterSlaveBusInfo readBack;
    document.ApplyTo(readBack);
    EXPECT_TRUE(readBack.IsEqual(record)) << document.GetXML().utf8();
    // IsEqual ignores the access values, so the read access needs a check of its own.
    EXPECT_EQ(readBack.GetReadAccess(), _bstr_t(L"r"));
}

// Both texts hold attributes only; the test wraps them with Element before parsing.
struct EqualCase {
    const char* name;
    const wchar_t* first;
    const wchar_t* second;
    bool equal;
};

class MasterSlaveEquality : public ::testing::TestWithParam<EqualCase> {};

TEST_P(MasterSlaveEquality, ComparesAddressAndConfigurationPart)
{
    CMasterSlaveBusInfo a, b;
    a.Parse(Element(GetParam().first).c_str());
    b.Parse(Element(GetParam().second).c_str());
    EXPECT_EQ(a.IsEqual(b), GetParam().equal);
}

// Addresses are compared as numbers, so '5' equals '05', while configuration parts are compared
// with their letter case. Both addresses must also fit into a byte: 300 parses without error, yet
// two records with 300 are not equal even though their texts are identical.
const EqualCase kEqualCases[] = {
    {"SameAddressWrittenDifferently", L"busAddress='5' busMasterConfigurationPart='A'",
     L"busAddress='05' busMasterConfigurationPart='A'", true},
    {"AccessIsNotCompared", L"busAddress='5' busMasterConfigurationPart='A' fdt:readAccess='x'",
     L"busAddress='5' busMasterConfigurationPart='A'", true},
    {"OtherAddress", L"busAddress='5' busMasterConfigurationPart='A'", L"busAddress='6' busMasterConfigurationPart='A'",
     false},
    {"ConfigurationPartCaseCounts", L"busAddress='5' busMasterConfigurationPart='a'",
     L"busAddress='5' busMasterConfigurationPart='A'", false},
    {"AddressBeyondAByte", L"busAddress='300' busMasterConfigurationPart='A'",
     L"busAddress='300' busMasterConfigurationPart='A'", false},
};
INSTANTIATE_TEST_SUITE_P(Pairs, MasterSlaveEquality, ::testing::ValuesIn(kEqualCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A record that was never filled has no address to compare. The comparison answers no and raises
// nothing to the caller, but it leaves one entry at level 1.
TEST(MasterSlaveBusInfo, AnEmptyAddressIsNeverEqualAndIsLogged)
{
    LogRecorder log;
    CMasterSlaveBusInfo empty, five;
    five.Parse(Element(L"busAddress='5' busMasterConfigurationPart='A'").c_str());
    EXPECT_FALSE(empty.IsEqual(five));
    EXPECT_EQ(log.EntriesAt(1).size(), 1u);
}

TEST(MasterSlaveBusInfo, ARecordOfAnotherKindIsNeverEqual)
{
    // Implements just enough of the interface to be instantiated. The question is put to the
    // master-slave record, which has to cope with a record that is not of its own class.
    struct Foreign : CBusInformation {
        void Parse(const _bstr_t&) override {}
        _bstr_t CreateXML() override { return L""; }
        bool IsEqual(CBusInformation&) override { return false; }
        CBusInformation* Clone() override { return nullptr; }
        XmlNode GetClonedNode() override { return nullptr; }
    } foreign;
    CMasterSlaveBusInfo record;
    record.Parse(Element(L"busAddress='5' busMasterConfigurationPart='A'").c_str());
    EXPECT_FALSE(record.IsEqual(foreign));
}

TEST(MasterSlaveBusInfo, ACloneIsAnEqualModifiedRecord)
{
    CMasterSlaveBusInfo record;
    // ReadFromXML leaves the source unmodified, so the modified flag seen on the clone below is
    // the clone's own and not a copied one.
    record.ReadFromXML(Element(L"busAddress='7' busMasterConfigurationPart='Q' fdt:readAccess='r'").c_str());
    // Clone hands over ownership through a raw pointer, so it is wrapped at once.
    const std::unique_ptr<CBusInformation> clone(record.Clone());
    ASSERT_TRUE(clone);
    EXPECT_TRUE(clone->IsDirty());
    EXPECT_TRUE(clone->IsEqual(record));
    // Comparing the written elements also covers the read access, which IsEqual would let pass.
    EXPECT_EQ(clone->CreateXML(), record.CreateXML());
}

// The limit is enforced when the number is asked for and not while parsing: 255 is returned,
// whereas 256 parses and then raises 550 in GetBusAddress.
TEST(MasterSlaveBusInfo, TheBusAddressIsAByte)
{
    CMasterSlaveBusInfo record;
    record.Parse(Element(L"busAddress='255' busMasterConfigurationPart=''").c_str());
    EXPECT_EQ(record.GetBusAddress(), 255);
    record.Parse(Element(L"busAddress='256' busMasterConfigurationPart=''").c_str());
    const auto raised = dtmtest::Raised([&] { record.GetBusAddress(); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), 550);
    EXPECT_EQ(raised->GetText(), _bstr_t(L"Value is out of range"));
}

TEST(BusInformationFactory, MakesTheRecordOfTheProtocol)
{
    // The ids of the built-in protocols are matched regardless of letter case: this one is in
    // lower case and the next in upper case.
    EXPECT_TRUE(dynamic_cast<CMasterSlaveBusInfo*>(CreateBusInformation(L"036d1499-387b-11d4-86e1-00e0987270b9").get()));
    EXPECT_TRUE(dynamic_cast<CSlaveAddressInfo*>(CreateBusInformation(L"036D1498-387B-11D4-86E1-00E0987270B9").get()));
    // An empty or unknown protocol gives an empty pointer and no exception, so callers have to
    // test the result.
    EXPECT_FALSE(CreateBusInformation(L""));
    EXPECT_FALSE(CreateBusInformation(L"11111111-2222-3333-4444-555555555555"));

    auto prototype = std::make_unique<CMasterSlaveBusInfo>();
    prototype->Parse(Element(L"busAddress='4' busMasterConfigurationPart='P'").c_str());
    // The address is noted before ownership moves into the registry. It stays usable only as long
    // as the registry keeps this prototype, and nothing here takes it out again, so later tests
    // should not reuse the name PROTOCOL-X.
    CBusInformation* kept = prototype.get();
    CUserDefinedBusInfos::GetInstance().AddBusInformation(L"PROTOCOL-X", std::move(prototype));
    const auto made = CreateBusInformation(L"PROTOCOL-X");
    ASSERT_TRUE(made);
    EXPECT_NE(made.get(), kept) << "a copy of the prototype";
    EXPECT_TRUE(made->IsEqual(*kept));
    // Unlike the built-in ids, a registered name has to agree in letter case too.
    EXPECT_FALSE(CreateBusInformation(L"protocol-x")) << "registered protocols are matched exactly";
}

// ---- Linked DTMs ------------------------------------------------------------------------------

TEST(LinkedDTMList, RefusesIndexesOutsideTheList)
{
    // The new list is empty, so even index 0 lies outside it.
    CLinkedDTMListImpl list;
    const auto raised = dtmtest::Raised([&] { list.GetAt(0); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), 513);
    // A negative index ends in a different exception type from the 513 above, so a caller that
    // handles just one of them misses the other.
    EXPECT_THROW(list.GetAt(-1), std::out_of_range);
}

// ---- The channel dictionary -------------------------------------------------------------------

struct KeyCase {
    // The key is a variant because Item accepts several types, and its type decides between a
    // search and a refusal.
    const char* name;
    _variant_t key;
    HRESULT result;
};

class ChannelDictionaryKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ChannelDictionaryKeys, FindNothingInAnEmptyCollection)
{
    ComPtr<IFdtChannelCollection> collection;
    ASSERT_EQ(CChannelDictionary::CreateInstance(&collection), S_OK);
    // A pointer value that is certainly not null and is never followed. It shows that Item itself
    // writes null, both when it finds nothing and when it refuses the key.
    IFdtChannel* channel = reinterpret_cast<IFdtChannel*>(1);
    // Item takes a pointer to a changeable variant, while the test parameter is constant, so a
    // copy is passed.
    _variant_t key = GetParam().key;
    EXPECT_EQ(collection->Item(&key, &channel), GetParam().result);
    EXPECT_EQ(channel, nullptr);
}

// Positions and names are valid kinds of key, so finding nothing is S_OK with a null channel. A
// floating-point or empty variant is no key at all and gives E_INVALIDARG. Callers therefore have
// to check the channel as well as the result code.
const KeyCase kKeyCases[] = {
    {"Position", _variant_t(LONG{1}), S_OK},
    {"PositionZero", _variant_t(LONG{0}), S_OK},
    {"Name", _variant_t(L"CH1"), S_OK},
    {"Real", _variant_t(1.0), E_INVALIDARG},
    {"Nothing", _variant_t(), E_INVALIDARG},
};
INSTANTIATE_TEST_SUITE_P(Keys, ChannelDictionaryKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
