// The whole life of the real DTM, created through the class registry from the DTM library, with a
// scripted frame: a new DTM and a stored one, each state on the way, the events the frame
// receives, and the calls each state refuses.
#include <filesystem>

#include "dtm/interfaces/RavelinSatellite.h"
#include "platform/com/Stream.h"
#include "platform/win32/Library.h"
#include "tests/dtm/services/FreshProcess.h"
#include "tests/dtm/services/RealDTMSupport.h"

namespace servicetest {
namespace {

// The DTM is led from Up through NewCreated, NewEnabled, Running and Configured to
// CommunicationSet, back to Configured and on to Destroyed. In between come calls that the current
// state must refuse. Those made with null arguments are meant to fail on the state, not on what
// they carry.
TEST_F(RealDTMTest, ANewDTMGoesThroughItsWholeLife)
{
    ComPtr<IDtm> dtm = CreateDTM();
    ASSERT_TRUE(dtm);
    EXPECT_EQ(State(dtm), L"Up");
    ExpectRefused(dtm, [&](VARIANT_BOOL* r) { return dtm->Config(nullptr, r); }, L"IDtm::Config");

    EXPECT_EQ(PersistOf(dtm)->InitNew(), S_OK);
    EXPECT_EQ(State(dtm), L"NewCreated");
    ExpectRefused(dtm, [&](VARIANT_BOOL* r) { return dtm->InitNew(nullptr, r); }, L"IDtm::InitNew");

    EXPECT_TRUE(Environment(dtm));
    EXPECT_EQ(State(dtm), L"NewEnabled");
    // The schema path is asked for once, when the frame is handed over with the environment. The
    // list at the end shows that no later step asks again.
    EXPECT_EQ(frame->CallsOf(L"GetXMLSchemaPath").size(), 1u);

    EXPECT_TRUE(InitNew(dtm, QuillonDeviceType()));
    EXPECT_EQ(State(dtm), L"Running");
    ExpectRefused(dtm, [&](VARIANT_BOOL* r) { return dtm->InitNew(nullptr, r); }, L"IDtm::InitNew");

    EXPECT_TRUE(Config(dtm));
    EXPECT_EQ(State(dtm), L"Configured");

    EXPECT_TRUE(SetCommunication(dtm));
    EXPECT_EQ(State(dtm), L"CommunicationSet");
    // While the communication is set, the DTM cannot be released. The frame has to take the
    // communication back first, in the two steps that follow.
    ExpectRefused(dtm, [&](VARIANT_BOOL* r) { return dtm->PrepareToRelease(r); }, L"IDtm::PrepareToRelease");

    // The true result only says that the request was taken. The frame has to wait for the event
    // before it calls ReleaseCommunication.
    EXPECT_TRUE(Boolean([&](VARIANT_BOOL* r) { return dtm->PrepareToReleaseCommunication(r); }));
    EXPECT_TRUE(WaitForFrameCall(L"OnPreparedToReleaseCommunication"));
    EXPECT_EQ(State(dtm), L"CommunicationSet") << "the communication is taken back by ReleaseCommunication";
    EXPECT_TRUE(Boolean([&](VARIANT_BOOL* r) { return dtm->ReleaseCommunication(r); }));
    EXPECT_EQ(State(dtm), L"Configured");

    EXPECT_TRUE(Boolean([&](VARIANT_BOOL* r) { return dtm->PrepareToDelete(r); }));
    EXPECT_EQ(State(dtm), L"Destroyed");
    // The reference is moved into Release, so this test keeps none of its own beyond this point.
    Release(std::move(dtm));
    // The device DTM's own messages and progress aside, what the frame heard, in order.
    EXPECT_EQ(LifecycleCalls(), (std::vector<std::wstring>{
                                    L"GetXMLSchemaPath()",
                                    L"OnFunctionChanged(PLANT/QUILLON-1)",  // communication set
                                    L"OnPreparedToReleaseCommunication(PLANT/QUILLON-1)",
                                    L"OnFunctionChanged(PLANT/QUILLON-1)",  // communication released
                                    L"OnPreparedToRelease(PLANT/QUILLON-1)",
                                }));
    // The number before the last is the percentage and the last one the show flag, -1 for
    // VARIANT_TRUE and 0 for VARIANT_FALSE. The progress therefore has to open with 0,-1 and close
    // with 100,0. Two entries are the least, or the first and the last would be the same call.
    const auto progress = frame->CallsOf(L"OnProgress");
    ASSERT_GE(progress.size(), 2u) << "the shutdown shows its progress";
    EXPECT_NE(progress.front().find(L",0,-1)"), std::wstring::npos) << progress.front();
    EXPECT_NE(progress.back().find(L",100,0)"), std::wstring::npos) << progress.back();
}

TEST_F(RealDTMTest, AStoredDTMComesBackFromItsStream)
{
    ComPtr<IStream> stored = StoredDTM();
    ASSERT_TRUE(stored);
    // StoredDTM leads another DTM through its life with the same frame, so its calls are dropped
    // before this DTM is watched.
    frame->calls.clear();

    ComPtr<IDtm> dtm = CreateDTM();
    ASSERT_TRUE(dtm);
    LARGE_INTEGER start{};
    // Load reads from the current position of the stream, so the stream is set to its start first.
    ASSERT_EQ(stored->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_EQ(PersistOf(dtm)->Load(stored), S_OK);
    EXPECT_EQ(State(dtm), L"ExistingCreated");
    // InitNew on the DTM is refused at both stages, here and after Environment. The device type
    // comes from the stream, so Environment leads straight from ExistingCreated to Running.
    ExpectRefused(dtm, [&](VARIANT_BOOL* r) { return dtm->InitNew(nullptr, r); }, L"IDtm::InitNew");

    EXPECT_TRUE(Environment(dtm));
    EXPECT_EQ(State(dtm), L"Running") << "a stored DTM has its device type already";
    ExpectRefused(dtm, [&](VARIANT_BOOL* r) { return dtm->InitNew(nullptr, r); }, L"IDtm::InitNew");
    EXPECT_TRUE(Config(dtm));
    EXPECT_EQ(State(dtm), L"Configured");
    EXPECT_EQ(DTMInfo(dtm, L"name"), L"Quillon") << "the stored device type is the DTM's";

    Release(std::move(dtm));
    // The data set is locked and unlocked before the DTM reports that it is ready. The new DTM
    // above, which went through PrepareToDelete, shows no such pair.
    EXPECT_EQ(LifecycleCalls(), (std::vector<std::wstring>{
                                    L"GetXMLSchemaPath()",
                                    // a configured DTM publishes its data set before it goes
                                    L"LockDataSet(PLANT/QUILLON-1)",
                                    L"UnlockDataSet(PLANT/QUILLON-1)",
                                    L"OnPreparedToRelease(PLANT/QUILLON-1)",
                                }));
}

// Two kinds of bad device type are tried on one DTM. A readable one of another device brings an
// error message to the frame, an unreadable one does not. After both the state is still
// NewEnabled, so the DTM can be given another device type.
TEST_F(RealDTMTest, ADeviceTypeOfAnotherDeviceIsRefusedWithAnErrorMessage)
{
    ComPtr<IDtm> dtm = CreateDTM();
    ASSERT_EQ(PersistOf(dtm)->InitNew(), S_OK);
    ASSERT_TRUE(Environment(dtm));
    frame->calls.clear();
    EXPECT_FALSE(InitNew(dtm, L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
                              L"<fdt:VersionInformation name='Other' vendor='Else' version='1' date='2025-01-01'/>"
                              L"</fdt:DtmDeviceType>"));
    EXPECT_EQ(State(dtm), L"NewEnabled");
    EXPECT_EQ(frame->CallsOf(L"OnErrorMessage").size(), 1u);
    EXPECT_NE(LogText().find("Device type was not accepted!"), std::string::npos);
    frame->calls.clear();
    EXPECT_FALSE(InitNew(dtm, L"<fdt:DtmDeviceType")) << "a text that is no device type";
    EXPECT_EQ(State(dtm), L"NewEnabled");
    EXPECT_TRUE(frame->CallsOf(L"OnErrorMessage").empty());
    Release(std::move(dtm));
}

// ---- A stored data set that cannot be read ----------------------------------------------------

std::vector<BYTE> ContentOf(IStream* stream)
{
    // STATFLAG_NONAME leaves the name out of the answer, so there is no string to free. The size
    // alone is needed, for a buffer that holds the whole stream.
    STATSTG stat{};
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    std::vector<BYTE> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
    LARGE_INTEGER start{};
    ULONG read = 0;
    // The content is read from the start wherever the stream stood, and the stream is left at its
    // end.
    EXPECT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_EQ(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read), S_OK);
    return bytes;
}

ComPtr<IStream> StreamWith(const std::vector<BYTE>& bytes)
{
    ComPtr<IStream> stream;
    EXPECT_EQ(CreateMemoryStream(&stream), S_OK);
    EXPECT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr), S_OK);
    LARGE_INTEGER start{};
    // Writing leaves the position behind the last byte. Without this step a Load would find
    // nothing to read.
    EXPECT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
    return stream;
}

