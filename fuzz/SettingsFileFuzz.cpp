// The DTM's settings file (XML/DTMSettings.xml beside the library) as the DTM reads it when it is
// created: whatever the file holds, reading it raises nothing (what cannot be read keeps its
// default), and the logger configuration built from it is a document the logger can load.
#include <fstream>

#include "dtm/device/DTMSettings.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "fuzz/FuzzCheck.h"
#include "tests/frame/TempFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fuzz;
    static const frametest::TempFolder folder;
    const std::string path = folder.File("DTMSettings.xml");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << Text(data, size);

    CDTMSettings settings;
    settings.Read(_bstr_t(path.c_str()));
    const _bstr_t configuration = settings.BuildLoggerConfiguration(_bstr_t(folder.Path().c_str()));
    if (!configuration.length()) return 0;
    const XmlDocument document = GetXMLLoader()->LoadFromString(configuration, false, GetNullNamespaceManager());
    Check(document.documentElement().nodeName() == L"Configuration", "the logger configuration is a document");
    return 0;
}
