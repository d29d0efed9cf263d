// What the frame prints of the simulated device's values: its texts decoded as the DTM decodes
// them, and every line valid UTF-8 that no value can split.
#include <gtest/gtest.h>

#include <string>

#include "frame/DeviceReport.h"
#include "sim/DeviceParameters.h"
#include "sim/QuillonDevice.h"

namespace {

struct TextRow {
    const char* name;
    sim::Bytes bytes;  // the device's long tag as it holds it
    const char* shown;
};

const TextRow kTextRows[] = {
    {"Latin1", {'S', 0xFC, 'd', 0, 'x'}, "S\u00FCd"},
    {"FillBytesLeftOut", {'A', 0xFF, 'B', ' ', ' '}, "AB"},
    {"ControlCharactersEscaped", {'A', '\t', 'B', '\n', 'C', 0x85}, "A\\tB\\nC\\u0085"},
};

TEST(DeviceReport, ATextIsShownAsTheDtmDecodesItOnOneLine)
{
    const sim::ParameterDefinition* longTag = sim::FindParameter(sim::id::longTag);
    ASSERT_NE(longTag, nullptr);
    for (const TextRow& row : kTextRows) {
        sim::QuillonDevice device;
        sim::Bytes bytes = row.bytes;
        bytes.resize(longTag->Width(), 0);
        device.SetValue(sim::id::longTag, bytes);
        EXPECT_EQ(frame::DeviceValueText(device, *longTag), row.shown) << row.name;
    }
}

}  // namespace
