// The simulated device's universal and common-practice commands read by an independent decoder:
// each transaction goes into a capture file as HART frames wrapped in HART-IP, Wireshark's
// HART-IP dissector (tshark) decodes the file, and every field it decodes is compared with the
// device's state: identity, values and units, packed texts, dates, status bytes and response
// codes. Skipped where tshark is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <span>

#include "sim/DeviceCommands.h"
#include "sim/HartFrame.h"
#include "tests/frame/TempFolder.h"
#include "tests/sim/HartIpCapture.h"
#include "tests/sim/SimTestSupport.h"
#include "tests/sim/Tshark.h"

namespace {
namespace id = sim::id;
using sim::Bytes;
using sim::ByteView;
using sim::ParameterId;
using simtest::Hex;

// ---- What a decoded field must show ------------------------------------------------------------

struct Expected {
    std::string text;  // the expected value, for the failure message
    // Gets the text tshark printed for the field. The matchers hold their values by copy, because
    // they run after Capture has returned and its device is gone.
    std::function<bool(const std::string& shown)> matches;
};

// Integers show in decimal or, for the dissector's hexadecimal fields, with 0x.
Expected Integer(std::uint32_t value)
{
    return {std::to_string(value), [value](const std::string& shown) {
                char* end = nullptr;
                // Base 0 lets strtoul tell the notation from the prefix: 0x1f is read as 31, and a
                // leading 0 alone means octal.
                const unsigned long number = std::strtoul(shown.c_str(), &end, 0);
                // An empty text would parse as 0 without an error and so match a value of 0, hence
                // the check for it. Anything left over after the number fails the match.
                return !shown.empty() && *end == '\0' && number == value;
            }};
}

// Floats show with about six significant digits.
Expected Real(float value)
{
    return {std::to_string(value), [value](const std::string& shown) {
                char* end = nullptr;
                const double number = std::strtod(shown.c_str(), &end);
                if (shown.empty() || *end != '\0') return false;
                // NaN compares unequal to everything, itself included, so it needs its own test
                // ahead of the tolerance.
                if (std::isnan(value)) return std::isnan(number);
                // The tolerance is relative above 1 and absolute below: 12.5 may be off by
                // 0.000125, while 0.001 may be off by 0.00001.
                return std::abs(number - value) <= 1e-5 * std::max(1.0, std::abs(double(value)));
            }};
}

Expected HexBytes(ByteView bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    // Two lower-case digits a byte without separators, since the match is by exact text: 0x5A 0x01
    // must show as 5a01.
    for (std::uint8_t b : bytes) text += {kDigits[b >> 4], kDigits[b & 0x0F]};
    return {text, [text](const std::string& shown) { return shown == text; }};
}

Expected Text(std::string text)
{
    // The quotes are for the failure message only; the comparison is exact, trailing spaces
    // included.
    return {'"' + text + '"', [text](const std::string& shown) { return shown == text; }};
}

// ---- The dissector's fields against the device's values -------------------------------------------

// The values a frame carries: the device's state after an answer, or what a request sends.
using Values = std::function<Bytes(ParameterId)>;
using Rule = std::function<Expected(const Values&)>;
struct FieldRule {
    std::string field;
    // Turned into an Expected only when a packet is at hand, so one table serves both the answer,
    // with the device's state, and a request, with the values it sends.
    Rule rule;
};

// Puts a short name under the prefix of the dissector's answer fields. The test relies on the same
// prefix to recognise request data that was read as an answer.
std::string R(const char* name) { return std::string("hart_ip.pt.rsp.") + name; }

Rule Number(ParameterId p) { return [p](const Values& v) { return Integer(sim::ReadUnsigned(v(p))); }; }
Rule Float(ParameterId p) { return [p](const Values& v) { return Real(sim::DecodeFloat(v(p))); }; }
Rule Constant(std::uint32_t value) { return [value](const Values&) { return Integer(value); }; }
Rule Packed(ParameterId p) { return [p](const Values& v) { return Text(sim::UnpackAscii(v(p))); }; }
// Day, month and year are compared as the raw bytes: 1D 02 7C must show as 29, 2 and 124, with no
// century added. An index beyond the value throws.
Rule DateByte(ParameterId p, std::size_t index) { return [p, index](const Values& v) { return Integer(v(p).at(index)); }; }
// Latin-1 text up to its first NUL.
Rule Latin(ParameterId p)
{
    return [p](const Values& v) {
        // Kept in a local so that both iterators come from one container. A value without a NUL is
        // taken whole, as std::find then gives the end.
        Bytes bytes = v(p);
        return Text(std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0)));
    };
}
// Values the dissector shows only as the bytes they take, one after the other.
Rule Raw(std::vector<ParameterId> ids)
{
    // The order of the ids is the order of the bytes on the wire. For command 35, unit A1 with the
    // ranges 42480000 and 41200000 must show as a14248000041200000.
    return [ids](const Values& v) {
        Bytes bytes;
        for (ParameterId p : ids) {
            Bytes value = v(p);
            bytes.insert(bytes.end(), value.begin(), value.end());
        }
        return HexBytes(bytes);
    };
}
Rule HardwareAndSignaling()
{
    return [](const Values& v) {
        // The two parameters share one byte, the revision above the three low bits of the
        // signaling code: revision 2 with code 1 gives 17.
        return Integer(sim::ReadUnsigned(v(id::hardware_revision)) << 3 | sim::ReadUnsigned(v(id::physical_signaling_code)));
    };
}

