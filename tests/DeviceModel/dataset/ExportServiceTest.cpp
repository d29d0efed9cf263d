// DTM variables in the frame's parameter document: the section written from the offline store,
// the DTM's own export read back without effect, values taken where the parameter's handling
// allows it or the frame grants write access.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>

#include "DeviceModel/dataset/ExportServiceBase.h"
#include "DeviceModel/parameters/NumericOptions.h"
#include "DeviceModel/parameters/NumericParameter.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/ValueTypes.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/xml/DTMParameterDocument.h"
#include "platform/xml/XmlNodeList.h"
#include "tests/DeviceModel/parameters/ParameterTestSupport.h"

namespace {

// Tests the export service, which writes offline parameter values into an XML parameter document
// and takes values back from one. The fixture keeps an online and an offline store with the same
// two parameters, one of them closed to writing. Document and Variable assemble the frame's XML as
// text, and Load turns it into the document object the exporter works on. An export changes that
// document in place, so the tests inspect its DOM afterwards. The two directions fail differently:
// reading raises an exception, while a failed export ends in the log.
constexpr std::int32_t kValue = 10;
constexpr std::int32_t kReadOnly = 11;

std::wstring Document(const std::wstring& variables)
{
    return L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
           L"<DtmDevice fdt:tag='GD-1'><ExportedVariables><fdt:DtmVariables name='DTM Variables'>" +
           variables + L"</fdt:DtmVariables></ExportedVariables></DtmDevice></FDT>";
}

// With an empty status the variable carries no access information, and the parameter's own
// handling decides whether the value is taken. A status element passed in follows the value inside
// the same variable.
std::wstring Variable(const std::wstring& name, const std::wstring& number, const std::wstring& status = L"")
{
    return L"<fdt:DtmVariable name='" + name + L"'><fdt:Value><fdt:Variant dataType='int'><fdt:NumberData number='" +
           number + L"'/></fdt:Variant></fdt:Value>" + status + L"</fdt:DtmVariable>";
}

class ExportTest : public testing::Test {
protected:
    // Both stores hold the same ids, and the online store (2) is selected on purpose: the export
    // has to reach the offline store (1) by itself and leave the selection as it was. The names
    // are registered in the lookup because a document identifies its variables by name, not by id.
    ExportTest()
    {
        GetLanguageSupport()->Clear();
        for (CVirtualMemory* store : {&online, &offline}) {
            CParameterFactory factory(store, &services);
            factory.CreateNumericParameter(kValue, L"value", EUInt8);
            factory.CreateNumericParameter(kReadOnly, L"reading", EUInt8);
            // Handling 0 is what makes "reading" refuse a value that comes without write access
            // from the frame.
            store->GetPrimitiveParameter(kReadOnly)->SetHandling(0);
        }
        stores.AddVirtualMemory(&online, 2);
        stores.AddVirtualMemory(&offline, 1);
        stores.SelectVirtualMemory(2);
        services.lookup.RegisterName(kValue, L"value");
        services.lookup.RegisterName(kReadOnly, L"reading");
        // Only the offline store gets the 7, so finding 7 in the exported document shows which
        // store was read.
        offline.GetPrimitiveParameter(kValue)->GetValueWrapper()->SetUInt8(7);
        EXPECT_TRUE(exporter.AddExportedParameter(kValue));
        EXPECT_TRUE(exporter.AddExportedParameter(kReadOnly));
        // An id can be put on the export list once; the repeat is refused.
        EXPECT_FALSE(exporter.AddExportedParameter(kValue));
    }
    // The returned pointer owns the document. Where a test passes *Load(...) directly, the
    // temporary lives until the end of that full expression, which covers the exporter's call.
    std::unique_ptr<CDTMParameterDocument> Load(const std::wstring& text)
    {
        std::unique_ptr<CDTMParameterDocument> document(CreateDTMParameterDocument());
        document->LoadTemplate(text.c_str());
        return document;
    }
    int Offline(std::int32_t id) { return offline.GetPrimitiveParameter(id)->GetValueWrapper()->GetUInt8(); }