// The image with the last text (the bus information of the DTM's participants) replaced.
std::vector<BYTE> WithLastTextBroken(const std::vector<BYTE>& image)
{
    // Reads a byte count of four bytes, lowest byte first: 8, 0, 0, 0 gives 8 and 0, 1, 0, 0 gives
    // 256.
    const auto count = [&](size_t at) {
        return static_cast<size_t>(image[at] | image[at + 1] << 8 | image[at + 2] << 16 | image[at + 3] << 24);
    };
    size_t at = 84;                 // the header
    // A text is stored as its count followed by that many bytes. With a device type of 20 bytes
    // the next position is 84 + 4 + 20 + 8 = 116.
    at += 4 + count(at) + 8;        // the device type, the data-set state, the modified flag
    // The walk below relies on this: entries in the repository would lie between here and the
    // first text, and the steps would land in the wrong places.
    EXPECT_EQ(count(at), 0u);       // no repository entries
    size_t last = at + 4;
    // Each step passes one count and its bytes, at least 4, until the end of the image. The
    // variable last then holds the start of the final text.
    for (size_t text = last; text < image.size(); text += 4 + count(text)) last = text;
    std::vector<BYTE> broken(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(last));
    // The new text has a correct count, 8 bytes for the four UTF-16 characters <Bad. The image can
    // thus be read to its end, and the failure lies in the text itself, which is no complete XML.
    for (const BYTE b : std::initializer_list<BYTE>{8, 0, 0, 0, '<', 0, 'B', 0, 'a', 0, 'd', 0}) broken.push_back(b);
    return broken;
}