std::vector<FieldRule> Identity(bool withProfile)
{
    // Shared by the identity answers to commands 0, 11 and 21. The order of the rules does not
    // matter, as they end up in a map keyed by field name.
    std::vector<FieldRule> rules = {
        {R("expansion_code"), Constant(254)},
        {R("expanded_device_type"), Number(id::device_type)},
        {R("req_min_preambles"), Number(id::request_preambles)},
        {R("hart_univ_rev"), Number(id::universal_revision)},
        {R("device_rev"), Number(id::transmitter_revision)},
        {R("software_rev"), Number(id::software_revision)},
        {R("hardrev_and_physical_signal"), HardwareAndSignaling()},
        {R("flags"), Number(id::device_flags)},
        {R("device_id"), Raw({id::device_id})},
        {R("rsp_min_preambles"), Number(id::response_preambles)},
        {R("device_variables"), Number(id::max_num_device_variables)},
        {R("configure_change"), Number(id::config_change_counter)},
        {R("ext_device_status"), Number(id::extended_fld_device_status)},
        {R("manufacturer_Id"), Number(id::manufacturer_id)},
    };
    // Set for command 0 only. If the dissector decoded these two fields for commands 11 or 21 as
    // well, the test would report them as decoded but not compared.
    if (withProfile) {
        rules.push_back({R("private_label"), Number(id::private_label_distributor)});
        rules.push_back({R("device_profile"), Number(id::device_profile)});
    }
    return rules;
}

// Used for command 13, which reads these values, and command 18, which writes them and answers
// with the same fields.
const std::vector<FieldRule> kTagDescriptorDate = {
    {R("tag"), Packed(id::tag)},          {R("descriptor"), Packed(id::descriptor)},
    {R("day"), DateByte(id::date, 0)},    {R("month"), DateByte(id::date, 1)},
    {R("year"), DateByte(id::date, 2)},
};
const std::vector<FieldRule> kLoopConfiguration = {{R("poll_address"), Number(id::polling_address)},
                                                   {R("loop_current_mode"), Number(id::loop_current_mode)}};

