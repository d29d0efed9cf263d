// Value wrappers: a value at a fixed offset of its store's buffers, typed writes into the
// working copy that skip equal values, device data into both buffers, single-value commit and
// revert, and the accessors each numeric width supports.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

#include "DeviceModel/parameters/VirtualMemory.h"
#include "ParameterTestSupport.h"

namespace {

class ValueWrapperTest : public testing::Test {
protected:
    // The parameters are created in the order of their bytes: `first` gets offset 0, `second`
    // offset 1. Tests that compare whole buffers as hex text rely on this.
    ValueWrapperTest()
    {
        first = new TestByteParameter(L"first", &store, 4);
        second = new TestByteParameter(L"second", &store, 5);
        store.AddParameter(first, 4);
        store.AddParameter(second, 5);
        // Notifications need both the manager that receives them and an observer key to send them
        // to.
        store.SetUIManager(&ui);
        store.AddObserver(L"Offline.UICtrl");
    }

    // Declared before the store, which gets its address, so that it is built earlier and destroyed
    // later than the store.
    FakeCommonServices services;
    CVirtualMemory store{nullptr, &services, L"OfflineParameters", false};
    RecordingUIManager ui;
    TestByteParameter* first;
    TestByteParameter* second;
};

// A wrapper of a chosen value type, to reach what the base does on its own.
class BareWrapper : public CValueWrapper {
public:
    BareWrapper(std::int32_t valueType, IVirtualMemory* store) : CValueWrapper(valueType, 1, store, 2) {}
};

}  // namespace

// The buffer grows as values are created: two one-byte values make it two bytes long before
// anything is written.
TEST_F(ValueWrapperTest, EachValueClaimsItsBytesInCreationOrder)
{
    EXPECT_EQ(first->GetValueWrapper()->GetOffset(), 0u);
    EXPECT_EQ(second->GetValueWrapper()->GetOffset(), 1u);
    EXPECT_EQ(store.GetBuffer(false)->GetLength(), 2u);
}

TEST_F(ValueWrapperTest, WithoutAWorkingCopyWritesGoToTheAppliedBuffer)
{
    second->SetValue(9);
    // The hex text shows the whole buffer, so 0009 also proves that the neighbour at offset 0 was
    // left alone.
    EXPECT_EQ(store.GetBuffer(false)->ToHexString(), L"0009");
    // With no working copy there is only one buffer to compare, so a value cannot differ from the
    // current one.
    EXPECT_TRUE(second->GetValueWrapper()->IsEqualToCurrent());
}

TEST_F(ValueWrapperTest, WithAWorkingCopyWritesGoOnlyToTheCopyUntilCommitted)
{
    store.MakeCopy();
    second->SetValue(9);
    CValueWrapper& wrapper = *second->GetValueWrapper();
    EXPECT_EQ(second->GetValue(), 9);
    // GetPointer leads to the applied buffer, while GetValue reads the working copy. That keeps an
    // edit of 9 away from the device until it is committed.
    EXPECT_EQ(*wrapper.GetPointer(), 0) << "the device still gets the applied value";
    EXPECT_FALSE(wrapper.IsEqualToCurrent());
    EXPECT_TRUE(first->GetValueWrapper()->IsEqualToCurrent());

    // Copies the bytes of this one value from the working copy into the applied buffer; the rest
    // of the copy stays uncommitted.
    wrapper.CommitValue();
    EXPECT_TRUE(wrapper.IsEqualToCurrent());
    EXPECT_EQ(store.GetBuffer(false)->ToHexString(), L"0009");
}

TEST_F(ValueWrapperTest, RevertBringsBackTheAppliedValueOfOneParameterOnly)
{
    store.MakeCopy();
    first->SetValue(1);
    second->SetValue(2);
    // Takes the applied 0 back into the working copy for `second` alone. The pending 1 of `first`
    // must survive, so reverting may not renew the whole copy.
    second->GetValueWrapper()->RevertValue();
    EXPECT_EQ(second->GetValue(), 0);
    EXPECT_EQ(first->GetValue(), 1);
}

TEST_F(ValueWrapperTest, DeviceDataLandsInBothBuffers)
{
    store.MakeCopy();
    const std::uint8_t bytes[] = {0x42};
    // SetRaw writes 0x42 at offset 1 of both buffers. If it filled only one, the value would look
    // like an edit that still has to be committed.
    second->GetValueWrapper()->SetRaw(bytes);
    EXPECT_EQ(store.GetBuffer(false)->ToHexString(), L"0042");
    EXPECT_EQ(store.GetBuffer(true)->ToHexString(), L"0042");
}