TEST_F(RealDTMTest, AStoredDataSetThatCannotBeReadLeavesTheDTMLoadableFromAGoodStream)
{
    const std::vector<BYTE> good = ContentOf(StoredDTM().get());
    ASSERT_GT(good.size(), 84u);
    frame->calls.clear();

    ComPtr<IDtm> dtm = CreateDTM();
    ASSERT_TRUE(dtm);
    // The damage sits in the last text, so the parts before it are intact when the load fails. The
    // state has to be Up again afterwards, or the second Load on the same object would not be
    // accepted.
    EXPECT_EQ(PersistOf(dtm)->Load(StreamWith(WithLastTextBroken(good))), E_FAIL);
    EXPECT_EQ(State(dtm), L"Up");
    EXPECT_EQ(PersistOf(dtm)->Load(StreamWith(good)), S_OK) << LogText();
    EXPECT_EQ(State(dtm), L"ExistingCreated");
    EXPECT_TRUE(Environment(dtm));
    EXPECT_TRUE(Config(dtm));
    ComPtr<IStream> saved;
    ASSERT_EQ(CreateMemoryStream(&saved), S_OK);
    EXPECT_EQ(PersistOf(dtm)->Save(saved, TRUE), S_OK);
    // The saved image must match the good one byte for byte, so anything left over from the failed
    // load would show here.
    EXPECT_EQ(ContentOf(saved.get()), good) << "the device DTM set itself up once";
    Release(std::move(dtm));
}

// ---- Without the channel collection ----------------------------------------------------------

class DTMWithoutSatellite : public RealDTMTest {
protected:
    bool WithSatellite() const override { return false; }
};

// Once a test of the same run loaded the satellite library, the system's library search finds it.
TEST_F(DTMWithoutSatellite, IsNotCreated)
{
    // A failed ASSERT inside the lambda only ends the lambda. The helper then sees the recorded
    // failure and ends the process with 1, which fails the test out here.
    InAFreshProcess([&] {
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(L"Quillon.DTMCore", &clsid), S_OK);
        ComPtr<IDtm> dtm;
        EXPECT_EQ(CoCreateInstance(clsid, dtm), E_FAIL);
        EXPECT_FALSE(dtm);
        // Messages still waiting are handled first, because CanUnloadNow answers S_OK only once no
        // object is left.
        PumpMessages();
        EXPECT_EQ(CanUnloadNow(), S_OK) << "the refused object left nothing behind";
        EXPECT_NE(LogText().find("Failed to create a COM object"), std::string::npos) << LogText();
    });
}

// ---- After the release -------------------------------------------------------------------------