// The fields of each command's answer (command 9, whose fields follow its request, aside).
// Where the dissector does not know a command it shows the data as one payload.
const std::map<int, std::vector<FieldRule>>& AnswerFields()
{
    // Built on the first call, which comes from a running test. By then the namespace-scope tables
    // above, which are copied in here, have been filled.
    static const std::map<int, std::vector<FieldRule>> fields = {
        {0, Identity(true)},
        {1, {{R("pv_units"), Number(id::snsrUnits)}, {R("pv"), Float(id::snsrValue)}}},
        {2, {{R("pv_loop_current"), Float(id::loopCurrent)}, {R("pv_percent_range"), Float(id::percentRange)}}},
        // Only a four-variable answer is decoded; a device with fewer ends the answer earlier.
        {3, {{"hart_ip.pt.payload", Raw({id::loopCurrent, id::snsrUnits, id::snsrValue})}}},
        {6, kLoopConfiguration},
        {7, kLoopConfiguration},
        {8,
         {{R("primary_variable_classification"), Number(id::snsrClassification)},
          {R("secondary_variable_classification"), Constant(250)},
          {R("tertiary_variable_classification"), Constant(250)},
          {R("quaternary_variable_classification"), Constant(250)}}},
        {11, Identity(false)},
        {12, {{R("message"), Packed(id::message)}}},
        {13, kTagDescriptorDate},
        {14,
         {{R("transducer_serail_number"), Raw({id::snsrSerialNumber})},
          {R("transducer_limit_min_span_units"), Number(id::snsrUnits)},
          {R("upper_transducer_limit"), Float(id::snsrUSL)},
          {R("lower_transducer_limit"), Float(id::snsrLSL)},
          {R("minimum_span"), Float(id::snsrMinimumSpan)}}},
        {15,
         {{R("pv_alarm_selection_code"), Number(id::loop_alarm_code)},
          {R("pv_transfer_function_code"), Number(id::transfer_function)},
          {R("pv_upper_and_lower_range_values_units"), Number(id::snsrUnits)},
          {R("pv_upper_range_value"), Float(id::upperRange_value)},
          {R("pv_lower_range_value"), Float(id::lowerRange_value)},
          {R("pv_damping_value"), Float(id::snsrDampingValue)},
          {R("write_protect_code"), Number(id::write_protect)},
          {R("reserved"), Constant(250)},
          {R("pv_analog_channel_flags"), Number(id::loop_flags)}}},
        {16, {{R("final_assembly_number"), Raw({id::final_assembly_number})}}},
        {17, {{R("message"), Packed(id::message)}}},
        {18, kTagDescriptorDate},
        {19, {{R("final_assembly_number"), Raw({id::final_assembly_number})}}},
        {20, {{R("tag"), Latin(id::longTag)}}},
        {21, Identity(false)},
        {22, {{R("tag"), Latin(id::longTag)}}},
        {35, {{"hart_ip.pt.payload", Raw({id::snsrUnits, id::upperRange_value, id::lowerRange_value})}}},
        {38, {{R("configure_change"), Number(id::config_change_counter)}}},
        {40, {{"hart_ip.pt.payload", Raw({id::loopCurrent})}}},
        {48,
         {{R("device_sp_status"), Raw({140, 141, 142, 143, 144, 145})},
          {R("ext_device_status"), Number(id::extended_fld_device_status)},
          {R("device_op_mode"), Number(id::operatingMode)},
          {R("standardized_status_0"), Number(id::standardized_status_0)}}},
        {54,
         {{"hart_ip.pt.payload",
           Raw({id::device_variable_code, id::snsrSerialNumber, id::snsrUnits, id::snsrUSL, id::snsrLSL,
                id::snsrDampingValue, id::snsrMinimumSpan, id::snsrClassification, id::snsrFamily})}}},
        {59, {{"hart_ip.pt.payload", Raw({id::response_preambles})}}},
        {71, {{"hart_ip.pt.payload", Raw({id::lock_device_code})}}},
        {80,
         {{"hart_ip.pt.payload",
           Raw({id::device_variable_trim_code, id::snsrUnits, id::snsrLowerTrimPoint, id::snsrUpperTrimPoint})}}},
    };
    return fields;
}