TEST_F(ValueWrapperTest, AnEqualValueIsNotWrittenAndSendsNothing)
{
    // A unit parameter with a dependant read from the device: every real write sends 130.
    first->AddDependant(second);
    store.MakeCopy();
    first->SetValue(3);
    // An assertion that ends the test, because the next line reads element 0.
    ASSERT_EQ(ui.notifications.size(), 1u);
    // The text of the notification is the id of the written parameter, 4, not that of its
    // dependant.
    EXPECT_EQ(ui.notifications[0], (Notification{L"Offline.UICtrl", 130, L"4"}));

    // Set to valid by hand, so that an invalidation caused by the next call would show.
    second->SetValueValid(true);
    first->SetValue(3);
    EXPECT_EQ(ui.notifications.size(), 1u);
    EXPECT_TRUE(second->IsValueValid()) << "no write, so nothing was invalidated";
}

TEST_F(ValueWrapperTest, ComparisonsLookAtTheAppliedBytes)
{
    CVirtualMemory other(nullptr, &services, L"OnlineParameters", true);
    auto* twin = new TestByteParameter(L"first", &other, 4);
    // Same name and id as `first`, but in a store of its own, so only the bytes can make the two
    // differ.
    other.AddParameter(twin, 4);
    EXPECT_TRUE(first->GetValueWrapper()->IsEqual(*twin->GetValueWrapper()));
    // This store has no working copy, so the 1 goes straight into the applied bytes that IsEqual
    // compares.
    twin->SetValue(1);
    EXPECT_FALSE(first->GetValueWrapper()->IsEqual(*twin->GetValueWrapper()));
    EXPECT_TRUE(twin->GetValueWrapper()->IsEqualToBuffer(*other.GetBuffer(false)));
    // The empty buffer ends before the value's byte at offset 0. The answer is "not equal" rather
    // than an exception, unlike GetPointer on a shortened buffer.
    EXPECT_FALSE(first->GetValueWrapper()->IsEqualToBuffer(CBinaryBuffer())) << "a short buffer differs";
}

// IsNumeric needs nothing but the value type, so the base can answer it: EDouble lies below sixty,
// EEnum8 does not. Size, text and the date parts depend on the derived class, and the base throws
// for them.
TEST_F(ValueWrapperTest, TheBaseKnowsNoSizeAndNumericMeansBelowSixty)
{
    BareWrapper numeric(EDouble, &store);
    BareWrapper enumeration(EEnum8, &store);
    BareWrapper none(0, &store);
    EXPECT_TRUE(numeric.IsNumeric());
    EXPECT_FALSE(enumeration.IsNumeric());
    EXPECT_THROW(numeric.GetSize(), std::exception);
    EXPECT_THROW(none.GetPointer(), std::exception);
    EXPECT_THROW(numeric.GetText(), std::exception);
    EXPECT_THROW(numeric.SetDay(1), std::exception);
    EXPECT_THROW(numeric.GetMilliseconds(), std::exception);
}

TEST_F(ValueWrapperTest, AValueOutsideAShortenedBufferIsAnErrorNotARead)
{
    // Empties the buffer after the offsets were handed out, so `second` still points at offset 1
    // of a buffer with length 0. Each access has to compare its offset with the present length.
    store.GetBuffer(false)->Set(nullptr, 0);
    EXPECT_THROW(second->GetValueWrapper()->GetPointer(), std::runtime_error);
    EXPECT_THROW(second->GetValue(), std::runtime_error);
}

namespace {

// One store, one wrapper of each width.
struct Widths {
    // Must stay the first member: the wrappers below take their bytes from it while they are
    // constructed, in the order of declaration. Moving a wrapper changes the offsets of those
    // after it.
    CVirtualMemory store{nullptr, nullptr, L"WorkingVM", false};
    CUInt8ValueWrapper u8{EUInt8, 1, &store};
    CUInt16ValueWrapper u16{EUInt16, 2, &store};
    CUInt24ValueWrapper u24{EUInt24, 3, &store};
    CUInt32ValueWrapper u32{EUInt32, 4, &store};
    CInt8ValueWrapper i8{EInt8, 5, &store};
    CInt16ValueWrapper i16{EInt16, 6, &store};
    CInt24ValueWrapper i24{EInt24, 7, &store};
    CInt32ValueWrapper i32{EInt32, 8, &store};
    CFloatValueWrapper f32{EFloat, 9, &store};
    CDoubleValueWrapper f64{EDouble, 10, &store};
};

struct AccessCase {
    const char* name;
    std::function<void(Widths&)> write;
    // A double holds each 32-bit integer and each float exactly, so one result type serves all
    // widths and the values can be compared for equality.
    std::function<double(Widths&)> read;
    double expected;
};

}  // namespace