// A frame that keeps its reference after the DTM's release reaches a DTM without services:
// every call fails in its usual way instead of reaching what is gone.
TEST_F(RealDTMTest, EveryCallAfterTheReleaseFailsCleanly)
{
    ComPtr<IDtm> dtm = CreateDTM();
    ASSERT_EQ(PersistOf(dtm)->InitNew(), S_OK);
    ASSERT_TRUE(Environment(dtm));
    // The release is started by hand and not through the fixture's Release, because this test has
    // to keep its reference to the DTM afterwards.
    ASSERT_TRUE(Boolean([&](VARIANT_BOOL* r) { return dtm->PrepareToRelease(r); }));
    ASSERT_TRUE(WaitForFrameCall(L"OnPreparedToRelease"));
    // From here the record must stay empty: the check near the end takes any entry as a call that
    // still reached the frame.
    frame->calls.clear();

    const _bstr_t text = L"<FDT/>";
    // Each entry wraps one call that answers through a VARIANT_BOOL, so that a single loop can
    // expect false from all of them. A new method of this kind needs only a new entry.
    const BooleanCall booleanCalls[] = {
        [&](VARIANT_BOOL* r) { return dtm->Environment(text, frame.get(), r); },
        [&](VARIANT_BOOL* r) { return dtm->InitNew(_bstr_t(QuillonDeviceType().c_str()), r); },
        [&](VARIANT_BOOL* r) { return dtm->Config(text, r); },
        [&](VARIANT_BOOL* r) { return dtm->SetCommunication(communication.get(), r); },
        [&](VARIANT_BOOL* r) { return dtm->PrepareToRelease(r); },
        [&](VARIANT_BOOL* r) { return dtm->PrepareToReleaseCommunication(r); },
        [&](VARIANT_BOOL* r) { return dtm->ReleaseCommunication(r); },
        [&](VARIANT_BOOL* r) { return dtm->PrepareToDelete(r); },
        [&](VARIANT_BOOL* r) { return dtm->SetLanguage(1031, r); },
        [&](VARIANT_BOOL* r) { return dtm->InvokeFunctionRequest(text, text, r); },
        [&](VARIANT_BOOL* r) { return dtm->PrivateDialogEnabled(VARIANT_TRUE, r); },
        [&](VARIANT_BOOL* r) { return ServicesOf(dtm)->LockDataSet(r); },
        [&](VARIANT_BOOL* r) { return ServicesOf(dtm)->RegisterActiveXControl(text, text, nullptr, VARIANT_TRUE, r); },
        [&](VARIANT_BOOL* r) {
            ComPtr<IDtmParameter> parameters;
            dtm.As(parameters);
            return parameters->SetParameters(text, text, r);
        },
        [&](VARIANT_BOOL* r) {
            ComPtr<IFdtEvents> events;
            dtm.As(events);
            // This call has no answer of its own to check. It is made on the way, and the unlock
            // that follows supplies the answer for the entry.
            events->OnLockDataSet(text, text);
            return events->OnUnlockDataSet(text, text, r);
        },
    };
    for (const BooleanCall& call : booleanCalls) EXPECT_FALSE(Boolean(call));

    using TextCallOf = std::function<HRESULT(BSTR*)>;
    const TextCallOf textCalls[] = {
        [&](BSTR* t) { return dtm->GetFunctions(text, t); },
        [&](BSTR* t) {
            ComPtr<IDtmInformation> information;
            dtm.As(information);
            return information->GetInformation(t);
        },
        [&](BSTR* t) {
            ComPtr<IDtmParameter> parameters;
            dtm.As(parameters);
            return parameters->GetParameters(text, t);
        },
        [&](BSTR* t) {
            ComPtr<IDtmActiveXInformation> activeX;
            dtm.As(activeX);
            return activeX->GetActiveXProgId(text, t);
        },
    };
    // These calls do not fail by their result: they return S_OK and an empty text, so a caller
    // sees the difference only in the text.
    for (const TextCallOf& call : textCalls) {
        BSTR answer = nullptr;
        EXPECT_EQ(call(&answer), S_OK);
        // The false makes the _bstr_t take over the string instead of copying it, so it is freed
        // here. A null string also has the length 0.
        EXPECT_EQ(_bstr_t(answer, false).length(), 0u);
    }
    BSTR info = nullptr;
    // The code is built from 0x80040000 and 528, which is 0x210, and gives 0x80040210. Along with
    // the failure the call still returns a document, an empty DTMInfo element.
    EXPECT_EQ(ServicesOf(dtm)->GetDTMInfo(&info), static_cast<HRESULT>(0x80040000 | 528));
    EXPECT_EQ(_bstr_t(info, false), _bstr_t(L"<DTMInfo/>"));
    EXPECT_EQ(PersistOf(dtm)->InitNew(), E_FAIL);
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateMemoryStream(&stream), S_OK);
    EXPECT_EQ(PersistOf(dtm)->Save(stream, TRUE), E_FAIL);
    // All three ways of persisting, InitNew, Save and Load, answer E_FAIL, unlike the text calls
    // above.
    EXPECT_EQ(PersistOf(dtm)->Load(stream), E_FAIL);
    EXPECT_TRUE(frame->calls.empty()) << "nothing reached the frame";
    dtm = nullptr;
    PumpMessages();
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