// Command 9: one slot per requested device variable, by the HART rules for the variables a
// device has and has not, then the time stamp of the first slot.
std::vector<FieldRule> SlotFields(ByteView codes, bool loopFixed)
{
    // The rules depend on the request, so they are built anew for each command 9 and cannot sit in
    // the AnswerFields table.
    std::vector<FieldRule> rules = {{R("ext_device_status"), Number(id::extended_fld_device_status)}};
    // At most eight slots are expected; codes after the eighth get no rules.
    for (std::size_t i = 0; i < codes.size() && i < 8; ++i) {
        const std::string slot = "slot" + std::to_string(i);
        const std::uint8_t code = codes[i];
        // Adds the five fields of a slot. It captures the code and the slot name by reference,
        // which holds because it is called only within the same pass of the loop.
        auto add = [&](Rule classification, Rule units, Rule value, Rule status) {
            rules.push_back({R((slot + "_device_var").c_str()), Constant(code)});
            // The dissector names the first slot's classification apart from the others'.
            rules.push_back({R((slot + (i == 0 ? "_device_var_classification" : "_device_var_classify")).c_str()),
                             classification});
            rules.push_back({R((slot + "_units").c_str()), units});
            rules.push_back({R((slot + "_device_var_value").c_str()), value});
            rules.push_back({R((slot + "_device_var_status").c_str()), status});
        };
        if (code == 0 || code == 246) {  // the gas sensor, also as the primary variable
            add(Number(id::snsrClassification), Number(id::snsrUnits), Float(id::snsrValue), [](const Values& v) {
                // Packs the status byte: quality in bits 7 and 6, limit in bits 5 and 4, the
                // variable's own status in the low four. Quality 3 with no limit gives 0xC0, the
                // constant used for the other variables.
                return Integer(v(id::snsrPDQ)[0] << 6 | (v(id::snsrLS)[0] & 3) << 4 | (v(id::snsrStatus)[0] & 0x0F));
            });
        } else if (code == 244) {  // percent of range
            add(Constant(0), Constant(57), Float(id::percentRange), Constant(0xC0));
        } else if (code == 245) {  // loop current: manual and constant while held
            // In the same layout 0xB0 is quality 2, manual, with limit 3, constant; a loop that is
            // not held shows 0xC0 instead.
            add(Constant(84), Constant(39), Float(id::loopCurrent), Constant(loopFixed ? 0xB0 : 0xC0));
        } else {  // not a variable of this device: not classified, no units, NaN, bad and constant
            // The NaN has to go through Real, whose matcher accepts a shown NaN only for an
            // expected one. 0x30 is quality 0 with limit 3.
            add(Constant(0), Constant(250), [](const Values&) { return Real(sim::HartNaN()); }, Constant(0x30));
        }
    }
    // Only the minute is compared, not the exact count. At 01:02 the minute is 62, and 62 * 60000
    // * 32 is 07186800 in hexadecimal, the first time stamp that is accepted.
    rules.push_back({R("slot0_data_timestamp"), [](const Values& v) {
                         // 1/32 ms since midnight, within the minute the device's clock shows.
                         const unsigned minute = v(id::hours)[0] * 60u + v(id::minutes)[0];
                         return Expected{"a time in minute " + std::to_string(minute) + " of the day",
                                         [minute](const std::string& shown) {
                                             // The field shows as eight hexadecimal digits without
                                             // 0x, so the base is given outright and the length is
                                             // checked first.
                                             return shown.size() == 8 &&
                                                    std::strtoul(shown.c_str(), nullptr, 16) / 32 / 60000 == minute;
                                         }};
                     }});
    return rules;
}

std::vector<ParameterId> LayoutIds(std::span<const sim::Field> layout)
{
    std::vector<ParameterId> ids;
    // Constant fields are left out because they name no parameter whose value could be looked up.
    for (const sim::Field& field : layout)
        if (!field.constant) ids.push_back(field.id);
    return ids;
}

// The values of a complete request, read by the simulator's own request layout; nothing when the
// request carries other values than the answer or stops short.
std::optional<std::map<ParameterId, Bytes>> RequestValues(std::uint8_t command, ByteView request)
{
    // The answer's rules fit a request only if both carry the same parameters in the same order,
    // as when a write command echoes what it was sent. In other cases the caller expects the data
    // as one payload.
    const sim::CommandEntry* entry = sim::FindCommand(command);
    if (!entry || LayoutIds(entry->request) != LayoutIds(entry->response) ||
        request.size() < sim::LayoutSize(entry->request))
        return std::nullopt;
    std::map<ParameterId, Bytes> values;
    std::size_t offset = 0;
    for (ParameterId p : LayoutIds(entry->request)) {
        // The parameters are taken as lying back to back from the first byte: widths of 1, 4 and 4
        // give the offsets 0, 1 and 5. The size check above keeps the reads inside the request;
        // bytes beyond the layout are ignored.
        const std::size_t width = sim::FindParameter(p)->Width();
        values[p] = Bytes(request.begin() + offset, request.begin() + offset + width);
        offset += width;
    }
    return values;
}

// ---- Transactions, their frames and what the dissector must show -----------------------------

constexpr int kHostPreambles = 5;

// What one packet of the capture must show, keyed by the dissector's field names. The list has to
// be complete, since a decoded field that is absent here fails the test as well.
struct ExpectedPacket {
    std::string what;
    std::map<std::string, Expected> fields;
    bool requestDataMisread = false;  // the dissector reads this request's data by the answer's layout
};

