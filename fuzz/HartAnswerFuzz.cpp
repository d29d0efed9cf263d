// The HART answer bytes the device gives, as the DTM reads them from the frame's channel: one
// answer of a connect and upload (RunGarbledUpload) carries the input's bytes instead of the
// device's own. The input's first byte says which transaction (counted from the connect's first)
// meets them; the rest are the answer's response code, device status and data, put on the
// simulated channel by the device's garbling fault.
#include "fuzz/FuzzCheck.h"
#include "fuzz/GarbledUpload.h"
#include "sim/Fault.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::FuzzFrame::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fuzz;
    if (size == 0) return -1;
    FuzzFrame fuzzFrame;
    sim::QuillonDevice& device = fuzzFrame.Host().Device();
    device.InjectFault(sim::Fault::Garbled(sim::Bytes(data + 1, data + size)).After(data[0] % kUploadTransactions));
    RunGarbledUpload(fuzzFrame, [&] { device.ClearFaults(); });
    return 0;
}
