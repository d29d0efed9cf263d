/*
 * Wraps HART frames in hand-built HART-IP, UDP and IPv4 headers and keeps the finished packets in
 * memory until they are written out as a pcap file. Requests and responses both go through Add,
 * which builds the message, records its length and sequence number and has UdpPacket put the
 * network headers in front. A request advances the shared sequence number and a response reuses
 * it, so a response has to be added before the next request.
 */
#include "tests/sim/HartIpCapture.h"

#include <fstream>
#include <stdexcept>

namespace simtest {

namespace {
constexpr std::uint8_t kVersion = 1, kRequest = 0, kResponse = 1, kPassThrough = 3;
constexpr std::uint16_t kHostPort = 40000;
constexpr std::uint8_t kHost[] = {127, 0, 0, 1}, kDevice[] = {127, 0, 0, 2};
constexpr std::uint32_t kLinkTypeRawIp = 101;

void Append16(sim::Bytes& out, std::uint32_t value) { sim::AppendUnsigned(out, value, 2); }

// pcap's own headers are in the writer's byte order, which the magic number tells the reader.
void AppendLittle(sim::Bytes& out, std::uint32_t value, int width)
{
    // Lowest byte first: 0xA1B2C3D4 with width 4 comes out as D4 C3 B2 A1.
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint16_t InternetChecksum(sim::ByteView header)
{
    // One's complement sum of the 16-bit words, with the carries folded back in: 0x1FFFE becomes
    // 0xFFFF. The header's own checksum bytes must still be zero when this runs.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < header.size(); i += 2) sum += sim::ReadUnsigned(header.subspan(i, 2));
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

sim::Bytes UdpPacket(bool fromHost, sim::ByteView payload)
{
    const std::uint16_t sourcePort = fromHost ? kHostPort : HartIpCapture::kHartIpPort;
    const std::uint16_t destinationPort = fromHost ? HartIpCapture::kHartIpPort : kHostPort;
    const std::size_t udpLength = 8 + payload.size();
    sim::Bytes packet{0x45, 0};  // IPv4, 20-byte header, no service class
    Append16(packet, static_cast<std::uint32_t>(20 + udpLength));
    packet.insert(packet.end(), {0, 0, 0, 0, 64, 17, 0, 0});  // id, no fragments, TTL 64, UDP, checksum to come
    // Both addresses must stay arrays of one size, or the conditional would decay to a pointer and
    // std::begin would not compile.
    packet.insert(packet.end(), std::begin(fromHost ? kHost : kDevice), std::end(fromHost ? kHost : kDevice));
    packet.insert(packet.end(), std::begin(fromHost ? kDevice : kHost), std::end(fromHost ? kDevice : kHost));
    const std::uint16_t checksum = InternetChecksum(sim::ByteView(packet).first(20));
    packet[10] = static_cast<std::uint8_t>(checksum >> 8);
    packet[11] = static_cast<std::uint8_t>(checksum);
    Append16(packet, sourcePort);
    Append16(packet, destinationPort);
    Append16(packet, static_cast<std::uint32_t>(udpLength));
    Append16(packet, 0);  // no UDP checksum, which IPv4 allows
    packet.insert(packet.end(), payload.begin(), payload.end());
    return packet;
}
}  // namespace

void HartIpCapture::AddRequest(sim::ByteView frame)
{
    // Advanced before use, so the first request carries 1; after 65535 the number wraps to 0.
    ++sequence_;
    Add(true, kRequest, frame);
}

void HartIpCapture::AddResponse(sim::ByteView frame) { Add(false, kResponse, frame); }

void HartIpCapture::Add(bool fromHost, std::uint8_t messageType, sim::ByteView frame)
{
    sim::Bytes message{kVersion, messageType, kPassThrough, 0};
    Append16(message, sequence_);
    // The length counts the 8 header bytes too: a 10-byte frame gives 18, inside a UDP length of
    // 26 and an IPv4 length of 46.
    Append16(message, static_cast<std::uint32_t>(8 + frame.size()));
    message.insert(message.end(), frame.begin(), frame.end());
    // The three lists grow together, so one index finds a packet, its length and its number.
    messageLengths_.push_back(message.size());
    sequenceNumbers_.push_back(sequence_);
    packets_.push_back(UdpPacket(fromHost, message));
}

std::size_t HartIpCapture::MessageLength(std::size_t packet) const { return messageLengths_.at(packet); }

std::uint16_t HartIpCapture::SequenceNumber(std::size_t packet) const { return sequenceNumbers_.at(packet); }

void HartIpCapture::Write(const std::string& path) const
{
    sim::Bytes file;
    AppendLittle(file, 0xA1B2C3D4, 4);  // microsecond time stamps
    AppendLittle(file, 2, 2);
    AppendLittle(file, 4, 2);
    AppendLittle(file, 0, 4);  // time zone
    AppendLittle(file, 0, 4);  // accuracy
    AppendLittle(file, 65535, 4);
    AppendLittle(file, kLinkTypeRawIp, 4);
    for (std::size_t i = 0; i < packets_.size(); ++i) {
        AppendLittle(file, static_cast<std::uint32_t>(i), 4);  // one packet a second
        AppendLittle(file, 0, 4);
        // Captured and original length are equal, as no packet is cut short.
        AppendLittle(file, static_cast<std::uint32_t>(packets_[i].size()), 4);
        AppendLittle(file, static_cast<std::uint32_t>(packets_[i].size()), 4);
        file.insert(file.end(), packets_[i].begin(), packets_[i].end());
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // A failed open or write leaves the stream in a failed state, so this one check covers both.
    if (!out.flush()) throw std::runtime_error("cannot write the capture file " + path);
}

}  // namespace simtest
