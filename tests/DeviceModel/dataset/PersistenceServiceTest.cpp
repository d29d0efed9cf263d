// The device model's data set as one text: what a save writes, a load that restores both stores
// and their working copy, loads that fail with nothing changed, the dirty flag, the additional
// data providers and a save that fails.
#include <gtest/gtest.h>

#include "DeviceModel/dataset/PersistenceService.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "tests/DeviceModel/parameters/ParameterTestSupport.h"
#include "tests/support/NullNotification.h"

namespace {

// Tests the service that saves both parameter stores as hexadecimal text in one XML document and
// loads them back. DataSet joins the stores, registry and service; Fill sets their bytes, and
// State condenses them into one string for comparison before and after a load. The offline store
// has two buffers: GetBuffer(false) is the applied data, and GetBuffer(true) is a working copy
// whose edits count once Apply is called. ErrorRecorder keeps the messages meant for the user, and
// TextProvider plays an owner of additional data.
class ErrorRecorder : public quillon::test::NullNotification {
public:
    void SignalError(const _bstr_t& message) override { errors.push_back(message.str()); }
    std::vector<std::wstring> errors;
};

// Gives a fixed text on saving and keeps each text handed to it on loading, in order. With the
// fail flag it throws while the data set is being written. It reports itself as not dirty, so it
// adds nothing to the dirty state.
class TextProvider : public IPersistence {
public:
    explicit TextProvider(std::wstring text, bool fail = false) : text(std::move(text)), fail(fail) {}
    void ReadFromXML(const _bstr_t& value) override { read.push_back(value.str()); }
    _bstr_t WriteToXML() override
    {
        if (fail) throw std::runtime_error("provider broken");
        return text.c_str();
    }
    bool IsDirty() override { return false; }
    void ClearDirty() override {}
    std::wstring text;
    bool fail;
    std::vector<std::wstring> read;
};

std::wstring Hex(CBinaryBuffer* buffer) { return buffer->ToHexString(); }

// Two stores of two one-byte parameters each, the offline store with its working copy, as the
// device model has them.
class DataSet {
public:
    // Two one-byte parameters make each buffer two bytes long, which is four hexadecimal digits
    // such as AB01. The working copy is made last because it has to cover the parameters just
    // added.
    DataSet()
    {
        for (CVirtualMemory* store : {&online, &offline})
            for (const std::int32_t id : {1, 2}) store->AddParameter(new TestByteParameter(L"p", store, id), id);
        registry.AddVirtualMemory(&online, 2);
        registry.AddVirtualMemory(&offline, 1);
        offline.MakeCopy();
    }
    // The bytes go straight into the applied buffers, so the working copy has to be made again or
    // it would still hold the old offline values.
    void Fill(const std::wstring& onlineHex, const std::wstring& offlineHex)
    {
        online.GetBuffer(false)->FromHexString(onlineHex);
        offline.GetBuffer(false)->FromHexString(offlineHex);
        offline.MakeCopy();
    }
    // The fields are online, offline applied, offline working copy and the change flag, for
    // example AB01|0CFF|0CFF|clean. Comparing the whole string also catches a load that touched
    // only one of them.
    std::wstring State()
    {
        return Hex(online.GetBuffer(false)) + L"|" + Hex(offline.GetBuffer(false)) + L"|" + Hex(offline.GetBuffer(true)) +
               (offline.IsChanged() ? L"|changed" : L"|clean");
    }