TEST(NumericValueWrappers, SizesFollowTheWidths)
{
    Widths w;
    const std::uint32_t sizes[] = {w.u8.GetSize(), w.u16.GetSize(), w.u24.GetSize(), w.u32.GetSize(),
                                   w.i8.GetSize(), w.i16.GetSize(), w.i24.GetSize(), w.i32.GetSize(),
                                   w.f32.GetSize(), w.f64.GetSize()};
    const std::uint32_t expected[] = {1, 2, 3, 4, 1, 2, 3, 4, 4, 8};
    EXPECT_TRUE(std::equal(std::begin(sizes), std::end(sizes), std::begin(expected)));
    // The wrappers claim their bytes on construction, without AddParameter. The widths add up to
    // 1+2+3+4+1+2+3+4+4+8 = 32.
    EXPECT_EQ(w.store.GetBuffer(false)->GetLength(), 32u);
    // The nine values before it take 24 bytes. Values are packed without padding, so the 16-bit
    // value lies at the odd offset 1 and pointers into the buffer may be unaligned.
    EXPECT_EQ(w.f64.GetOffset(), 24u);
}

// Most cases write through one width and read through another, often at the limits of the stored
// type. The lowest 24-bit value, -8388608, is stored as 0x800000 and comes back negative only if
// the read extends the sign bit of the third byte.
TEST(NumericValueWrappers, SupportedSettersAndGettersConvertBetweenWidths)
{
    const AccessCase cases[] = {
        {"u8 from uint32", [](Widths& w) { w.u8.SetUInt32(200); }, [](Widths& w) { return w.u8.GetInt32(); }, 200},
        {"u8 as uint16", [](Widths& w) { w.u8.SetUInt8(255); }, [](Widths& w) { return w.u8.GetUInt16(); }, 255},
        {"u16 from int8", [](Widths& w) { w.u16.SetInt8(5); }, [](Widths& w) { return w.u16.GetUInt32(); }, 5},
        {"u24 from uint32", [](Widths& w) { w.u24.SetUInt32(16777215); }, [](Widths& w) { return w.u24.GetDouble(); },
         16777215},
        {"u32 full", [](Widths& w) { w.u32.SetUInt32(4294967295u); }, [](Widths& w) { return w.u32.GetUInt32(); },
         4294967295.0},
        {"i8 from int32", [](Widths& w) { w.i8.SetInt32(-128); }, [](Widths& w) { return w.i8.GetInt16(); }, -128},
        {"i16 from uint8", [](Widths& w) { w.i16.SetUInt8(255); }, [](Widths& w) { return w.i16.GetInt16(); }, 255},
        {"i16 from int32", [](Widths& w) { w.i16.SetInt32(-32768); }, [](Widths& w) { return w.i16.GetInt32(); },
         -32768},
        {"i24 sign-extends", [](Widths& w) { w.i24.SetInt32(-8388608); }, [](Widths& w) { return w.i24.GetInt32(); },
         -8388608},
        {"i32 from uint16", [](Widths& w) { w.i32.SetUInt16(65535); }, [](Widths& w) { return w.i32.GetDouble(); },
         65535},
        {"float from int16", [](Widths& w) { w.f32.SetInt16(-3); }, [](Widths& w) { return w.f32.GetFloat(); }, -3},
        {"double from float", [](Widths& w) { w.f64.SetFloat(0.5f); }, [](Widths& w) { return w.f64.GetDouble(); },
         0.5},
    };
    for (const AccessCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, so that no value left by an earlier case can satisfy the
        // read.
        Widths w;
        c.write(w);
        EXPECT_EQ(c.read(w), c.expected);
    }
}