// A step of a scenario: something done to the device first, the request, and the response code
// and device status the answer must carry.
struct Step {
    std::uint8_t command;
    // Hexadecimal text of the data bytes, turned into bytes by Hex. It also appears in the failure
    // messages, so it is kept as written.
    const char* request;
    // Compared with the answer's first status byte, so it also takes a communication status such
    // as 0x82.
    std::uint8_t code;
    std::uint8_t deviceStatus;
    // Runs before the request is addressed and sent. It is a plain function pointer, so a lambda
    // given here cannot capture anything.
    void (*before)(sim::QuillonDevice&) = nullptr;
};

struct Scenario {
    const char* name;
    bool poweredUp;  // the power-up answer is collected before the capture starts
    // Run in order on one device, so a step sees what the earlier ones changed. Moving a step can
    // change the status and values expected of those after it.
    std::vector<Step> steps;
};

void ExpectFrame(ExpectedPacket& packet, const simtest::HartIpCapture& capture, const sim::HartFrame& frame,
                 const Bytes& wire, int preambles)
{
    // The packet meant is the last one in the capture, so this has to be called right after the
    // frame was added and before the next one is.
    const std::size_t index = capture.Packets() - 1;
    auto& f = packet.fields;
    // The header values are spelled out here instead of shared with HartIpCapture, so a change on
    // one side alone makes the test fail.
    f["hart_ip.version"] = Integer(1);
    f["hart_ip.message_type"] = Integer(frame.kind == sim::FrameKind::Request ? 0 : 1);
    f["hart_ip.message_id"] = Integer(3);  // pass-through
    f["hart_ip.status"] = Integer(0);
    f["hart_ip.transaction_id"] = Integer(capture.SequenceNumber(index));
    f["hart_ip.msg_length"] = Integer(static_cast<std::uint32_t>(capture.MessageLength(index)));
    // Without preambles there is no such field to expect; five of them must show as ffffffffff.
    if (preambles > 0) f["hart_ip.pt.preambles"] = HexBytes(Bytes(static_cast<std::size_t>(preambles), 0xFF));
    const bool isLong = frame.address.IsLong();
    f["hart_ip.pt.delimiter"] = Integer(static_cast<std::uint8_t>(frame.kind) | (isLong ? 0x80 : 0));
    if (isLong) {
        f["hart_ip.pt.long_address"] = HexBytes(frame.address.WireBytes());
    } else {
        // The mask keeps the six bits of the polling address: an address byte of 0x85 must show as
        // 5.
        f["hart_ip.pt.short_addr"] = Integer(frame.address.WireBytes()[0] & 0x3F);
    }
    f["hart_ip.pt.command"] = Integer(frame.command);
    f["hart_ip.pt.length"] = Integer(static_cast<std::uint32_t>(frame.data.size()));
    // XOR of everything from the delimiter up to the byte before the checksum. It is computed here
    // and not copied from the frame's last byte, so a wrong checksum from EncodeFrame would show.
    // The bytes 02 80 00 00 give 0x82.
    std::uint8_t checksum = 0;
    for (std::size_t i = static_cast<std::size_t>(std::max(preambles, 0)); i + 1 < wire.size(); ++i) checksum ^= wire[i];
    f["hart_ip.pt.checksum"] = Integer(checksum);
}

void ExpectFields(ExpectedPacket& packet, const std::vector<FieldRule>& rules, const Values& values)
{
    // The rules are evaluated at once, so they see the device as it is now and not as later steps
    // leave it.
    for (const FieldRule& r : rules) packet.fields[r.field] = r.rule(values);
}

void ExpectRequestData(ExpectedPacket& packet, std::uint8_t command, ByteView request)
{
    if (request.empty()) return;
    // No values are expected for this data; the flag tells the test to let the resulting answer
    // fields pass uncompared.
    if (command == 21) {
        packet.requestDataMisread = true;  // a long tag, read as if it were an identity
        return;
    }
    const auto values = RequestValues(command, request);
    const auto known = AnswerFields().find(command);
    if (values && known != AnswerFields().end()) {
        // The rules of the answer are run on the values of the request. A rule that asks for a
        // parameter the request does not carry makes at() throw.
        ExpectFields(packet, known->second, [&](ParameterId p) { return values->at(p); });
    } else {
        // Command 9, for one, has no entry in AnswerFields, so its codes 00 F4 F5 F6 07 must show
        // as the payload 00f4f5f607.
        packet.fields["hart_ip.pt.payload"] = HexBytes(request);
    }
}