    FakeCommonServices services;
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CParameters stores;
    CHARTExportService exporter{&services, &stores};
};

TEST_F(ExportTest, TheSectionIsWrittenFromTheOfflineStoreAndReadsBackWithoutEffect)
{
    // The stale variable shows that an export replaces the old section: afterwards there is still
    // one section, and the stale name is gone.
    auto document = Load(Document(Variable(L"stale", L"1")));
    exporter.ExportVariables(*document);
    XmlDocument dom = document->GetDOMDocument();
    EXPECT_EQ(dom.selectNodes(L"//ExportedVariables").length(), 1);
    EXPECT_FALSE(dom.selectSingleNode(L"//fdt:DtmVariable[@name='stale']"));
    const XmlNode value = dom.selectSingleNode(L"//fdt:DtmVariable[@name='value']");
    ASSERT_TRUE(value);
    EXPECT_EQ(value.selectSingleNode(L"fdt:Value/fdt:Variant/@dataType").text(), L"int");
    // One byte, the size of the EUInt8 type the parameter was created with.
    EXPECT_EQ(value.selectSingleNode(L"fdt:Value/fdt:Variant/@byteLength").text(), L"1");
    EXPECT_EQ(value.selectSingleNode(L".//fdt:NumberData/@number").text(), L"7");
    EXPECT_EQ(value.selectSingleNode(L"fdt:StatusInformation/@writeAccess").text(), L"0");
    EXPECT_TRUE(dom.selectSingleNode(L"//fdt:DtmVariable[@name='reading']"));
    EXPECT_EQ(stores.GetCurrentVirtualMemoryId(), 2) << "the selected store stays";

    // The document still says 7 while the store now says 3. If the read took the exported value,
    // the store would return to 7.
    offline.GetPrimitiveParameter(kValue)->GetValueWrapper()->SetUInt8(3);
    exporter.ReadExportedParameters(*document);
    EXPECT_EQ(Offline(kValue), 3) << "every exported variable carries writeAccess 0";
}

TEST_F(ExportTest, ValuesAreTakenOnlyWhereTheParameterAllowsIt)
{
    // No status is given here, so the 9 is taken on the strength of the parameter's default
    // handling alone.
    exporter.ReadExportedParameters(*Load(Document(Variable(L"value", L"9"))));
    EXPECT_EQ(Offline(kValue), 9);

    // Each case starts with a good value of 12, followed by a variable that fails. The read-only
    // case adds a 13 after the failure, which would show up in the store if reading went on. An
    // access value of "yes" is an error even though the parameter itself may be written, and a
    // read-only refusal carries an empty description.
    const struct {
        const char* name;
        std::wstring variables;
        std::wstring error;
    } refused[] = {
        {"read-only", Variable(L"value", L"12") + Variable(L"reading", L"5") + Variable(L"value", L"13"), L""},
        {"unknown", Variable(L"value", L"12") + Variable(L"nothing", L"5"), L"Unknown parameter nothing"},
        {"bad access",
         Variable(L"value", L"12") +
             Variable(L"value", L"5", L"<fdt:StatusInformation readAccess='1' writeAccess='yes'/>"),
         L"Error setting the parameter for an unknown reason."},
    };
    // Without a language the built-in English texts are told.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // Starting again from 1 makes the 12 checked below the work of this case and not left over
        // from the previous one.
        offline.GetPrimitiveParameter(kValue)->GetValueWrapper()->SetUInt8(1);
        try {
            exporter.ReadExportedParameters(*Load(Document(c.variables)));
            ADD_FAILURE() << "taken";
        } catch (const CBaseException& error) {
            EXPECT_EQ(std::wstring(error.GetDescription().str()), c.error);
        }
        EXPECT_EQ(Offline(kValue), 12) << "the variable before the failure stays set, none after it";
        EXPECT_EQ(Offline(kReadOnly), 0);
    }
}

// The frame may grant write access: "1" or "true" sets even a parameter the device only reads.
TEST_F(ExportTest, TheFramesWriteAccessSetsAReadParameter)
{
    for (const wchar_t* access : {L"1", L"true"}) {
        // Without this reset the 5 from the first pass would still be there and hide a failure
        // with "true".
        offline.GetPrimitiveParameter(kReadOnly)->GetValueWrapper()->SetUInt8(0);
        const std::wstring status =
            std::wstring(L"<fdt:StatusInformation readAccess='1' writeAccess='") + access + L"'/>";
        exporter.ReadExportedParameters(*Load(Document(Variable(L"reading", L"5", status))));
        EXPECT_EQ(Offline(kReadOnly), 5) << _bstr_t(access).utf8();
    }
}

