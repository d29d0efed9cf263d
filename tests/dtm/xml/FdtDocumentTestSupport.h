// Helpers of the FDT document tests: a status double of the DTM, the frame's schema sets, and
// comparisons of documents.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/NullDTMStatus.h"
#include "platform/com/Bstr.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"
#include "platform/xml/XmlSchemaCache.h"

// Texts in failure messages.
inline void PrintTo(const _bstr_t& text, std::ostream* out) { *out << '"' << text.utf8() << '"'; }

namespace fdtdocs {

// The code of the CBaseException that the call raises; 0 when it raises none.
WORD ErrorOf(const std::function<void()>& call);

// The DTM's status as the documents read it; every field is the test's to set.
class StatusDouble : public quillon::test::NullDTMStatus {
public:
    LONG state = 0;
    LONG fdtVersion = 0;
    LONG dataSetState = 0;
    bool modifiedInDevice = false;
    _bstr_t tag = L"GD-101";

    void SetState(LONG newState, bool, const _bstr_t&) override { state = newState; }
    void SetDataSetState(LONG value) override { dataSetState = value; }
    LONG GetState() override { return state; }
    LONG GetDataSetState() override { return dataSetState; }
    _bstr_t GetTag() override { return tag; }
    _bstr_t GetSystemTag() override { return tag; }
    _bstr_t GetVersionInfo() override { return _bstr_t(); }
    LONG GetFdtVersion() override { return fdtVersion; }
    _bstr_t GetStatusText() override { return _bstr_t(); }
    void SetIsModifiedInDevice(bool modified) override { modifiedInDevice = modified; }
    bool GetIsModifiedInDevice() override { return modifiedInDevice; }
};

// The HART protocol.
constexpr const wchar_t* kHart = L"036D1498-387B-11D4-86E1-00E0987270B9";

// A device type (fdt:DtmDeviceType with its own declaration) whose children are given as text.
inline _bstr_t DeviceTypeWith(const std::wstring& children)
{
    return L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>" + children + L"</fdt:DtmDeviceType>";
}

// The frame's schema folders.
constexpr const char* kFdt121 = "FDT1.2.1";
constexpr const char* kFdt12 = "FDT1.2";

// The schemas of one of the frame's folders (read once per process).
std::shared_ptr<XmlSchemaCache> FdtSchemaSet(const std::string& folder);

// Success when the text loads and validates against the schema folder; the failure names the
// validator's reason.
::testing::AssertionResult IsValidAgainst(const _bstr_t& xml, const std::string& folder);

// The process-wide loader validates with the schema folder while the object lives.
class LoaderSchemas {
public:
    explicit LoaderSchemas(const std::string& folder = kFdt121);
    ~LoaderSchemas();
    LoaderSchemas(const LoaderSchemas&) = delete;
    LoaderSchemas& operator=(const LoaderSchemas&) = delete;
};

// A document of the text, without validation; throws when it does not parse.
XmlDocument Parse(const _bstr_t& xml);

// The element names of the tree in document order, each indented by its depth.
std::vector<std::wstring> Outline(const XmlNode& node);
// The qualified names of the element children of the node, in order.
std::vector<std::wstring> ChildNames(const XmlNode& node);

// The same elements in the same order, and the same attribute data (the XML comparer).
::testing::AssertionResult SameDocument(const _bstr_t& expected, const _bstr_t& actual);

// The value of the attribute that the selection finds in the text; "<none>" when it finds none.
std::wstring Select(const _bstr_t& xml, const wchar_t* xpath);
// How many nodes the selection finds in the text.
long Count(const _bstr_t& xml, const wchar_t* xpath);

}  // namespace fdtdocs
