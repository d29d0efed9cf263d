#include "frame/DocumentationStep.h"

#include "frame/FdtDocuments.h"
#include "frame/FrameError.h"
#include "frame/HartDocuments.h"
#include "frame/Installation.h"
#include "frame/Project.h"
#include "platform/com/Bstr.h"
#include "platform/xml/XmlDocument.h"

namespace frame {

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
    const auto schemas = LoadSchemaFolder(SchemaFolder(options));
    for (const long functionId : ids) {
        job.step = "documentation of function " + std::to_string(functionId);
        const std::wstring text = session.Documentation(functionId);
        if (text.empty()) throw FrameError("the DTM gives no documentation");
        XmlDocument document = XmlDocument::Create();
        document.setSchemas(schemas);
        document.setValidateOnParse(true);
        if (!document.loadXML(text.c_str()))
            throw FrameError("the documentation does not match the FDT schemas: " +
                             WideToUtf8(document.parseError().reason));
        const XmlNode title = document.selectSingleNode(L"/FDT/@title");
        job.report.Note("documentation of function " + std::to_string(functionId) + " (" +
                        (title ? WideToUtf8(title.text()) : std::string("untitled")) +
                        "): " + std::to_string(text.size()) + " characters, valid");
        if (!options.documentationOutput.empty()) {
            job.step = "writing the documentation to " + options.documentationOutput;
            const std::string utf8 = WideToUtf8(text);
            ReplaceFile(Utf8ToWide(options.documentationOutput),
                        std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()));
            job.report.Note("documentation of function " + std::to_string(functionId) + " written to " +
                            options.documentationOutput);
        }
    }
}

}  // namespace frame