    FakeCommonServices services;
    ErrorRecorder notification;
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CParameters registry;
    CPersistenceService service{&services, &registry, &notification};
};

// The version is the raw attribute text with its leading space, so an empty string leaves the
// attribute out altogether.
std::wstring Document(const std::wstring& version, const std::wstring& online, const std::wstring& offline)
{
    return L"<DeviceModel" + version + L"><OnlineData>" + online + L"</OnlineData><OfflineData>" + offline +
           L"</OfflineData><TestData/><AdditionalData/></DeviceModel>";
}

class PersistenceServiceTest : public testing::Test {
protected:
    // Clears the language so that the message texts do not depend on one loaded earlier in the
    // process.
    PersistenceServiceTest() { GetLanguageSupport()->Clear(); }
};

TEST_F(PersistenceServiceTest, SaveWritesTheAppliedBuffersOfBothStores)
{
    DataSet data;
    data.Fill(L"AB01", L"0CFF");
    // The working copy now reads 77FF while the applied buffer stays 0CFF, and the saved text must
    // show the latter.
    data.offline.GetBuffer(true)->WriteUInt8At(0x77, 0);  // an edit not yet applied
    const std::wstring text = data.service.GetPersistence()->WriteToXML().str();
    XmlDocument document = GetXMLLoader()->LoadFromString(text.c_str(), false, GetNullNamespaceManager());
    EXPECT_EQ(document.selectSingleNode(L"/DeviceModel/@version").text(), L"1");
    EXPECT_EQ(document.selectSingleNode(L"//OnlineData").text(), L"AB01");
    EXPECT_EQ(document.selectSingleNode(L"//OfflineData").text(), L"0CFF");
    EXPECT_EQ(document.selectSingleNode(L"//TestData").text(), L"");
    EXPECT_FALSE(document.selectSingleNode(L"//AdditionalData").hasChildNodes());
    EXPECT_TRUE(data.notification.errors.empty());
}

TEST_F(PersistenceServiceTest, LoadRestoresBothStoresAndTheWorkingCopy)
{
    DataSet source;
    source.Fill(L"AB01", L"0CFF");
    DataSet target;
    // The target starts out changed, so the load has to replace its bytes, refresh the working
    // copy and also reset the change flag.
    target.offline.GetBuffer(true)->WriteUInt8At(0x55, 1);
    target.offline.Apply();
    ASSERT_TRUE(target.service.IsDirty());
    target.service.ReadFromXML(source.service.WriteToXML());
    EXPECT_EQ(target.State(), L"AB01|0CFF|0CFF|clean");
    EXPECT_FALSE(target.service.IsDirty());

    // Letter case and white space between the elements do not matter.
    target.service.ReadFromXML(L"<DeviceModel version='1'>\n <OnlineData>ab02</OnlineData>\t<OfflineData>0cfe</OfflineData>"
                               L"</DeviceModel>");
    // This text has no TestData and no AdditionalData element, so a load gets by without them.
    EXPECT_EQ(target.State(), L"AB02|0CFE|0CFE|clean");
    EXPECT_TRUE(target.notification.errors.empty());
}

TEST_F(PersistenceServiceTest, ABrokenTextFailsTheLoadWithNothingChanged)
{
    // The mismatch message is expected only for version 0, a proper number other than the
    // supported 1. A missing, negative or malformed version counts as a general loading failure.
    const std::wstring mismatch = GetLanguageText(L"PERSISTENCE_SERVICE_ERROR_DATA_VERSION_MISMATCH").str();
    const std::wstring failure = GetLanguageText(L"PERSISTENCE_SERVICE_ERROR_LOADING_DATA").str();
    // Several cases pair a good online text with a bad offline one. Both must be checked before
    // either store is written, or the online bytes would already have changed when the offline
    // part fails. The length cases work against two-byte stores: AB0102 is three bytes, 0C is one.
    const struct {
        const char* name;
        std::wstring text;
        std::wstring error;
    } cases[] = {
        {"empty", L"", failure},
        {"not well-formed", L"<DeviceModel version='1'><OnlineData>AB01", failure},
        {"other version", Document(L" version='0'", L"AB01", L"0CFF"), mismatch},
        {"no version", Document(L"", L"AB01", L"0CFF"), failure},
        {"negative version", Document(L" version='-1'", L"AB01", L"0CFF"), failure},
        {"version with rest", Document(L" version='1x'", L"AB01", L"0CFF"), failure},
        {"no offline data", L"<DeviceModel version='1'><OnlineData>AB01</OnlineData></DeviceModel>", failure},
        {"odd offline text", Document(L" version='1'", L"AB01", L"0CF"), failure},
        {"not hexadecimal", Document(L" version='1'", L"AB01", L"0CZZ"), failure},
        {"online too long", Document(L" version='1'", L"AB0102", L"0CFF"), failure},
        {"offline too short", Document(L" version='1'", L"AB01", L"0C"), failure},
        {"online empty", Document(L" version='1'", L"", L"0CFF"), failure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataSet data;
        data.Fill(L"1122", L"3344");
        // Applying an edit turns the offline data 3344 into 3355 and marks it changed, so the
        // snapshot also shows whether a failed load cleared the flag.
        data.offline.GetBuffer(true)->WriteUInt8At(0x55, 1);
        data.offline.Apply();
        const std::wstring before = data.State();
        EXPECT_ANY_THROW(data.service.ReadFromXML(c.text.c_str()));
        EXPECT_EQ(data.State(), before);
        // Exactly one message per failed load, although the exception is passed on to the caller
        // as well.
        EXPECT_EQ(data.notification.errors, std::vector<std::wstring>{c.error});
        ASSERT_FALSE(data.services.logger.entries.empty());
        EXPECT_EQ(data.services.logger.entries.back().severity, 0);
    }
}

TEST_F(PersistenceServiceTest, OnlyAppliedOfflineChangesMakeTheDataSetDirty)
{
    DataSet data;
    // Online values are written directly here and do not count as a change to the data set.
    data.online.GetBuffer(false)->WriteUInt8At(9, 0);
    EXPECT_FALSE(data.service.IsDirty());
    data.offline.GetBuffer(true)->WriteUInt8At(9, 0);
    EXPECT_FALSE(data.service.IsDirty()) << "not applied yet";
    data.offline.Apply();
    EXPECT_TRUE(data.service.IsDirty());
    data.service.ClearDirty();
    EXPECT_FALSE(data.service.IsDirty());
}

TEST_F(PersistenceServiceTest, ProvidersAreStoredUnderTheirNames)
{
    DataSet source;
    TextProvider first(L"alpha"), second(L"beta"), other(L"gamma");
    source.service.RegisterDataProvider(&first, L"Extra");
    // A second provider under a name already in use does not replace the first: the lookup returns
    // the first, and its alpha is what gets saved.
    source.service.RegisterDataProvider(&second, L"Extra");
    source.service.RegisterDataProvider(&other, L"Another");
    EXPECT_EQ(source.service.GetDataProvider(L"Extra"), &first);
    EXPECT_EQ(source.service.GetDataProvider(L"Missing"), nullptr);
    const _bstr_t text = source.service.WriteToXML();
    XmlDocument document = GetXMLLoader()->LoadFromString(text, false, GetNullNamespaceManager());
    // The provider's text is stored in an attribute that bears the same name as its element.
    EXPECT_EQ(document.selectSingleNode(L"//AdditionalData/Extra/@Extra").text(), L"alpha");
    // Another was registered last but comes first in the document. The index in this query counts
    // from 0.
    EXPECT_EQ(document.selectSingleNode(L"//AdditionalData/*[0]").nodeName(), L"Another") << "in name order";

    DataSet target;
    TextProvider reader(L"");
    target.service.RegisterDataProvider(&reader, L"Extra");
    // The text also holds an Another element, for which this target has no provider; the load
    // passes over it.
    target.service.ReadFromXML(text);
    target.service.ReadFromXML(L"<DeviceModel version='1'><OnlineData>0000</OnlineData><OfflineData>0000</OfflineData>"
                               L"<AdditionalData><Extra/></AdditionalData></DeviceModel>");
    // The second load has an Extra element without its attribute, and the provider is still
    // called, with an empty text.
    EXPECT_EQ(reader.read, (std::vector<std::wstring>{L"alpha", L""}));
}

TEST_F(PersistenceServiceTest, AFailedSaveRaisesAfterItsReport)
{
    DataSet data;
    TextProvider broken(L"", true);
    data.service.RegisterDataProvider(&broken, L"Broken");
    // The exception has to reach the caller in addition to the message and the log entry, or a
    // failed save would pass for a finished one.
    EXPECT_ANY_THROW(data.service.WriteToXML());
    EXPECT_EQ(data.notification.errors,
              std::vector<std::wstring>{GetLanguageText(L"PERSISTENCE_SERVICE_ERROR_SAVING_DATA").str()});
    ASSERT_FALSE(data.services.logger.entries.empty());
    EXPECT_EQ(data.services.logger.entries.back().description, L"Error during saving Device Model data.");
}

}  // namespace
