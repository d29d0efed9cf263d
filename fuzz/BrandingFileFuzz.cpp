// The DTM's device information file (XML/DTMInfo.xml with its DTMBrandingData beside the library)
// as a new Quillon DTM reads it when it is created: the DTM is made (or refuses to be, with
// E_FAIL), the frame starts it new, reads its information and offers it the first device type
// the information lists. Every call answers through its result, an information document given is
// a document, and the DTM releases.
#include <filesystem>
#include <fstream>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "frame/FdtDocuments.h"
#include "frame/FrameError.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFrame.h"
#include "platform/com/Bstr.h"
#include "tests/frame/TempFolder.h"

namespace fuzz {
namespace {

// The DTMs' data folder: the source tree's settings and language files, the input's device
// information file.
const frametest::TempFolder& DataFolder()
{
    static const frametest::TempFolder folder;
    return folder;
}

std::string BrandingFile() { return DataFolder().File("XML/DTMInfo.xml"); }

void StartNew(frame::DtmSession& dtm)
{
    try {
        dtm.InitNew();
        dtm.Environment();
        const std::wstring information = dtm.Information();
        try {
            GetXMLLoader()->LoadFromString(information.c_str(), false, GetNullNamespaceManager());
        } catch (const CBaseException&) {
            Fail("the DTM's information is a document: " + WideToUtf8(information));
        }
        dtm.InitNew(frame::FirstDeviceType(information));
        dtm.Config(FuzzFrame::UserInformation());
    } catch (const frame::FrameError&) {
        // A call the DTM refused, or information without a device type: its own error path.
    }
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    namespace fs = std::filesystem;
    using namespace fuzz;
    const fs::path source(QUILLON_SOURCE_DIR);
    fs::create_directories(DataFolder().File("XML"));
    fs::copy_file(source / "XML" / "DTMSettings.xml", DataFolder().File("XML/DTMSettings.xml"));
    fs::copy(source / "NLS", DataFolder().File("NLS"), fs::copy_options::recursive);
    fs::copy_file(source / "XML" / "DTMInfo.xml", BrandingFile());
    FuzzFrame::UseDataFolder(DataFolder().Path());
    FuzzFrame::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fuzz;
    std::ofstream(BrandingFile(), std::ios::binary | std::ios::trunc) << Text(data, size);
    FuzzFrame fuzzFrame;
    std::unique_ptr<frame::DtmSession> dtm;
    try {
        dtm = fuzzFrame.Create();
    } catch (const frame::FrameError&) {
        return 0;  // a DTM that cannot work refuses to be made
    }
    StartNew(*dtm);
    try {
        dtm->Release();
    } catch (const frame::FrameError& e) {
        Fail(std::string("the DTM releases: ") + e.what());
    }
    return 0;
}