void ExpectAnswerData(ExpectedPacket& packet, const Step& step, sim::QuillonDevice& device)
{
    // Reads the live device, so this must run after the step's transaction and before the next
    // one.
    const Values state = [&device](ParameterId p) { return device.Value(p); };
    if (step.command == 9) {
        // Taken from the device after the answer; it decides which status byte the loop current's
        // slot must show.
        const bool loopFixed = (device.DeviceStatus() & sim::status::kLoopCurrentFixed) != 0;
        ExpectFields(packet, SlotFields(Hex(step.request), loopFixed), state);
        return;
    }
    const auto known = AnswerFields().find(step.command);
    if (known == AnswerFields().end()) {
        // A step whose answer carries data needs an entry in AnswerFields. The failure is not
        // fatal, so the remaining steps still run and the packets stay in line with the capture.
        ADD_FAILURE() << packet.what << ": no fields are known for the answer to command " << int(step.command);
        return;
    }
    ExpectFields(packet, known->second, state);
}

// Command 0 goes to the short polling address, commands 11 and 21 to everyone, as they pick the
// device by its tag, and the others to the long address. The address is read from the device each
// time: after command 6 has set polling address 5, the next command 0 goes to 5.
sim::HartAddress AddressFor(std::uint8_t command, sim::QuillonDevice& device)
{
    if (command == 0) return sim::HartAddress::Polling(static_cast<std::uint8_t>(device.Number(id::polling_address)));
    if (command == 11 || command == 21) return sim::HartAddress::Broadcast();
    return sim::HartAddress::Unique(static_cast<std::uint16_t>(device.Number(id::device_type)),
                                    static_cast<std::uint32_t>(device.Number(id::device_id)));
}

// Runs the steps against a new device, capturing each request and answer, and gives what the
// dissector must show for each packet.
std::vector<ExpectedPacket> Capture(const Scenario& scenario, simtest::HartIpCapture& capture)
{
    sim::QuillonDevice device(std::make_shared<sim::ManualClock>(), simtest::Constant(12.5));
    // The first answer after power-up reports a cold start, as the PowerUp scenario checks.
    // Collecting it here lets the other scenarios start from a device status of 0.
    if (scenario.poweredUp) device.Transact(0, {});
    std::vector<ExpectedPacket> packets;
    for (const Step& step : scenario.steps) {
        if (step.before) step.before(device);
        const std::string what = "command " + std::to_string(step.command) + " '" + step.request + "'";
        const Bytes request = Hex(step.request);
        const sim::HartFrame requestFrame{sim::FrameKind::Request, AddressFor(step.command, device), step.command, request};
        const Bytes requestWire = sim::EncodeFrame(requestFrame, kHostPreambles);
        capture.AddRequest(requestWire);
        // The reference is valid only until the next emplace_back, which may move the elements, so
        // the request's packet is completed before the answer's is added.
        ExpectedPacket& sent = packets.emplace_back(ExpectedPacket{what + " request", {}});
        ExpectFrame(sent, capture, requestFrame, requestWire, kHostPreambles);
        ExpectRequestData(sent, step.command, request);

        const sim::Answer answer = device.Transact(step.command, request);
        // These checks do not stop the run: the answer is captured even if they fail, so packets
        // and expectations still pair up one to one.
        EXPECT_EQ(answer.kind, sim::AnswerKind::Response) << what;
        EXPECT_EQ(int(answer.status), int(step.code)) << what;
        EXPECT_EQ(int(answer.deviceStatus), int(step.deviceStatus)) << what;
        // Read after the transaction, so when command 59 writes a new count, its own answer
        // already goes out with it.
        const int preambles = static_cast<int>(device.Number(id::response_preambles));
        const sim::HartFrame answerFrame = sim::ResponseFrame(answer, requestFrame.address);
        const Bytes answerWire = sim::EncodeFrame(answerFrame, preambles);
        capture.AddResponse(answerWire);
        ExpectedPacket& answered = packets.emplace_back(ExpectedPacket{what + " answer", {}});
        ExpectFrame(answered, capture, answerFrame, answerWire, preambles);
        // The code and status come from the scenario's table and not from the answer, so the
        // decoded bytes are held against what was specified.
        answered.fields["hart_ip.pt.response_code"] = Integer(step.code);
        answered.fields["hart_ip.pt.device_status"] = Integer(step.deviceStatus);
        // An answer without data, as for an error, gets no data fields, and any that the dissector
        // shows then count as a failure.
        if (!answer.data.empty()) ExpectAnswerData(answered, step, device);
    }
    return packets;
}