// A range bound is written as the parameter writes its limits, an open bound as the limit of its
// type; a section the frame's document held besides the one replaced takes the variables.
TEST_F(ExportTest, RangesAreTheParametersOwnTextsAndASecondSectionIsReused)
{
    auto* value = dynamic_cast<CNumericParameter*>(offline.GetPrimitiveParameter(kValue));
    ASSERT_NE(value, nullptr);
    // The lower bound 5 is written as it stands. The largest double marks the upper bound as open,
    // so the type's own limit of 255 is expected in the document.
    value->SetRanges(new CNumericRange(nullptr, 5, std::numeric_limits<double>::max()));  // open above
    auto document = Load(
        L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<DtmDevice fdt:tag='GD-1'><ExportedVariables/><ExportedVariables>"
        L"<fdt:DtmVariables name='Frame list'/></ExportedVariables></DtmDevice></FDT>");
    exporter.ExportVariables(*document);
    XmlDocument dom = document->GetDOMDocument();
    // Two sections go in and one comes out: the empty first one is dropped, and the second keeps
    // its list together with the frame's name for it.
    ASSERT_EQ(dom.selectNodes(L"//ExportedVariables").length(), 1);
    EXPECT_EQ(dom.selectNodes(L"//fdt:DtmVariables").length(), 1);
    EXPECT_EQ(dom.selectSingleNode(L"//fdt:DtmVariables/@name").text(), L"Frame list");
    const XmlNode range = dom.selectSingleNode(L"//fdt:DtmVariable[@name='value']/fdt:Ranges/fdt:Range");
    ASSERT_TRUE(range) << dom.xml();
    EXPECT_EQ(range.selectSingleNode(L"fdt:LowerRange/fdt:NumberData/@number").text(), L"5");
    EXPECT_EQ(range.selectSingleNode(L"fdt:UpperRange/fdt:NumberData/@number").text(), L"255");

    // A section without its list gets one, named.
    auto bare = Load(
        L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<DtmDevice fdt:tag='GD-1'><ExportedVariables/><ExportedVariables/></DtmDevice></FDT>");
    exporter.ExportVariables(*bare);
    EXPECT_EQ(bare->GetDOMDocument().selectSingleNode(L"//ExportedVariables/fdt:DtmVariables/@name").text(),
              L"DTM Variables");
    // The variables must land in the newly made list; a named but empty list would not be enough.
    EXPECT_TRUE(bare->GetDOMDocument().selectSingleNode(L"//fdt:DtmVariable[@name='value']"));
}

// A parameter whose text fails with an error of no system kind.
class BrokenParameter : public TestByteParameter {
public:
    using TestByteParameter::TestByteParameter;
    // The export needs the engineering text of a parameter, so this exception strikes in the
    // middle of writing the section.
    std::wstring GetEngineeringValue() const override { throw std::runtime_error("broken"); }
};

// A failed export is logged once, with the detail of a system exception only.
TEST_F(ExportTest, AFailedExportLogsTheDetailOfASystemExceptionOnly)
{
    offline.AddParameter(new BrokenParameter(L"broken", &offline, 12), 12);
    // A separate exporter with parameter 12 as its only entry, so the logged error can come from
    // no other parameter.
    CHARTExportService broken{&services, &stores};
    broken.AddExportedParameter(12);
    // Entries from the setup are dropped so that the count of one below belongs to this export.
    services.logger.entries.clear();
    // The call returns normally although the parameter throws, so a caller learns of the failure
    // from the log and not from an exception.
    broken.ExportVariables(*Load(Document(L"")));
    ASSERT_EQ(services.logger.entries.size(), 1u);
    EXPECT_EQ(services.logger.entries[0].description, L"Error during export variables in parameter document.");
    EXPECT_EQ(services.logger.entries[0].text, L"");

    services.logger.entries.clear();
    // This document has no DtmDevice element to hold the section, which makes the export fail with
    // a system exception whose detail reaches the log text.
    exporter.ExportVariables(*Load(L"<FDT xmlns='x-schema:DTMParameterSchema.xml'><Other/></FDT>"));
    ASSERT_EQ(services.logger.entries.size(), 1u);
    EXPECT_NE(services.logger.entries[0].text, L"") << "a system exception's detail is kept";
}

}  // namespace
