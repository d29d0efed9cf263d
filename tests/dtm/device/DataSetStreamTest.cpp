// The device model's data set in the DTM's persistence stream: stored with the DTM and loaded
// into a new one, a broken stored data set that fails the load with the DTM as it was, and a
// save that fails without touching the stored image.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "DeviceModel/dataset/IPersistenceService.h"
#include "DeviceModel/device/HARTDeviceModel.h"
#include "DeviceModel/parameters/BinaryBuffer.h"
#include "DeviceModel/parameters/IParameterBufferAdministration.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "tests/dtm/device/StoredDTM.h"

namespace devicetest {
namespace {

// The device model's stores of a stored DTM.
CVirtualMemory& Offline(DTMWithDataSet& d) { return *d.dtm.GetDeviceModel()->GetOfflineStore(); }
CVirtualMemory& Online(DTMWithDataSet& d) { return *d.dtm.GetDeviceModel()->GetOnlineStore(); }
// The dump joins three buffers with "|": the online store's, then both of the offline store's. One
// string comparison therefore shows a change in any of them, including a change that reached only
// one of the two offline buffers.
std::wstring Stores(DTMWithDataSet& d)
{
    return Online(d).GetBuffer(false)->ToHexString() + L"|" + Offline(d).GetBuffer(false)->ToHexString() + L"|" +
           Offline(d).GetBuffer(true)->ToHexString();
}

class DataSetStreamTest : public CoreTest {
protected:
    // A fixture member outlives the DTMs, which are locals of the test bodies, so the folder is
    // still there while they are torn down.
    ModuleFolder folder;
};

TEST_F(DataSetStreamTest, TheDataSetIsStoredAndLoadedIntoANewDTM)
{
    DTMWithDataSet source(folder);
    source.Accept();
    // The two stores get different bytes at the same offset, so a load that mixed up the stores
    // could not give an equal dump.
    Online(source).GetBuffer(false)->WriteUInt8At(0x5A, 0);
    Offline(source).GetBuffer(true)->WriteUInt8At(0x0B, 0);
    // The write above went to the buffer that GetBuffer(true) returns. Apply has to come before
    // the save, because the test stores an applied value and not a pending one.
    Offline(source).GetAdministration()->Apply();
    ComPtr<IStream> stream = source.Saved();
    const std::wstring stored = Stores(source);

    DTMWithDataSet loaded(folder);
    loaded.recording.service.machine.SetState(DTMState::NewCreated, true, L"");
    loaded.persistence.Load(stream.get());
    // Accept is not called on this DTM, so a model is expected after Load alone. The assertion
    // must precede Stores, which dereferences the model.
    ASSERT_NE(loaded.dtm.GetDeviceModel(), nullptr);
    EXPECT_EQ(Stores(loaded), stored);
    // Loaded values are the stored state and must not count as a change by the user.
    EXPECT_FALSE(Offline(loaded).IsChanged());
}

TEST_F(DataSetStreamTest, ABrokenStoredDataSetFailsTheLoadWithTheDTMAsItWas)
{
    DTMWithDataSet source(folder);
    source.Accept();
    // This tag differs from the "Quillon" expected of the target below, so a tag left over from
    // the failed load would be noticed.
    source.stores.WriteTag(2, L"GD-12");
    // Each function takes the stored text and returns it damaged. "<OnlineData>" has 12
    // characters, so find plus 12 is the first data character, where "G!" overwrites two
    // characters with ones that are not hex digits. The last case puts "00" before the closing
    // tag, which leaves valid digits but one byte too many.
    const std::vector<std::function<std::wstring(std::wstring)>> breaks = {
        [](std::wstring text) { return text.substr(0, text.size() / 2); },                     // truncated
        [](std::wstring text) { return text.replace(text.find(L"<OnlineData>") + 12, 2, L"G!"); },  // garbled
        [](std::wstring text) { return text.replace(text.find(L"</OfflineData>"), 0, L"00"); },  // wrong size
    };
    for (size_t i = 0; i < breaks.size(); ++i) {
        SCOPED_TRACE(i);
        ComPtr<IStream> stream = source.SavedWith(2, breaks[i]);
        DTMWithDataSet target(folder);
        target.Accept();
        // The mark gives the target content of its own, so a load that replaced the stores before
        // it failed would change the dump.
        Online(target).GetBuffer(false)->WriteUInt8At(0x33, 0);
        const std::wstring before = Stores(target);
        EXPECT_ANY_THROW(target.persistence.Load(stream.get()));
        EXPECT_EQ(Stores(target), before);
        EXPECT_EQ(target.dtm.Callback_GetTag(), _bstr_t(L"Quillon")) << "the tag goes back as well";
        EXPECT_FALSE(target.recording.Events(L"Error").empty());
    }
}

TEST_F(DataSetStreamTest, AFailedSaveKeepsThePreviousImageAndTheDirtyState)
{
    DTMWithDataSet dtm(folder);
    dtm.Accept();
    // The first publish succeeds and gives the image whose size the failed one must leave alone.
    dtm.persistence.Publish(false, true);
    const DWORD size = dtm.persistence.GetDataSize();
    Offline(dtm).GetBuffer(true)->WriteUInt8At(0x0B, 0);
    Offline(dtm).GetAdministration()->Apply();
    // Only WriteToXML fails. IsDirty returns false, so the dirty state checked at the end comes
    // from the offline store and not from this provider.
    struct BrokenProvider : IPersistence {
        void ReadFromXML(const _bstr_t&) override {}
        _bstr_t WriteToXML() override { throw std::runtime_error("no text"); }
        bool IsDirty() override { return false; }
        void ClearDirty() override {}
    } broken;
    dtm.dtm.GetDeviceModel()->GetPersistenceService()->RegisterDataProvider(&broken, L"Broken");
    EXPECT_ANY_THROW(dtm.persistence.Publish(false, true));
    EXPECT_EQ(dtm.persistence.GetDataSize(), size);
    // A save that cleared the change mark before all providers had written would fail here, and
    // the applied value would then look stored when it is not.
    EXPECT_TRUE(Offline(dtm).IsChanged());
    EXPECT_FALSE(dtm.recording.Events(L"Error").empty());
}

TEST_F(DataSetStreamTest, TransfersAreAskedForOnlineOnlyAndACancelNeedsTheirId)
{
    DTMWithDataSet dtm(folder);
    dtm.Accept();
    // The answer starts as the opposite of what is expected, so the check proves that the call
    // wrote it. A refusal is no error: the call returns S_OK and the answer carries the no.
    VARIANT_BOOL answer = VARIANT_TRUE;
    EXPECT_EQ(dtm.dtm.UploadRequest(_bstr_t(L"u1"), nullptr, &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_FALSE) << "a configured DTM is not online";
    EXPECT_EQ(dtm.dtm.DownloadRequest(_bstr_t(L"d1"), nullptr, &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_FALSE);
    // None of these ids belongs to a running transfer, "u1" included, since its upload was refused
    // above. The cancel still answers true for each of them.
    for (const wchar_t* id : {L"", L"u1", L"unknown"}) {
        answer = VARIANT_FALSE;
        EXPECT_EQ(dtm.dtm.CancelAction(_bstr_t(id), &answer), S_OK);
        EXPECT_EQ(answer, VARIANT_TRUE) << id;
    }
    // The refused upload must not have reached the executed commands at all.
    const auto executed = dtm.dtm.Executed();
    EXPECT_EQ(std::count(executed.begin(), executed.end(), CommandRequest::Upload), 0);
}

TEST_F(DataSetStreamTest, TheDocumentationOfAPrintableFunctionIsBuiltOnTheWorker)
{
    DTMWithDataSet dtm(folder);
    dtm.Accept();
    dtm.recording.service.machine.SetState(DTMState::Configured, true, L"");
    const auto documentation = [&](const wchar_t* id) {
        const _bstr_t call((std::wstring(L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
                                         L"xmlns:func='x-schema:DTMFunctionsSchema.xml'><FDTFunctionCall "
                                         L"func:functionId='") + id + L"'/></FDT>")
                               .c_str());
        BSTR text = nullptr;
        EXPECT_EQ(dtm.dtm._GetDocumentation(call, &text), S_OK);
        // With false the _bstr_t takes over the returned string instead of copying it, and frees
        // it later. A text left null gives length 0, which the last two checks accept.
        return _bstr_t(text, false);
    };
    const std::wstring offline = documentation(L"2").str();
    EXPECT_NE(offline.find(L"Offline UI"), std::wstring::npos) << offline;
    // The count is taken before the next two calls, so the one Print belongs to function 2 alone.
    const auto executed = dtm.dtm.Executed();
    EXPECT_EQ(std::count(executed.begin(), executed.end(), CommandRequest::Print), 1);
    EXPECT_EQ(documentation(L"10").length(), 0u) << "the about function is not printable";
    EXPECT_EQ(documentation(L"x").length(), 0u);
}

}  // namespace
}  // namespace devicetest