// The cases lie one step outside the range of the stored type or give a negative number to an
// unsigned one. A setter has to check the range before it writes.
TEST(NumericValueWrappers, ValuesTheStoredTypeCannotHoldAreRefusedAndNothingIsWritten)
{
    struct Case {
        const char* name;
        std::function<void(Widths&)> write;
        std::function<double(Widths&)> read;
        const char* message;  // null: the out-of-range text
    };
    const Case cases[] = {
        {"negative into u8", [](Widths& w) { w.u8.SetInt8(-1); }, [](Widths& w) { return w.u8.GetDouble(); }, nullptr},
        {"u8 above 255", [](Widths& w) { w.u8.SetUInt32(256); }, [](Widths& w) { return w.u8.GetDouble(); }, nullptr},
        {"negative into u16", [](Widths& w) { w.u16.SetInt8(-1); }, [](Widths& w) { return w.u16.GetDouble(); }, nullptr},
        {"u16 above 65535", [](Widths& w) { w.u16.SetUInt32(65536); }, [](Widths& w) { return w.u16.GetDouble(); }, nullptr},
        {"u24 above its range", [](Widths& w) { w.u24.SetUInt32(16777216); },
         [](Widths& w) { return w.u24.GetDouble(); }, nullptr},
        {"negative into u32", [](Widths& w) { w.u32.SetInt8(-5); }, [](Widths& w) { return w.u32.GetDouble(); }, nullptr},
        {"i8 above 127", [](Widths& w) { w.i8.SetInt32(128); }, [](Widths& w) { return w.i8.GetDouble(); }, nullptr},
        {"i8 below -128", [](Widths& w) { w.i8.SetInt32(-129); }, [](Widths& w) { return w.i8.GetDouble(); }, nullptr},
        {"i16 above 32767", [](Widths& w) { w.i16.SetInt32(32768); }, [](Widths& w) { return w.i16.GetDouble(); }, nullptr},
        {"i16 below -32768", [](Widths& w) { w.i16.SetInt32(-32769); }, [](Widths& w) { return w.i16.GetDouble(); }, nullptr},
        {"i24 above", [](Widths& w) { w.i24.SetInt32(8388608); }, [](Widths& w) { return w.i24.GetDouble(); },
         "Int32 used for Int24Parameters is bigger than INT24_MAX"},
        {"i24 below", [](Widths& w) { w.i24.SetInt32(-8388609); }, [](Widths& w) { return w.i24.GetDouble(); },
         "Int32 used for Int24Parameters is bigger than INT24_MAX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Widths w;
        // Written out instead of EXPECT_THROW because the message is checked too. An exception of
        // another type is not caught here and fails the test.
        try {
            c.write(w);
            ADD_FAILURE() << "no error";
        } catch (const std::range_error& error) {
            if (c.message != nullptr) {
                // The signed 24-bit setter uses one fixed text for both directions, so a value
                // below the range also gets the words "bigger than INT24_MAX".
                EXPECT_STREQ(error.what(), c.message);
            } else {
                EXPECT_NE(std::string(error.what()).find("out of range"), std::string::npos) << error.what();
            }
        }
        // The value must still be the 0 of a new store. If -1 were cut to a byte and stored before
        // the check, the unsigned 8-bit value would read 255.
        EXPECT_EQ(c.read(w), 0);
    }
}

// Which accessors a wrapper supports depends on its width, not on the value: SetInt32(1) on the
// unsigned 32-bit wrapper throws although 1 would fit. A caller has to choose the accessor by the
// stored type.
TEST(NumericValueWrappers, AccessorsOutsideAWidthsRowAreProgrammingErrors)
{
    const std::pair<const char*, std::function<void(Widths&)>> cases[] = {
        {"u16 GetInt32", [](Widths& w) { w.u16.GetInt32(); }},
        {"u16 GetUInt8", [](Widths& w) { w.u16.GetUInt8(); }},
        {"u32 SetInt32", [](Widths& w) { w.u32.SetInt32(1); }},
        {"i8 SetUInt8", [](Widths& w) { w.i8.SetUInt8(1); }},
        {"i24 SetUInt8", [](Widths& w) { w.i24.SetUInt8(1); }},
        {"i32 SetUInt32", [](Widths& w) { w.i32.SetUInt32(1); }},
        {"float SetDouble", [](Widths& w) { w.f32.SetDouble(1); }},
        {"float GetInt32", [](Widths& w) { w.f32.GetInt32(); }},
        {"double GetFloat", [](Widths& w) { w.f64.GetFloat(); }},
        {"u8 SetText", [](Widths& w) { w.u8.SetText(L"1"); }},
    };
    for (const auto& [name, access] : cases) {
        Widths w;
        // Any standard exception will do here, whereas a value out of range has to raise
        // std::range_error.
        EXPECT_THROW(access(w), std::exception) << name;
    }
}

// Unsigned values keep their full range, so 4294967295 does not turn into -1. A double is written
// with 17 significant digits, enough to read back the same number, which is why 0.1 shows its
// rounding. A value never written reads "0".
TEST(NumericValueWrappers, TextIsTheStoredValueInDecimal)
{
    Widths w;
    w.u32.SetUInt32(4294967295u);
    w.i16.SetInt16(-12);
    w.f64.SetDouble(0.1);
    EXPECT_EQ(w.u32.GetText(), L"4294967295");
    EXPECT_EQ(w.i16.GetText(), L"-12");
    EXPECT_EQ(w.f64.GetText(), L"0.10000000000000001");
    EXPECT_EQ(w.u8.GetText(), L"0");
}
