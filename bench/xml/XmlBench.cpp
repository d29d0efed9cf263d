// Loading a 100 KB FDT parameter document and running 1,000 selections of the forms the
// system uses on it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/xml/Xml.h"

namespace {

// SetProperty takes these as one space-separated list. Of the five prefixes the selections below
// use only fdt.
constexpr const wchar_t* kNamespaces =
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' "
    L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml' "
    L"xmlns:ops='x-schema:FDTOperationPhaseSchema.xml' ";

// A parameter document with its device type, bus information and exported variables, grown
// to about 100 KB by the number of variables.
std::wstring ParameterDocument(std::size_t targetBytes)
{
    std::wstring text =
        L"<?xml version='1.0'?>\n"
        L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'"
        L" fdt:dataSetState='allDataLoaded' fdt:storageState='persistent' fdt:modifiedInDevice='false'>\n"
        L"  <fdt:DtmDeviceType fdt:id='QuillonGD'><fdt:VersionInformation name='Quillon' vendor='Acme'"
        L" version='1.0' date='2024-01-01'/><fdt:BusCategories><fdt:BusCategory busCategory='036D1498'>"
        L"<fdt:CommunicationTypeEntry communicationType='required'/></fdt:BusCategory></fdt:BusCategories>"
        L"</fdt:DtmDeviceType>\n"
        L"  <DtmDevice fdt:tag='GD-101' fdt:id='dev1'>\n"
        L"    <BusInformation><SlaveAddress slaveAddress='3' fdt:readAccess='yes' fdt:writeAccess='yes'/>"
        L"</BusInformation>\n    <ExportedVariables>\n      <fdt:DtmVariables name='DTM Variables'>\n";
    const std::wstring tail = L"      </fdt:DtmVariables>\n    </ExportedVariables>\n  </DtmDevice>\n</FDT>\n";
    // The size test counts the tail and runs before each variable, so the finished text reaches
    // the target and overshoots it by less than one variable. At roughly 300 characters each, 100
    // KB gives about 340 variables, so param150 exists. A target smaller than head and tail gives
    // a document without variables.
    for (int i = 0; text.size() + tail.size() < targetBytes; ++i) {
        std::wstring n = std::to_wstring(i);
        text += L"        <fdt:DtmVariable name='param" + n + L"' descriptor='Parameter " + n +
                L"' dataType='float' fdt:id='v" + n + L"'>\n"
                L"          <fdt:Value><fdt:Variant><fdt:NumberData value='" + std::to_wstring(i * 0.25) +
                L"'/></fdt:Variant></fdt:Value>\n"
                L"          <fdt:Unit><fdt:EnumeratorEntry index='1' name='ppm'/></fdt:Unit>\n"
                L"        </fdt:DtmVariable>\n";
    }
    return text + tail;
}

const std::wstring& Document()
{
    // Built on the first call and then shared, so later loads do not pay for the string building.
    static const std::wstring text = ParameterDocument(100 * 1024);
    return text;
}

// The selections: absolute and relative paths, "//", indexes, attributes with and without
// declared prefixes, predicates and unions; run round-robin to 1,000.
struct Selection {
    const wchar_t* expression;
    bool fromDevice;  // relative to DtmDevice instead of the document
};
// Two entries find nothing on purpose of the data: every generated variable has a dataType, and
// the document holds no LowerRawValue or UpperRawValue. They measure a search that ends empty.
const Selection kSelections[] = {
    {L"//DtmDevice/@fdt:tag", false},
    {L"/FDT/*/@fdt:id", false},
    {L"//fdt:DtmDeviceType/fdt:VersionInformation/@name", false},
    {L"//fdt:DtmVariable[@name='param150']/fdt:Value/fdt:Variant/fdt:NumberData/@value", false},
    {L"//fdt:DtmVariable[37]", false},
    {L".//fdt:DtmVariable[not(@dataType)]", true},
    {L"./BusInformation/SlaveAddress/@slaveAddress", true},
    {L"//FDT/@fdt:dataSetState", false},
    {L"//fdt:BusCategory[fdt:CommunicationTypeEntry/@communicationType='required']", false},
    {L"(//fdt:LowerRawValue|//fdt:UpperRawValue)", false},
};

XmlDocument LoadDocument()
{
    XmlDocument doc = XmlDocument::Create();
    // A document that does not load throws here; otherwise the benchmarks would time selections on
    // an empty tree.
    if (!doc.loadXML(Document().c_str())) throw std::runtime_error("benchmark document does not load");
    doc.setProperty(L"SelectionNamespaces", kNamespaces);
    return doc;
}

// Even steps fetch a single node and add 0 or 1, odd steps fetch a list and add its length. With
// ten entries the parity follows the table position: entry 0 is always a single selection and
// entry 3 always a list, each run 100 times in 1,000. An odd number of entries would make each one
// alternate between the two forms.
long RunSelections(const XmlDocument& doc, int count)
{
    // Looked up once per run, so the relative selections do not include the search for their
    // context.
    XmlNode device = doc.selectSingleNode(L"//DtmDevice");
    long found = 0;
    for (int i = 0; i < count; ++i) {
        const Selection& s = kSelections[i % std::size(kSelections)];
        const XmlNode& context = s.fromDevice ? device : static_cast<const XmlNode&>(doc);
        found += i % 2 ? context.selectNodes(s.expression).length() : (context.selectSingleNode(s.expression) ? 1 : 0);
    }
    return found;
}

void BM_Load100KB(benchmark::State& state)
{
    for (auto _ : state) {
        // The document is also destroyed within the iteration, so the time covers building and
        // freeing the tree.
        XmlDocument doc = LoadDocument();
        benchmark::DoNotOptimize(doc);
    }
    // Counts one byte per character, which is what this all-ASCII text would take in UTF-8.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Document().size()));
}
BENCHMARK(BM_Load100KB)->Unit(benchmark::kMillisecond);

void BM_Selections1000(benchmark::State& state)
{
    // Loaded before the timed loop, so only the selections are measured.
    XmlDocument doc = LoadDocument();
    for (auto _ : state) benchmark::DoNotOptimize(RunSelections(doc, 1000));
}
BENCHMARK(BM_Selections1000)->Unit(benchmark::kMillisecond);

void BM_LoadAndSelections1000(benchmark::State& state)
{
    for (auto _ : state) {
        XmlDocument doc = LoadDocument();
        benchmark::DoNotOptimize(RunSelections(doc, 1000));
    }
}
BENCHMARK(BM_LoadAndSelections1000)->Unit(benchmark::kMillisecond);

void BM_Write100KB(benchmark::State& state)
{
    XmlDocument doc = LoadDocument();
    for (auto _ : state) benchmark::DoNotOptimize(doc.xml());
}
BENCHMARK(BM_Write100KB)->Unit(benchmark::kMillisecond);

}  // namespace