// ---- The scenarios ------------------------------------------------------------------------------

constexpr std::uint8_t kColdStart = sim::status::kColdStart, kChanged = sim::status::kConfigurationChanged,
                       kMoreStatus = sim::status::kMoreStatusAvailable, kFixed = sim::status::kLoopCurrentFixed,
                       kSaturated = sim::status::kLoopCurrentSaturated, kOutOfLimits = sim::status::kPrimaryOutOfLimits;
constexpr const char* kTag = "45524C 30F3B1";  // "QUILLON1"
// Plain Latin-1, filled up with NULs to 32 bytes: 20 characters, "QUILLON GAS DETECTOR", and 12
// NULs.
constexpr const char* kLongTag = "5155494C4C4F4E20 4741532044455445 43544F5200000000 0000000000000000";
// Written by command 22 and then sent with command 21, so the device must answer to its new long
// tag.
constexpr const char* kNewLongTag = "5155494C4C4F4E204E4F5254482057414C4C0000000000000000000000000000";

// Each step gives the command, its data, the response code, the device status and, if needed, the
// preparation. The steps build on each other: in WritesReadBack the seven writes 6, 17, 18, 19,
// 22, 35 and 59 come before command 38 with the counter 0007, so another write among them changes
// that number too. Floats are written as their IEEE bytes: command 35 sets the range from 10
// (41200000) to 50 (42480000).
const Scenario kScenarios[] = {
    {"PowerUp", false,
     {{0, "", 0, kColdStart}, {0, "", 0, 0}, {48, "", 0, 0}, {11, kTag, 0, 0}, {21, kLongTag, 0, 0},
      {42, "", 0, 0}, {1, "", 0, kColdStart}, {0, "", 0, 0}}},
    {"Reads", true,
     {{1, "", 0, 0},       {2, "", 0, 0},        {3, "", 0, 0},        {7, "", 0, 0},
      {8, "", 0, 0},       {9, "00", 0, 0},      {9, "00 F4 F5 F6 07", 0, 0},
      {9, "F6 F5 F4 00 01 02 03 04", 0, 0},      {12, "", 0, 0},       {13, "", 0, 0},
      {14, "", 0, 0},      {15, "", 0, 0},       {16, "", 0, 0},       {20, "", 0, 0},
      {48, "", 0, 0},      {54, "00", 0, 0},     {54, "F6", 0, 0},     {80, "00", 0, 0}}},
    {"WritesReadBack", true,
     {{6, "05 01", 0, kChanged},
      {0, "", 0, kChanged},
      {7, "", 0, kChanged},
      {17, "5D2254 5053A0 3D6152 808052 52D250 820820 820820 820820", 0, kChanged},  // "WRITTEN OVER HART-IP"
      {12, "", 0, kChanged},
      {18, "514B71 C31820  345508 04E160 105505 0D43D2  1D 02 7C", 0, kChanged},  // TT-101, METHANE DETECTOR
      {13, "", 0, kChanged},
      {19, "0A0B0C", 0, kChanged},
      {16, "", 0, kChanged},
      {22, kNewLongTag, 0, kChanged},  // QUILLON NORTH WALL
      {20, "", 0, kChanged},
      {21, kNewLongTag, 0, kChanged},
      {35, "A1 42480000 41200000", 0, kChanged},
      {15, "", 0, kChanged},
      {59, "08", 0, kChanged},
      {0, "", 0, kChanged},
      {38, "0007", 0, 0},
      {0, "", 0, 0},
      {71, "01", 0, 0},
      {71, "00", 0, 0}}},
    {"FixedCurrent", true,
     {{40, "40A00000", 0, kFixed},
      {2, "", 0, kFixed},
      {3, "", 0, kFixed},
      {9, "F5 00", 0, kFixed},
      {15, "", 0, kFixed},
      {40, "00000000", 0, 0},
      {2, "", 0, 0},
      {9, "F5", 0, 0}}},
    {"Alarms", true,
     {{1, "", 0, kMoreStatus, [](sim::QuillonDevice& d) { d.SetGasProfile(simtest::Constant(45)); }},
      {9, "00", 0, kMoreStatus},
      {0, "", 0, kMoreStatus},
      {48, "", 0, 0},
      {1, "", 0, 0},
      {2, "", 0, kMoreStatus | kSaturated | kOutOfLimits,
       [](sim::QuillonDevice& d) { d.SetGasProfile(simtest::Constant(110)); }},
      {48, "", 0, kSaturated | kOutOfLimits},
      {9, "00 F5 F4", 0, kSaturated | kOutOfLimits}}},
    {"ErrorAnswers", true,
     {{40, "41C00000", 3, 0},
      {35, "39 42480000 00000000", 18, 0},
      {38, "0005", 9, 0},
      {38, "00", 5, 0},
      {6, "40 01", 2, 0},
      {4, "", 64, 0},
      {9, "", 5, 0},
      {54, "01", 2, 0},
      {1, "", 32, 0, [](sim::QuillonDevice& d) { d.InjectFault(sim::Fault::Busy()); }},
      {1, "", 0x82, 0, [](sim::QuillonDevice& d) { d.InjectFault(sim::Fault::WithCommunicationStatus(0x82)); }},
      {19, "000001", 7, kChanged, [](sim::QuillonDevice& d) { d.Transact(186, Hex("01")); }},
      {38, "", 7, kChanged},
      {35, "A1 40A00000 00000000", 14, kChanged | kSaturated,
       [](sim::QuillonDevice& d) { d.Transact(186, Hex("00")); }}}},
};

