#include "frame/DocumentationStep.h"

#include <algorithm>

#include "frame/FdtDocuments.h"
#include "frame/FrameError.h"
#include "frame/HartDocuments.h"
#include "frame/Installation.h"
#include "frame/Project.h"
#include "frame/SetRules.h"
#include "frame/Text.h"
#include "platform/com/Bstr.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"

namespace frame {

namespace {

// The names of the values the document marks as not read, each once, in document order.
std::vector<std::string> NotRead(const XmlDocument& document)
{
    std::vector<std::string> names;
    const XmlNodeList variables = document.selectNodes(L"//DocumentVariable");
    for (long i = 0; i < variables.length(); ++i) {
        const XmlNode flag = variables.item(i).getAttributeNode(L"fdt:statusFlag");
        const XmlNode name = variables.item(i).getAttributeNode(L"fdt:name");
        if (!flag || flag.text() != L"invalid" || !name) continue;
        const std::string text = PrintableText(name.text());
        if (std::find(names.begin(), names.end(), text) == names.end()) names.push_back(text);
    }
    return names;
}

}  // namespace

void Documentation(JobContext& job, DtmSession& session, const std::wstring& functions)
{
    const FrameOptions& options = job.options;
    std::vector<long> ids = options.documentation;
    if (ids.empty() && options.day &&
        job.Offered(session, IDtmDocumentation::iid, "IDtmDocumentation", "documentation")) {
        const std::vector<long> offered = FunctionIds(functions);
        if (offered.empty())
            job.report.Note("the DTM lists no function to document");
        else
            ids.push_back(offered.front());
    }
    if (ids.empty()) return;
    const SchemaPlace place = SchemaFolder(options);
    const auto schemas = LoadSchemaFolder(place.path, place.shown);
    for (const long functionId : ids) {
        job.step = "documentation of function " + std::to_string(functionId);
        const std::wstring text = session.Documentation(functionId);
        if (text.empty()) throw FrameError("the DTM gives no documentation");
        XmlDocument document = XmlDocument::Create();
        document.setSchemas(schemas);
        document.setValidateOnParse(true);
        if (!document.loadXML(text.c_str()))
            throw FrameError("the documentation does not match the FDT schemas: " +
                             PrintableText(document.parseError().reason));
        const XmlNode title = document.selectSingleNode(L"/FDT/@title");
        job.report.Note("documentation of function " + std::to_string(functionId) + " (" +
                        (title ? PrintableText(title.text()) : std::string("untitled")) +
                        "): " + std::to_string(text.size()) + " characters, valid");
        if (!options.documentationOutput.empty()) {
            job.step = "writing the documentation to " + PrintableText(options.documentationOutput);
            const std::string utf8 = WideToUtf8(text);
            // Through the file the job's start judged, in the folder it found: never the path again.
            // What is at its name there now is replaced; a link put there since is never followed.
            if (!job.output) throw FrameError("--output was not judged before the job began");
            const FileTarget now = AsItIsNow(*job.output);
            std::string why = now.kind == FileKind::Other && now.exists
                                  ? "a symbolic link was put at " + PrintableText(now.path) +
                                        " since the job judged the file there; it is not followed, and nothing is "
                                        "written"
                                  : std::string();
            if (why.empty())
                why = ReplaceFileContents(now,
                                          std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()));
            if (!why.empty())
                throw FrameError("cannot write " + PrintableText(options.documentationOutput) + ": " + why);
            job.report.Note("documentation of function " + std::to_string(functionId) + " written to " +
                            PrintableText(options.documentationOutput));
        }
        // A printout of the device's values with values the device did not give is no printout of
        // the device: written as it is, with those values marked, and the job fails naming them.
        job.step = "documentation of function " + std::to_string(functionId);
        if (const std::vector<std::string> unread = NotRead(document); !unread.empty())
            throw FrameError("not read from the device, and printed as not read: " + JoinedNames(unread));
    }
}

}  // namespace frame
