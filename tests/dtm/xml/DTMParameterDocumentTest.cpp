/*
 * Checks how a parameter document is filled from the state of its DTM and how one received from a
 * frame is read back. In the filling tests OwnerDouble stands for the DTM: Initialize hands it to
 * the document, and GetParameters then pulls tag, data-set state, dirty flag, device type and
 * channels from it and calls back so that the owner can merge its bus information. Tests change
 * the owner's public fields first and call GetParameters afterwards, since the values are fetched
 * during that call. The reading tests pass a null owner or just load a template, so what they see
 * comes from the text and the setters alone. Results are compared as XML through queries, outlines
 * and schema validation.
 */
#include "dtm/xml/DTMParameterDocumentImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/xml/DeviceType.h"
#include "dtm/xml/IBusInformation.h"
#include "dtm/xml/IDTMParameterDocumentOwner.h"
#include "dtm/xml/XMLTagFilter.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/IFdtChannel.h"
#include "tests/dtm/xml/FdtDocumentTestSupport.h"

namespace {

using fdtdocs::ChildNames;
using fdtdocs::Count;
using fdtdocs::ErrorOf;
using fdtdocs::IsValidAgainst;
using fdtdocs::Outline;
using fdtdocs::Parse;
using fdtdocs::SameDocument;
using fdtdocs::Select;
using fdtdocs::StatusDouble;
using Names = std::vector<std::wstring>;

using fdtdocs::kHart;
// Carries one icon with a graphic state and one without, a bus category and version information,
// so a test that lists the whole outline sees nested and repeated children copied. Its
// dtmDevTypeID is what tells this element apart from one that was already in a template.
const _bstr_t kDeviceType =
    L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' dtmDevTypeID='Dorwick.Quillon.HART' "
    L"manufacturerId='249' deviceTypeId='58529'><fdt:VersionInformation name='Quillon' vendor='Dorwick'/>"
    L"<fdt:BusCategories><fdt:BusCategory busCategory='036D1498-387B-11D4-86E1-00E0987270B9'>"
    L"<fdt:CommunicationTypeEntry communicationType='required'/></fdt:BusCategory></fdt:BusCategories>"
    L"<fdt:DeviceIcon deviceGraphicState='device' path='dev.ico'/><fdt:DeviceIcon path='plain.ico'/>"
    L"</fdt:DtmDeviceType>";

// The protocols document of a channel with the given bus categories.
_bstr_t Protocols(std::initializer_list<const wchar_t*> categories)
{
    // An empty category list still yields a complete document with an empty fdt:BusCategories
    // element. That is a different input from an empty protocols text, and the channel cases
    // expect different results: the first still gets channel information, the second a bare
    // reference.
    std::wstring text = L"<FDT xmlns='x-schema:DTMProtocolsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
                        L"<fdt:BusCategories>";
    // The category goes into the attribute without escaping, so it must not contain an apostrophe
    // or markup characters.
    for (const wchar_t* category : categories) text += L"<fdt:BusCategory busCategory='" + std::wstring(category) + L"'/>";
    return text + L"</fdt:BusCategories></FDT>";
}

// ---------------------------------------------------------------------------------------------
// Doubles of the DTM's channels, its bus information and of the DTM itself

class ChannelDouble : public ComObject<ChannelDouble, IFdtChannel, IChannelConfiguration> {
public:
    // The modes are a bit mask. The tests expect one fdt:ChannelMode per set bit: 1 | 4 gives two,
    // 1 | 2 | 4 gives three, and 0 gives an empty fdt:ChannelModes element.
    ChannelDouble(std::wstring path, _bstr_t protocols, LONG modes)
        : path_(std::move(path)), protocols_(std::move(protocols)), modes_(modes)
    {
    }
    HRESULT GetChannelPath(BSTR* path) override
    {
        *path = _bstr_t(path_).copy();
        return S_OK;
    }
    // The methods that answer E_NOTIMPL leave their out parameters untouched. If filling a
    // document comes to need one of them, it has to get a real answer here first.
    HRESULT GetChannelParameters(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT SetChannelParameters(BSTR, BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetParameterXML(BSTR) override { return E_NOTIMPL; }
    HRESULT GetParameterXML(BSTR*) override { return E_NOTIMPL; }
    HRESULT IsChannelProtected(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetFlags(ULONG*) override { return E_NOTIMPL; }
    HRESULT GetChannelId(BSTR*) override { return E_NOTIMPL; }
    HRESULT SetChannelId(BSTR) override { return E_NOTIMPL; }
    HRESULT GetChannelTag(BSTR*) override { return E_NOTIMPL; }
    HRESULT SetChannelTag(BSTR) override { return E_NOTIMPL; }
    HRESULT GetSupportedProtocolsXML(BSTR* protocols) override
    {
        *protocols = protocols_.copy();
        return S_OK;
    }
    HRESULT AddSupportedProtocol(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT GetChannelModes(LONG* modes) override
    {
        *modes = modes_;
        return S_OK;
    }
    HRESULT SetChannelModes(LONG) override { return E_NOTIMPL; }

private:
    std::wstring path_;
    _bstr_t protocols_;
    LONG modes_;
};

// A channel that offers no configuration.
class PlainChannelDouble : public ComObject<PlainChannelDouble, IFdtChannel> {
public:
    // IChannelConfiguration is absent from the base list, so protocols and modes cannot be asked
    // for. The path is all there is, which is enough for a reference with an idref.
    explicit PlainChannelDouble(std::wstring path) : path_(std::move(path)) {}
    HRESULT GetChannelPath(BSTR* path) override
    {
        *path = _bstr_t(path_).copy();
        return S_OK;
    }
    HRESULT GetChannelParameters(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT SetChannelParameters(BSTR, BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }

private:
    std::wstring path_;
};

// Channels by 1-based index; an empty slot answers a null channel.
class ChannelCollectionDouble : public ComObject<ChannelCollectionDouble, IFdtChannelCollection> {
public:
    explicit ChannelCollectionDouble(std::vector<ComPtr<IFdtChannel>> channels) : channels_(std::move(channels)) {}
    HRESULT Item(VARIANT* key, IFdtChannel** channel) override
    {
        *channel = nullptr;
        // The result is set to null before this check, so a refused key never leaves a stale
        // pointer behind. With two channels the keys 1 and 2 are accepted while 0 and 3 give
        // E_INVALIDARG, as does a key of a type other than VT_I4.
        if (key->vt != VT_I4 || key->lVal < 1 || key->lVal > static_cast<LONG>(channels_.size())) return E_INVALIDARG;
        // Key 1 is vector element 0.
        return channels_[key->lVal - 1].CopyTo(channel);
    }
    HRESULT Count(LONG* count) override
    {
        *count = static_cast<LONG>(channels_.size());
        return S_OK;
    }

private:
    std::vector<ComPtr<IFdtChannel>> channels_;
};

// Hides the concrete double behind IFdtChannel, so the configuration interface must be queried
// for, as with a real channel.
ComPtr<IFdtChannel> Channel(const std::wstring& path, const _bstr_t& protocols, LONG modes)
{
    ComPtr<IFdtChannel> channel;
    ChannelDouble::CreateInstance(&channel, path, protocols, modes);
    return channel;
}

// Keeps just a slave address, enough to follow bus information in both directions: Parse takes it
// out of a document and GetClonedNode turns it back into an element. The public fields let a test
// look at what arrived.
class BusInformationDouble : public IBusInformation {
public:
    explicit BusInformationDouble(std::wstring address = L"0") : address(std::move(address)) {}
    void Parse(const _bstr_t& xml) override
    {
        // Kept so that a test can check which text was handed over, not just the address found in
        // it.
        parsed = xml;
        // The query searches at any depth, so it works on a whole parameter document as well as on
        // a lone BusInformation element.
        address = fdtdocs::Select(xml, L"//BusInformation/SlaveAddress/@slaveAddress");
    }
    XmlNode GetClonedNode() override
    {
        // The element is parsed anew from the current address, so the node belongs to another
        // document than the one it gets merged into. The address is not escaped and must not
        // contain an apostrophe.
        return fdtdocs::Parse(L"<BusInformation xmlns='x-schema:DTMParameterSchema.xml'><SlaveAddress slaveAddress='" +
                              address + L"'/></BusInformation>")
            .documentElement();
    }
    std::wstring address;
    _bstr_t parsed;
};

// Plays the DTM that the document asks for its content. The getters return pointers to the
// members, so a field changed by a test takes effect at the next GetParameters without a new
// Initialize.
class OwnerDouble : public IDTMParameterDocumentOwner {
public:
    // A device type must be loaded before the document is filled; with an empty one GetParameters
    // fails with 528, which a test below provokes by resetting this field.
    OwnerDouble() { deviceType.ReadFromXML(kDeviceType); }
    IDTMStatus* GetDTMStatus() override { return &status; }
    bool IsDataSetDirty() override { return dirty; }
    CDeviceType* GetDeviceType() override { return &deviceType; }
    IFdtChannelCollection* GetChannelCollection() override
    {
        // CopyTo adds a reference for the returned raw pointer, so the caller has to release it.
        // Without SetChannels the answer is null, meaning a DTM that has no channel collection at
        // all.
        IFdtChannelCollection* out = nullptr;
        if (channels) channels.CopyTo(&out);
        return out;
    }
    void Callback_FillParameterDocument(CDTMParameterDocument& document) override
    {
        // Counted so that a test can prove the callback ran exactly once in a GetParameters call.
        ++fills;
        document.MergeBusInformation(busInformation);
    }

    void SetChannels(std::vector<ComPtr<IFdtChannel>> list)
    {
        // Releases the previous collection and gives CreateInstance an empty pointer to write to.
        // The table test relies on this, because it replaces the channels once per case.
        channels = nullptr;
        ChannelCollectionDouble::CreateInstance(&channels, std::move(list));
    }

    StatusDouble status;
    bool dirty = false;
    CDeviceType deviceType;
    ComPtr<IFdtChannelCollection> channels;
    BusInformationDouble busInformation{L"5"};
    int fills = 0;
};

class DTMParameterDocumentTest : public ::testing::Test {
protected:
    // Loads the template again on each call, so results of an earlier fill do not carry over.
    // Without an argument the built-in template is used. To test a second fill of the same
    // document, call document.GetParameters directly.
    _bstr_t Parameters(const _bstr_t& templateText = _bstr_t())
    {
        document.Initialize(&owner, templateText);
        return document.GetParameters();
    }

    // Declared before the document that is given its address, so it is destroyed after it.
    OwnerDouble owner;
    CDTMParameterDocumentImpl document;
};

// ---------------------------------------------------------------------------------------------
// Built from the template and the DTM's state

TEST_F(DTMParameterDocumentTest, WithoutOwnerTheBuiltInTemplateComesBackAsLoaded)
{
    CDTMParameterDocumentImpl plain;
    // With a null owner there is no state to fetch, so the template's own values must survive:
    // persistent storage and an empty tag.
    plain.Initialize(nullptr, _bstr_t());
    const _bstr_t xml = plain.GetParameters();
    EXPECT_TRUE(SameDocument(CDTMParameterDocumentImpl::BuiltInTemplate(), xml));
    EXPECT_EQ(xml, plain.GetXML());
    EXPECT_EQ(Select(xml, L"/FDT/@fdt:storageState"), L"persistent");
    EXPECT_EQ(Select(xml, L"/FDT/DtmDevice/@fdt:tag"), L"");
}

TEST_F(DTMParameterDocumentTest, TheDocumentCarriesTheStateOfTheDtm)
{
    // These values differ from those of the built-in template, so a field that was not written
    // shows up. The dirty flag becomes storage state transient, and data-set state 3 becomes
    // allDataLoaded.
    owner.status.tag = L"GD-101";
    owner.status.dataSetState = 3;
    owner.dirty = true;
    const _bstr_t xml = Parameters();
    EXPECT_EQ(Select(xml, L"/FDT/DtmDevice/@fdt:tag"), L"GD-101");
    EXPECT_EQ(Select(xml, L"/FDT/@fdt:storageState"), L"transient");
    EXPECT_EQ(Select(xml, L"/FDT/@fdt:dataSetState"), L"allDataLoaded");
    EXPECT_EQ(Select(xml, L"/FDT/fdt:DtmDeviceType/@dtmDevTypeID"), L"Dorwick.Quillon.HART");
    EXPECT_EQ(Select(xml, L"/FDT/DtmDevice/BusInformation/SlaveAddress/@slaveAddress"), L"5");
    EXPECT_EQ(owner.fills, 1);
    EXPECT_EQ(Outline(Parse(xml)), (Names{L"FDT", L"  fdt:DtmDeviceType", L"    fdt:VersionInformation",
                                          L"    fdt:BusCategories", L"      fdt:BusCategory",
                                          L"        fdt:CommunicationTypeEntry", L"    fdt:DeviceIcon",
                                          L"    fdt:DeviceIcon", L"  DtmDevice", L"    BusInformation",
                                          L"      SlaveAddress"}));

    // The second fill works on the document that the first one has already changed. It has to
    // overwrite attributes and replace the device type and bus information; if it appended them
    // instead, the two counts at the end would be 2.
    owner.dirty = false;
    owner.status.tag = L"GD-102";
    owner.status.dataSetState = 1;
    const _bstr_t again = document.GetParameters();
    EXPECT_EQ(Select(again, L"/FDT/@fdt:storageState"), L"persistent");
    EXPECT_EQ(Select(again, L"/FDT/@fdt:dataSetState"), L"validModified");
    EXPECT_EQ(Select(again, L"/FDT/DtmDevice/@fdt:tag"), L"GD-102");
    EXPECT_EQ(Count(again, L"//fdt:DtmDeviceType"), 1);
    EXPECT_EQ(Count(again, L"//BusInformation"), 1);
}

TEST_F(DTMParameterDocumentTest, TheDeviceTypeGoesFirstWhateverTheTemplateOrder)
{
    // The template has the two children in the wrong order and an outdated device type. The fill
    // must therefore replace the element and also place it ahead of DtmDevice, not merely swap it
    // where it stands.
    const _bstr_t xml = Parameters(
        L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
        L"fdt:storageState='persistent' fdt:dataSetState='default'><DtmDevice fdt:tag=''/>"
        L"<fdt:DtmDeviceType dtmDevTypeID='old'/></FDT>");
    EXPECT_EQ(ChildNames(Parse(xml).documentElement()), (Names{L"fdt:DtmDeviceType", L"DtmDevice"}));
    EXPECT_EQ(Select(xml, L"//fdt:DtmDeviceType/@dtmDevTypeID"), L"Dorwick.Quillon.HART");
}

TEST_F(DTMParameterDocumentTest, ModifiedInDeviceIsWrittenOnlyForFdt121)
{
    const _bstr_t withFlag =
        L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
        L"fdt:storageState='persistent' fdt:dataSetState='default' fdt:modifiedInDevice='1'>"
        L"<fdt:DtmDeviceType/><DtmDevice fdt:tag=''/></FDT>";
    struct Case {
        LONG fdtVersion;
        bool modified;
        const wchar_t* text;
    };
    // With version 0 the attribute is left alone, so the template's 1 stays although the status
    // says false. With version 1 it follows the status: false turns the 1 into 0, true gives 1.
    for (const Case& c : {Case{0, false, L"1"}, Case{1, false, L"0"}, Case{1, true, L"1"}}) {
        owner.status.fdtVersion = c.fdtVersion;
        owner.status.modifiedInDevice = c.modified;
        EXPECT_EQ(Select(Parameters(withFlag), L"/FDT/@fdt:modifiedInDevice"), c.text) << c.fdtVersion;
    }
    // Version 0 does not create the attribute either when the template lacks it.
    owner.status.fdtVersion = 0;
    EXPECT_EQ(Count(Parameters(), L"/FDT/@fdt:modifiedInDevice"), 0);
}

TEST_F(DTMParameterDocumentTest, TheFilledDocumentIsValidForBothFrameVersions)
{
    owner.status.fdtVersion = 1;
    owner.status.modifiedInDevice = true;
    // Gives the document channel information as well, so the validation covers more than the bare
    // template.
    owner.SetChannels({Channel(L"/Quillon/ch1", Protocols({kHart}), 1 | 4)});
    _bstr_t xml = Parameters();
    EXPECT_TRUE(IsValidAgainst(xml, fdtdocs::kFdt121));
    EXPECT_FALSE(IsValidAgainst(xml, fdtdocs::kFdt12));
    // The filter changes the text it is given in place, so the same variable fails the FDT 1.2
    // schema before this call and passes it afterwards.
    CXMLTagFilter_1_2(&owner.status).FilterParameterDocument(xml);
    EXPECT_TRUE(IsValidAgainst(xml, fdtdocs::kFdt12));
}

TEST_F(DTMParameterDocumentTest, ADtmWithoutDeviceTypeCannotFillTheDocument)
{
    // Takes away the device type that the constructor had loaded. The owner itself is still there,
    // so this is not the case of a document without an owner.
    owner.deviceType = CDeviceType();
    document.Initialize(&owner, _bstr_t());
    try {
        document.GetParameters();
        // Reached when nothing was thrown; FAIL ends the test here.
        FAIL() << "filled";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetErrorCode(), 528);
        // The location has to name the method that was called, since code 528 is also reported for
        // a document that was never loaded.
        EXPECT_NE(std::wstring(e.GetLocation()).find(L"CDTMParameterDocumentImpl::GetParameters"), std::wstring::npos);
    }
    EXPECT_EQ(Count(document.GetXML(), L"//fdt:DtmDeviceType"), 0);
}

TEST_F(DTMParameterDocumentTest, AFailedLoadLeavesTheDocumentEmpty)
{
    // The text breaks off inside the first tag, so it is not well-formed and loading reports 526.
    // The simple getters then answer with empty values, while GetParameters throws 528 rather than
    // returning an empty text.
    EXPECT_EQ(ErrorOf([&] { document.Initialize(&owner, L"<FDT"); }), 526);
    EXPECT_EQ(document.GetXML(), _bstr_t());
    EXPECT_FALSE(document.GetDOMDocument());
    EXPECT_FALSE(document.HasExportedVariables());
    EXPECT_EQ(ErrorOf([&] { document.GetParameters(); }), 528);
}

// ---------------------------------------------------------------------------------------------
// Channels

struct ChannelCase {
    const char* name;
    // A function rather than a finished list, so the COM objects are created when the case runs
    // and not while the table is being built.
    std::function<std::vector<ComPtr<IFdtChannel>>()> channels;
    const wchar_t* deviceContent;  // extra content of the template's DtmDevice
    Names references;              // the idref of each fdt:ChannelReference
    Names outline;                 // below fdt:ChannelReferences
};

// Runs each channel list against a small template and compares the ids, the structure below the
// reference list and its position. Old references in the template have to disappear, even when
// there is no channel to replace them.
TEST_F(DTMParameterDocumentTest, ChannelReferencesDescribeTheChannels)
{
    const wchar_t* oldReferences = L"<fdt:ChannelReferences><fdt:ChannelReference idref='old'/></fdt:ChannelReferences>";
    // The expected idref is the part of the path after the last slash: /Quillon/ch1 gives ch1, and
    // ch2 without a slash stays ch2. Thus /a/ch and /b/ch share the id ch. Both are listed
    // normally, but once DtmDevice has an InternalTopology the second is skipped because ch is
    // already referenced. The last two cases put apostrophes into an id: it must count as plain
    // text, equal to itself and to no other id.
    const ChannelCase cases[] = {
        {"no channels, the template's references go", [] { return std::vector<ComPtr<IFdtChannel>>{}; },
         oldReferences, {}, {}},
        {"protocols and modes",
         [] { return std::vector{Channel(L"/Quillon/ch1", Protocols({kHart, L"B"}), 1 | 4)}; },
         oldReferences,
         {L"ch1"},
         {L"fdt:ChannelReference", L"  fdt:ChannelInformation", L"    fdt:BusCategories", L"      fdt:BusCategory",
          L"      fdt:BusCategory", L"    fdt:ChannelModes", L"      fdt:ChannelMode", L"      fdt:ChannelMode"}},
        {"no mode bit gives empty modes",
         [] { return std::vector{Channel(L"ch2", Protocols({kHart}), 0)}; },
         L"",
         {L"ch2"},
         {L"fdt:ChannelReference", L"  fdt:ChannelInformation", L"    fdt:BusCategories", L"      fdt:BusCategory",
          L"    fdt:ChannelModes"}},
        {"no bus category in the protocols",
         [] { return std::vector{Channel(L"a/b/ch3", Protocols({}), 2)}; },
         L"",
         {L"ch3"},
         {L"fdt:ChannelReference", L"  fdt:ChannelInformation", L"    fdt:ChannelModes", L"      fdt:ChannelMode"}},
        {"empty protocols give a bare reference",
         [] { return std::vector{Channel(L"/x/ch4", _bstr_t(), 7)}; },
         L"",
         {L"ch4"},
         {L"fdt:ChannelReference"}},
        {"a channel without configuration gives a bare reference",
         [] {
             ComPtr<IFdtChannel> plain;
             PlainChannelDouble::CreateInstance(&plain, std::wstring(L"/x/ch5"));
             return std::vector{plain};
         },
         L"",
         {L"ch5"},
         {L"fdt:ChannelReference"}},
        {"a missing channel is passed over",
         [] { return std::vector{ComPtr<IFdtChannel>(), Channel(L"/x/ch6", _bstr_t(), 1)}; },
         L"",
         {L"ch6"},
         {L"fdt:ChannelReference"}},
        {"channels with the same id are both listed",
         [] { return std::vector{Channel(L"/a/ch", _bstr_t(), 1), Channel(L"/b/ch", _bstr_t(), 1)}; },
         L"",
         {L"ch", L"ch"},
         {L"fdt:ChannelReference", L"fdt:ChannelReference"}},
        {"with an internal topology a referenced id is skipped",
         [] { return std::vector{Channel(L"/a/ch", _bstr_t(), 1), Channel(L"/b/ch", _bstr_t(), 1)}; },
         L"<InternalTopology/>",
         {L"ch"},
         {L"fdt:ChannelReference"}},
        {"with an internal topology an id cannot widen the comparison",
         [] { return std::vector{Channel(L"/a/ch", _bstr_t(), 1), Channel(L"/b/x' or '1'='1", _bstr_t(), 1)}; },
         L"<InternalTopology/>",
         {L"ch", L"x' or '1'='1"},
         {L"fdt:ChannelReference", L"fdt:ChannelReference"}},
        {"with an internal topology an id with a quote is compared as it is",
         [] { return std::vector{Channel(L"/a/it's", _bstr_t(), 1), Channel(L"/b/it's", _bstr_t(), 1)}; },
         L"<InternalTopology/>",
         {L"it's"},
         {L"fdt:ChannelReference"}},
    };
    for (const ChannelCase& c : cases) {
        // Must come before Parameters, because the channels are read while the document is being
        // filled.
        owner.SetChannels(c.channels());
        const _bstr_t xml =
            Parameters(L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
                       L"<fdt:DtmDeviceType/><DtmDevice fdt:tag=''>" +
                       std::wstring(c.deviceContent) + L"</DtmDevice></FDT>");
        const XmlDocument parsed = Parse(xml);
        // Collected from the whole document, so a reference left over from the template would
        // appear in the list too.
        Names references;
        for (const XmlNode& reference : parsed.selectNodes(L"//fdt:ChannelReference"))
            references.push_back(_bstr_t(reference.getAttribute(L"idref")).str());
        EXPECT_EQ(references, c.references) << c.name;
        const XmlNode list = parsed.selectSingleNode(L"//DtmDevice/fdt:ChannelReferences");
        // A missing list counts as an empty outline, which is what the case without channels
        // expects.
        EXPECT_EQ(list ? Outline(list) : Names{}, c.outline) << c.name;
        if (list) {
            // The list has to precede the extra content of DtmDevice, such as InternalTopology,
            // instead of being appended after it.
            EXPECT_TRUE(parsed.selectSingleNode(L"//DtmDevice").firstChild() == list) << c.name;
        }
    }
}

TEST_F(DTMParameterDocumentTest, ChannelModesAndProtocolsAreListedInOrder)
{
    // The mask has all three bits set, 1 + 2 + 4 = 7, so the full sequence of mode texts is
    // visible. Bus categories keep the order of the channel's protocols document.
    owner.SetChannels({Channel(L"/Quillon/ch1", Protocols({kHart, L"B"}), 1 | 2 | 4)});
    const XmlDocument parsed = Parse(Parameters());
    Names modes, categories;
    for (const XmlNode& mode : parsed.selectNodes(L"//fdt:ChannelMode"))
        modes.push_back(_bstr_t(mode.getAttribute(L"channelMode")).str());
    // Restricted to the channel information because the owner's device type brings a bus category
    // of its own, which would otherwise be listed as well.
    for (const XmlNode& category : parsed.selectNodes(L"//fdt:ChannelInformation//fdt:BusCategory"))
        categories.push_back(_bstr_t(category.getAttribute(L"busCategory")).str());
    EXPECT_EQ(modes, (Names{L"communication", L"moduleSlot", L"processValue"}));
    EXPECT_EQ(categories, (Names{kHart, L"B"}));
}

TEST_F(DTMParameterDocumentTest, ProtocolsThatDoNotMatchTheirSchemaFailTheDocument)
{
    // Created before the fill and kept until the end of the test. The protocols text is
    // well-formed and breaks its schema just by the Unknown element, so it takes a schema check to
    // reject it.
    fdtdocs::LoaderSchemas schemas;
    owner.SetChannels({Channel(L"/Quillon/ch1",
                               L"<FDT xmlns='x-schema:DTMProtocolsSchema.xml'><Unknown/></FDT>", 1)});
    EXPECT_EQ(ErrorOf([&] { Parameters(); }), 526);
}

// ---------------------------------------------------------------------------------------------
// Read back from a frame's document

const _bstr_t kFrameDocument =
    L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
    L"fdt:storageState='persistent' fdt:dataSetState='allDataLoaded' fdt:modifiedInDevice='true'>"
    L"<fdt:DtmDeviceType dtmDevTypeID='Dorwick.Quillon.HART'/>"
    L"<DtmDevice fdt:tag='{TAG}'><BusInformation><SlaveAddress slaveAddress='7'/></BusInformation>"
    L"<ExportedVariables><fdt:DtmVariables fdt:name='DTM Variables'/></ExportedVariables></DtmDevice></FDT>";

TEST(DTMParameterDocumentReadTest, AFrameDocumentIsReadAsItCame)
{
    // The text sets the values that the getters are asked for, among them a tag in braces that
    // looks like a placeholder, the state allDataLoaded, which reads as 3, and the flag written as
    // true instead of 1.
    CDTMParameterDocumentImpl received;
    received.Initialize(nullptr, kFrameDocument);
    EXPECT_EQ(received.GetTag(), _bstr_t(L"{TAG}"));  // never translated
    EXPECT_EQ(received.GetDataSetState(), 3);
    EXPECT_TRUE(received.IsModifiedInDevice());
    EXPECT_TRUE(received.HasExportedVariables());
    EXPECT_EQ(received.GetParameters(), received.GetXML());  // nothing to fill without an owner
    EXPECT_TRUE(SameDocument(kFrameDocument, received.GetXML()));

    BusInformationDouble record;
    // The record receives the complete document text, not a cut-out BusInformation element, and
    // has to find its part itself.
    received.ApplyTo(record);
    EXPECT_EQ(record.address, L"7");
    EXPECT_EQ(record.parsed, received.GetXML());

    // The factory returns a raw pointer that the caller must delete, hence the unique_ptr. The
    // document is used through its base type here and can load a template without a preceding
    // Initialize.
    std::unique_ptr<CDTMParameterDocument> created(CreateDTMParameterDocument());
    created->LoadTemplate(kFrameDocument);
    EXPECT_EQ(created->GetTag(), _bstr_t(L"{TAG}"));
}

TEST(DTMParameterDocumentReadTest, DataSetStatesByText)
{
    CDTMParameterDocumentImpl document;
    document.Initialize(nullptr, _bstr_t());
    struct Write {
        LONG state;
        const wchar_t* text;
    };
    // States 0 to 3 each have a text. Values outside that range, here 7 and -1, are written as
    // default instead of being refused.
    for (const Write& w : {Write{0, L"default"}, Write{1, L"validModified"}, Write{2, L"invalidModified"},
                           Write{3, L"allDataLoaded"}, Write{7, L"default"}, Write{-1, L"default"}}) {
        document.SetDataSetState(w.state);
        EXPECT_EQ(Select(document.GetXML(), L"/FDT/@fdt:dataSetState"), w.text) << w.state;
    }
    struct Read {
        const wchar_t* attribute;
        LONG state;
    };
    // Reading is just as lenient: the differently capitalised Default and a missing attribute both
    // give 0, with no error.
    for (const Read& r : {Read{L"fdt:dataSetState='invalidModified'", 2}, Read{L"fdt:dataSetState='Default'", 0},
                          Read{L"fdt:dataSetState='allDataLoaded'", 3}, Read{L"", 0}}) {
        // The attribute is inserted into the tag as text, so the fdt prefix has to be declared in
        // the same element.
        document.LoadTemplate(L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml' " + std::wstring(r.attribute) + L"/>");
        EXPECT_EQ(document.GetDataSetState(), r.state) << _bstr_t(r.attribute).utf8();
    }
}

TEST(DTMParameterDocumentReadTest, ModifiedInDeviceByText)
{
    CDTMParameterDocumentImpl document;
    struct Case {
        const wchar_t* attribute;
        bool modified;
    };
    // Both spellings of a boolean are understood, and an empty or missing attribute counts as
    // false.
    for (const Case& c : {Case{L"fdt:modifiedInDevice='1'", true}, Case{L"fdt:modifiedInDevice='true'", true},
                          Case{L"fdt:modifiedInDevice='0'", false}, Case{L"fdt:modifiedInDevice='false'", false},
                          Case{L"fdt:modifiedInDevice=''", false}, Case{L"", false}}) {
        document.LoadTemplate(L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml' " + std::wstring(c.attribute) + L"/>");
        EXPECT_EQ(document.IsModifiedInDevice(), c.modified) << _bstr_t(c.attribute).utf8();
    }
    // Any text is accepted while loading; a value that is not a boolean, such as yes, throws when
    // the flag is read.
    document.LoadTemplate(L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml' fdt:modifiedInDevice='yes'/>");
    EXPECT_THROW(document.IsModifiedInDevice(), std::runtime_error);

    // The setter does not read the old value, so it can replace the unreadable yes by 1. On the
    // next template, which has no such attribute, it creates one even for false.
    document.SetModifiedInDevice(true);
    EXPECT_EQ(Select(document.GetXML(), L"/FDT/@fdt:modifiedInDevice"), L"1");
    document.LoadTemplate(L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'/>");
    document.SetModifiedInDevice(false);
    EXPECT_EQ(Select(document.GetXML(), L"/FDT/@fdt:modifiedInDevice"), L"0");
}

TEST(DTMParameterDocumentReadTest, TheTagIsWrittenOnlyWhereItExists)
{
    CDTMParameterDocumentImpl document;
    document.Initialize(nullptr, _bstr_t());
    // The built-in template has a tag attribute, so the new tag is stored. In the template loaded
    // next DtmDevice has none: SetTag then does nothing and reports no error, and GetTag stays
    // empty.
    document.SetTag(L"GD-7");
    EXPECT_EQ(document.GetTag(), _bstr_t(L"GD-7"));
    document.LoadTemplate(L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmDevice/></FDT>");
    document.SetTag(L"GD-8");
    EXPECT_EQ(document.GetTag(), _bstr_t());
}

TEST(DTMParameterDocumentReadTest, BusInformationIsMergedOnceAfterTheChannelReferences)
{
    CDTMParameterDocumentImpl document;
    document.Initialize(nullptr,
                        L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
                        L"<DtmDevice fdt:tag=''><fdt:ChannelReferences/><ExportedVariables/></DtmDevice></FDT>");
    // Two records with different addresses show that the second merge replaces the first: one
    // BusInformation remains, with address 2. It has to stand between the channel references and
    // the exported variables for the result to pass the schema check below.
    BusInformationDouble first(L"1"), second(L"2");
    document.MergeBusInformation(first);
    document.MergeBusInformation(second);
    const _bstr_t xml = document.GetXML();
    EXPECT_EQ(ChildNames(Parse(xml).selectSingleNode(L"//DtmDevice")),
              (Names{L"fdt:ChannelReferences", L"BusInformation", L"ExportedVariables"}));
    EXPECT_EQ(Select(xml, L"//BusInformation/SlaveAddress/@slaveAddress"), L"2");
    EXPECT_TRUE(IsValidAgainst(xml, fdtdocs::kFdt121));
}

}  // namespace