// GoogleTest prints a parameter through this operator; without it a failure would show the bytes
// of the structure.
std::ostream& operator<<(std::ostream& out, const Scenario& scenario) { return out << scenario.name; }

class DecodedByTshark : public ::testing::TestWithParam<Scenario> {};

// Compares in both directions: each expected field must be decoded with the right value, and each
// decoded field must have been expected. The second half finds fields that the tables do not
// cover.
TEST_P(DecodedByTshark, EveryDecodedFieldIsTheDevicesState)
{
    const std::optional<simtest::Tshark> tshark = simtest::Tshark::Find();
    if (!tshark)
        GTEST_SKIP() << "tshark is not installed (scripts/setup.sh installs it): the simulator's frames are not "
                        "checked against Wireshark's HART-IP dissector";
    const std::map<std::string, std::string> known = tshark->Fields("hart_ip");
    ASSERT_FALSE(known.empty()) << "this tshark has no HART-IP dissector";

    simtest::HartIpCapture capture;
    const std::vector<ExpectedPacket> expected = Capture(GetParam(), capture);
    frametest::TempFolder folder;
    capture.Write(folder.File("hart-ip.pcap"));
    std::vector<std::string> names;
    // All the dissector's fields are asked for, not just the expected ones; otherwise the check
    // for uncompared fields could not find anything.
    for (const auto& entry : known) names.push_back(entry.first);
    const std::vector<simtest::Tshark::Packet> decoded =
        tshark->Decode(folder.File("hart-ip.pcap"), "hart_ip", simtest::HartIpCapture::kHartIpPort, names);
    // Has to be fatal, since the loop below uses one index for both lists.
    ASSERT_EQ(decoded.size(), expected.size());

    std::size_t compared = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ExpectedPacket& packet = expected[i];
        for (const auto& [field, value] : packet.fields) {
            // Tells a field name this tshark does not know from a field it knows but did not
            // decode for the packet.
            EXPECT_TRUE(known.count(field)) << packet.what << ": this tshark has no field " << field;
            const auto shown = decoded[i].find(field);
            if (shown == decoded[i].end()) {
                ADD_FAILURE() << packet.what << ": " << field << " is not decoded; the device has " << value.text;
                continue;
            }
            EXPECT_TRUE(value.matches(shown->second))
                << packet.what << ": " << field << " shows " << shown->second << ", the device has " << value.text;
            ++compared;
        }
        for (const auto& [field, shown] : decoded[i]) {
            // Only the answer fields of such a request are excused; its header, address and
            // checksum fields must still have been expected.
            const bool misread = packet.requestDataMisread && field.rfind("hart_ip.pt.rsp.", 0) == 0;
            EXPECT_TRUE(packet.fields.count(field) || misread)
                << packet.what << ": " << field << " is decoded as " << shown << " but not compared";
        }
    }
    // Puts the number of compared fields into the test report, where a drop in coverage can be
    // seen even though the test passes.
    RecordProperty("ComparedFields", static_cast<int>(compared));
}

// The scenario's name becomes part of the test's name, so it must be unique and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scenarios, DecodedByTshark, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