// ---- A thousand DTMs --------------------------------------------------------------------------

size_t ThreadCount()
{
    // Linux lists each thread of the process as one entry in this folder. The count is a snapshot,
    // and threads may end while it is taken.
    size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

size_t WindowCount()
{
    size_t count = 0;
    // Only windows of the calling thread are counted. The callback gets the counter's address
    // through the LPARAM, and its comma expression returns TRUE, which keeps the enumeration
    // going.
    EnumThreadWindows(
        GetCurrentThreadId(), [](HWND, LPARAM counter) { return ++*reinterpret_cast<size_t*>(counter), TRUE; },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

// One life is run first to settle the process, then the counts of threads, windows and references
// are taken, and a thousand more lives have to lead back to them. A single living DTM in between
// proves that the counts react at all.
TEST_F(RealDTMTest, ReleasingAThousandDTMsLeavesNoThreadWindowOrRegistrationBehind)
{
    const auto life = [&](bool communicate) {
        ComPtr<IDtm> dtm = CreateDTM();
        ASSERT_TRUE(dtm);
        ASSERT_EQ(PersistOf(dtm)->InitNew(), S_OK);
        ASSERT_TRUE(Environment(dtm));
        ASSERT_TRUE(InitNew(dtm, QuillonDeviceType()));
        ASSERT_TRUE(Config(dtm));
        if (communicate) {
            ASSERT_TRUE(SetCommunication(dtm));
            // Cleared so that the wait below is met by the event of this life and not by one
            // recorded for an earlier DTM.
            frame->calls.clear();
            ASSERT_TRUE(Boolean([&](VARIANT_BOOL* r) { return dtm->PrepareToReleaseCommunication(r); }));
            ASSERT_TRUE(WaitForFrameCall(L"OnPreparedToReleaseCommunication"));
            ASSERT_TRUE(Boolean([&](VARIANT_BOOL* r) { return dtm->ReleaseCommunication(r); }));
        }
        frame->calls.clear();
        Release(std::move(dtm));
    };
    life(true);  // the process-wide services of the library start with the first DTM
    // (The first DTM's threads may still be on their way out: the count may only fall.)
    const size_t threads = ThreadCount();
    const size_t windows = WindowCount();
    // These two counts would stay raised if a released DTM had left the frame or the channel
    // registered somewhere.
    const ULONG frameReferences = frame->RefCount();
    const ULONG channelReferences = communication->RefCount();

    {
        ComPtr<IDtm> alive = CreateDTM();
        ASSERT_EQ(WindowCount(), windows + 1) << "a living DTM has its window: the count sees it";
        ASSERT_EQ(PersistOf(alive)->InitNew(), S_OK);
        ASSERT_TRUE(Environment(alive));
        EXPECT_GT(frame->RefCount(), frameReferences) << "and its container's registration";
        Release(std::move(alive));
    }
    // Every tenth life sets and releases a communication, for i = 0, 10 and so on to 990, which
    // makes 100 of the 1000. The check for a fatal failure is needed because an ASSERT in the
    // lambda ends only that one life.
    for (int i = 0; i < 1000 && !HasFatalFailure(); ++i) life(i % 10 == 0);

    EXPECT_EQ(CanUnloadNow(), S_OK) << "every DTM object is gone";
    EXPECT_EQ(WindowCount(), windows);
    EXPECT_EQ(frame->RefCount(), frameReferences) << "the container is registered nowhere";
    EXPECT_EQ(communication->RefCount(), channelReferences) << "the channel is registered nowhere";
    // Threads that were told to end may still be on their way out: look again for a while.
    for (int waited = 0; waited < 10000 && ThreadCount() > threads; waited += 10) Sleep(10);
    // Fewer threads than at the start are fine, because the first count may still have included
    // some that were ending.
    EXPECT_LE(ThreadCount(), threads);
}

}  // namespace
}  // namespace servicetest
