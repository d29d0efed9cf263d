/*
 * Turns the XML texts a DTM hands to the frame into values and printable lines, and builds the XML
 * texts the frame hands back. The functions keep no state between calls: each takes text, works on
 * a DOM document of its own and returns plain values or new text. An XML reader goes through Load,
 * which parses the text and binds the selection prefixes, and then picks nodes by XPath, mostly
 * through Value, which turns whatever is absent into an empty text. Readers of FDT documents run
 * inside Guarded, so that a DOM error reaches the caller as a FrameError. Text meant for the user
 * passes PrintableText on its way into a line.
 */
#include "frame/FdtDocuments.h"

#include <algorithm>
#include <cwchar>
#include <optional>
#include <set>

#include "dtm/interfaces/NotificationIds.h"
#include "frame/FrameError.h"
#include "frame/Text.h"
#include "platform/com/ComError.h"
#include "platform/xml/Xml.h"

namespace frame {

namespace {

// The prefixes that the XPath selections below may use. A selection matches by the URI bound here,
// so a DTM's document may use other prefixes or a default namespace for the same schema. A
// selection with a prefix that is not in this list fails, so a new schema needs its entry here
// first.
constexpr wchar_t kNamespaces[] =
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' "
    L"xmlns:func='x-schema:DTMFunctionsSchema.xml' xmlns:msg='x-schema:FDTUserMessageSchema.xml' "
    L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml'";

// Parses the text and readies the document for prefixed selections; `what` only names the document
// in the error message. An empty text has no root element and is refused like any other text that
// is not well-formed.
XmlDocument Load(const std::wstring& text, const char* what)
{
    XmlDocument document = XmlDocument::Create();
    // Only well-formedness is asked for, not agreement with a schema. Elements and attributes can
    // therefore be missing in a loaded document, and the readers have to cope with that.
    document.setValidateOnParse(false);
    // loadXML reports a syntax error by its return value, not by an exception, so Guarded would
    // not notice it; the reason has to be fetched from parseError here.
    if (!document.loadXML(_bstr_t(text)))
        throw FrameError(std::string(what) + " is not XML (" + PrintableText(document.parseError().reason) + ")");
    document.setProperty(L"SelectionNamespaces", _variant_t(kNamespaces));
    return document;
}

// A null node, a selection that finds nothing and an empty attribute all give the empty text.
// Callers can chain optional parts without checks, but one that must tell "missing" from "empty"
// has to select the node itself, as TagOf does.
std::wstring Value(const XmlNode& node, const wchar_t* selection)
{
    XmlNode found = node ? node.selectSingleNode(selection) : XmlNode();
    return found ? found.text() : std::wstring();
}

// A decimal number that is the whole text; none for anything else.
std::optional<long> WholeNumber(const std::wstring& text)
{
    wchar_t* end = nullptr;
    // wcstol stops at the first character that is no digit, so `end` shows whether the whole text
    // was used: "12" gives 12, while "12a" leaves `end` at the "a" and gives none. The empty text
    // needs its own test, because there `end` already stands on the terminator.
    const long value = std::wcstol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end != L'\0') return std::nullopt;
    return value;
}

// "name version by vendor", leaving out what is not known.
std::string Described(const XmlNode& versionInformation)
{
    std::wstring text = Value(versionInformation, L"@name");
    if (std::wstring version = Value(versionInformation, L"@version"); !version.empty()) text += L" " + version;
    if (std::wstring vendor = Value(versionInformation, L"@vendor"); !vendor.empty()) text += L" by " + vendor;
    return text.empty() ? "(no version information)" : PrintableText(text);
}

// "major.minor.release.build" as far as the parts are given: "1.2" where only those two are.
std::string Version(const XmlNode& version)
{
    std::string text;
    for (const wchar_t* part : {L"@major", L"@minor", L"@release", L"@build"}) {
        const std::wstring value = Value(version, part);
        // Stops at the first missing part instead of skipping it: with major 1, minor 2, no
        // release and build 7 the result is "1.2". Going on would give "1.2.7" and show the build
        // as the release.
        if (value.empty()) break;
        text += (text.empty() ? "" : ".") + PrintableText(value);
    }
    return text.empty() ? "(not given)" : text;
}

// Builds a document that is one empty FDT root with a single attribute; `root` is the schema's
// file name, which becomes the default namespace. The value is set through the DOM and not joined
// into the text, so quotes and ampersands in it are escaped.
std::wstring Document(const wchar_t* root, const wchar_t* attribute, const std::wstring& value)
{
    XmlDocument document = XmlDocument::Create();
    document.loadXML(_bstr_t(std::wstring(L"<?xml version=\"1.0\"?><FDT xmlns=\"x-schema:") + root + L"\"/>"));
    document.documentElement().setAttribute(attribute, _variant_t(value.c_str()));
    return document.xml();
}

}  // namespace

std::wstring SystemTagListDocument(const std::vector<std::wstring>& systemTags)
{
    XmlDocument document = XmlDocument::Create();
    document.loadXML(L"<?xml version=\"1.0\"?><FDT><DtmSystemTagList/></FDT>");
    // The skeleton declares no namespace, which is why the plain name matches here and
    // createElement can make fitting children. With no system tags the list element stays in the
    // answer, empty.
    XmlNode list = document.selectSingleNode(L"//DtmSystemTagList");
    for (const std::wstring& tag : systemTags) {
        XmlNode entry = document.createElement(L"DtmSystemTag");
        entry.setAttribute(L"systemTag", _variant_t(tag.c_str()));
        list.appendChild(entry);
    }
    return document.xml();
}

namespace {

// The name a user knows a function by: its label; a standard function is named by its
// application, as its fdt:name is only its number.
std::wstring FunctionLabel(const XmlNode& function)
{
    // The order matters: the DTM's own label wins over the application, and the name in the list
    // is the last resort. The result is still empty when all three are missing, and callers put in
    // their own placeholder.
    std::wstring label = Value(function, L"@label");
    if (label.empty()) label = Value(function, L"appId:ApplicationId/@applicationId");
    if (label.empty()) label = Value(function, L"@fdt:name");
    return label;
}

// Appends one line for each group or function among the children and goes down into groups,
// indenting by two blanks per depth. An enabled function "Trim" with id 12 at depth 1 becomes "
// Trim [12]". Elements of another kind are passed over together with all they contain, so a new
// kind of group must be named here for its functions to appear.
void DescribeGroup(const XmlNode& group, int depth, std::vector<std::string>& lines)
{
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    for (XmlNode child = group.firstChild(); child; child = child.nextSibling()) {
        // Comments and white-space text can stand between the elements and have no name to judge
        // by.
        if (child.nodeType() != NODE_ELEMENT) continue;
        const std::wstring kind = child.baseName();
        const std::wstring label = FunctionLabel(child);
        if (kind == L"Functions" || kind == L"StandardFunctions") {
            lines.push_back(indent + PrintableText(label.empty() ? L"(group)" : label) + ":");
            DescribeGroup(child, depth + 1, lines);
        } else if (kind == L"Function" || kind == L"StandardFunction") {
            std::string line = indent + PrintableText(label.empty() ? L"(function)" : label);
            if (std::wstring id = Value(child, L"@functionId"); !id.empty()) line += " [" + PrintableText(id) + "]";
            if (kind == L"StandardFunction") line += " (standard)";
            // Both spellings of an XML boolean count. A function without a Status element gives
            // the empty text here and is shown as enabled.
            if (Value(child, L"func:Status/@enabled") == L"0" || Value(child, L"func:Status/@enabled") == L"false")
                line += " (disabled)";
            lines.push_back(line);
        }
    }
}

// Runs a reading or writing step; errors of the DOM become FrameErrors naming the document.
template <class Step>
auto Guarded(const char* what, Step step) -> decltype(step())
{
    // Only _com_error is translated. A FrameError raised inside the step, by Load for instance,
    // passes through unchanged and keeps its more exact message.
    try {
        return step();
    } catch (const _com_error& e) {
        throw FrameError(std::string(what) + " cannot be read (" + e.Description().utf8() + ")");
    }
}

// Shared by the reading and the answering of a dialog, so both work on the same element: the first
// FDTUserMessage in the document, at whatever depth.
XmlNode UserMessageElement(const XmlDocument& document)
{
    XmlNode message = document.selectSingleNode(L"//msg:FDTUserMessage");
    if (!message) throw FrameError("the dialog request holds no FDTUserMessage");
    return message;
}

}  // namespace

std::wstring UserInformationDocument(const std::wstring& userLevel)
{
    // The text from Document is parsed again to get a DOM on which the two rights can be set. Both
    // are written as "0" whatever the user level is.
    XmlDocument document = Load(Document(L"FDTUserInformationSchema.xml", L"userLevel", userLevel), "");
    document.documentElement().setAttribute(L"administrator", _variant_t(L"0"));
    document.documentElement().setAttribute(L"oemService", _variant_t(L"0"));
    return document.xml();
}

std::wstring OperationPhaseDocument(const std::wstring& phase)
{
    return Document(L"FDTOperationPhaseSchema.xml", L"operationPhase", phase);
}

std::wstring FirstDeviceType(const std::wstring& information)
{
    return Guarded("the DTM information", [&] {
        XmlDocument document = Load(information, "the DTM information");
        // Takes the first match in document order; further device types are not looked at.
        XmlNode deviceType = document.selectSingleNode(L"//fdt:DtmDeviceType");
        if (!deviceType) throw FrameError("the DTM information lists no device type");
        return deviceType.xml();
    });
}

std::vector<std::string> DescribeInformation(const std::wstring& information)
{
    return Guarded("the DTM information", [&] {
        std::vector<std::string> lines;
        XmlDocument document = Load(information, "the DTM information");
        XmlNode info = document.selectSingleNode(L"//dtmInfo:DtmInfo");
        // Without a DtmInfo element a null node goes on to Described, which answers "(no version
        // information)", so the first line is there in any case. The FDT version below has no such
        // placeholder: its line is left out when the element is missing.
        lines.push_back("DTM: " + Described(info ? info.selectSingleNode(L"fdt:VersionInformation") : XmlNode()));
        if (XmlNode fdt = document.selectSingleNode(L"//dtmInfo:FDTVersion")) lines.push_back("FDT version: " + Version(fdt));
        XmlNodeList types = document.selectNodes(L"//fdt:DtmDeviceType");
        for (long i = 0; i < types.length(); ++i) {
            XmlNode type = types.item(i);
            std::string line = "device type: " + Described(type.selectSingleNode(L"fdt:VersionInformation"));
            XmlNodeList buses = type.selectNodes(L"fdt:BusCategories/fdt:BusCategory");
            for (long b = 0; b < buses.length(); ++b) {
                // The readable name of the protocol comes first, its category identifier only
                // where no name is given. Two buses P and Q end the line with ", protocols: P, Q";
                // a type without buses gets no protocol part at all.
                std::wstring bus = Value(buses.item(b), L"@busCategoryName");
                if (bus.empty()) bus = Value(buses.item(b), L"@busCategory");
                line += (b == 0 ? ", protocols: " : ", ") + PrintableText(bus);
            }
            lines.push_back(line);
        }
        return lines;
    });
}

std::vector<std::string> DescribeFunctions(const std::wstring& functions)
{
    return Guarded("the function list", [&] {
        std::vector<std::string> lines;
        // Starts at the children of the root element, so the outermost groups stand at depth 0 and
        // the root itself gets no line.
        DescribeGroup(Load(functions, "the function list").documentElement(), 0, lines);
        if (lines.empty()) lines.push_back("(no functions)");
        return lines;
    });
}

std::vector<long> FunctionIds(const std::wstring& functions)
{
    return Guarded("the function list", [&] {
        std::vector<long> ids;
        // Takes every functionId attribute that has no namespace, whichever element holds it:
        // hidden, disabled and repeated functions are included. Ids that are not whole numbers are
        // dropped, so the result can be shorter than the list.
        for (const XmlNode& id : Load(functions, "the function list").selectNodes(L"//@functionId")) {
            if (const std::optional<long> value = WholeNumber(id.text())) ids.push_back(*value);
        }
        return ids;
    });
}

namespace {
bool IsSet(const std::wstring& flag) { return flag == L"1" || flag == L"true"; }

// A user-interface function as the list gives it: the DTM's label, else the FDT application it
// stands for; a function with neither by its name in the list.
UiFunction UiFunctionOf(const XmlNode& function, long id)
{
    UiFunction found{id, Value(function, L"@label"), Value(function, L"appId:ApplicationId/@applicationId")};
    if (found.label.empty() && found.application.empty()) found.label = FunctionLabel(function);
    return found;
}

}  // namespace

std::vector<UiFunction> UserInterfaceFunctions(const std::wstring& functions)
{
    return Guarded("the function list", [&] {
        std::vector<UiFunction> found;
        XmlDocument document = Load(functions, "the function list");
        // The union comes back in document order, not all standard functions first, so the result
        // keeps the order of the DTM's list.
        for (const XmlNode& function : document.selectNodes(L"//func:StandardFunction | //func:Function")) {
            // Only a plain Function must state that it has a user interface; a StandardFunction is
            // taken without the flag. A missing hasGUI counts as not set.
            if (function.baseName() == L"Function" && !IsSet(Value(function, L"@hasGUI"))) continue;
            // Looks at the function's own Status, not at that of the group around it. Disabled
            // functions stay in the result.
            if (IsSet(Value(function, L"func:Status/@hidden"))) continue;
            if (const std::optional<long> id = WholeNumber(Value(function, L"@functionId")))
                found.push_back(UiFunctionOf(function, *id));
        }
        return found;
    });
}

long FunctionIdOf(const std::wstring& functionCall)
{
    return Guarded("the function call", [&] {
        const XmlNode root = Load(functionCall, "the function call").documentElement();
        // In a function call the id is an attribute in the func namespace, unlike the plain
        // functionId of a function list. The selection begins with "//" and so searches the whole
        // document, not just the root. An id that is no whole number gives -1 as well.
        return WholeNumber(Value(root, L"//@func:functionId")).value_or(-1L);
    });
}

std::wstring FunctionCallDocument(long functionId)
{
    // The id is the only variable part and a number, so joining the text needs no escaping. For 12
    // the element carries func:functionId='12', the attribute FunctionIdOf reads back.
    return L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml'>"
           L"<FDTFunctionCall func:functionId='" +
           std::to_wstring(functionId) + L"'/></FDT>";
}

namespace {
// Writes the element's name and attributes, then its child elements one step deeper. Text content
// between the tags is not shown.
void DescribeElement(const XmlNode& element, int depth, std::vector<std::string>& lines)
{
    std::string line(2 * depth, ' ');
    line += PrintableText(element.nodeName());
    const XmlNamedNodeMap attributes = element.attributes();
    for (long i = 0; i < attributes.length(); ++i) {
        const XmlNode attribute = attributes.item(i);
        const std::wstring name = attribute.nodeName();
        // The DOM lists namespace declarations among the attributes. They say nothing about the
        // device and would fill the lines; rfind with position 0 tests for the prefix "xmlns:".
        if (name == L"xmlns" || name.rfind(L"xmlns:", 0) == 0) continue;
        line += " " + PrintableText(name) + "=\"" + PrintableText(attribute.text()) + "\"";
    }
    lines.push_back(line);
    for (XmlNode child = element.firstChild(); child; child = child.nextSibling())
        if (child.nodeType() == NODE_ELEMENT) DescribeElement(child, depth + 1, lines);
}

// Local names let the elements match in whatever namespace the document puts them, while the tag
// attribute must be in the fdt namespace. The path is absolute, so only a DtmDevice directly below
// the root counts. TagOf and WithTag share it, so that the tag written is the one read.
constexpr wchar_t kTag[] = L"/*[local-name()='FDT']/*[local-name()='DtmDevice']/@fdt:tag";
}  // namespace

// Joins two parts of the page by their tag: the Response holds the values asked for, the layout
// holds the controls with their labels and choices. A value 3 tagged "t1", whose control is
// labelled "Range" and has a choice 3 with caption "bar", gives: "Range" (the page offers 3 bar).
// Without a label the tag stands in for it.
std::string MethodPageAsks(const std::wstring& page)
{
    const XmlDocument document = Load(page, "the method page");
    std::string asked;
    for (const XmlNode& value : document.selectNodes(L"//Response/Value")) {
        const std::wstring tag = Value(value, L"@tag"), offered = Value(value, L"@value");
        // A page that only counts down holds an empty value of no control.
        if (tag.empty()) continue;
        std::wstring label, caption;
        for (const XmlNode& control : document.selectNodes(L"//UILayoutDescription//*[@tag]")) {
            if (Value(control, L"@tag") != tag) continue;
            label = Value(control, L"@label");
            for (const XmlNode& choice : control.selectNodes(L".//Choice"))
                if (Value(choice, L"@tag") == offered) caption = Value(choice, L"@caption");
        }
        asked += (asked.empty() ? "" : ", ") +
                 ("\"" + PrintableText(label.empty() ? tag : label) + "\" (the page offers " + PrintableText(offered) +
                  (caption.empty() ? "" : " " + PrintableText(caption)) + ")");
    }
    return asked;
}

std::string DescribeMethodAnswer(const std::wstring& page)
{
    const std::string asked = MethodPageAsks(page);
    return asked.empty() ? "answered OK" : "answered OK with no value for " + asked;
}

namespace {

// A text that may run over lines of its own, its lines that are not empty.
std::vector<std::string> TextLines(const std::wstring& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The minimum turns "not found" into the end of the text, so the last line needs no break
    // after it. For "a\n\nb" (4 characters) `end` is 1, 2 and 4: "a" is kept, the empty line
    // dropped, "b" kept, and start 5 ends the loop.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(L'\n', start), text.size());
        if (end > start) lines.push_back(PrintableText(text.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

}  // namespace

// `outcome` has passed PrintableText in ReadMethodEnd, while the constant is only converted to
// UTF-8. The two can be equal only as long as the constant is a word that PrintableText leaves
// unchanged.
bool MethodEnd::Completed() const { return outcome == WideToUtf8(MethodEndText::kCompleted); }

// The first line is the outcome, the rest the message: "failed\nno answer\n\ntry again" gives
// "failed" and "no answer try again". A text without a line break is all outcome and leaves the
// message empty.
MethodEnd ReadMethodEnd(const std::wstring& text)
{
    MethodEnd end;
    const std::size_t lineEnd = std::min(text.find(L'\n'), text.size());
    end.outcome = PrintableText(text.substr(0, lineEnd));
    if (lineEnd < text.size())
        for (const std::string& line : TextLines(text.substr(lineEnd + 1)))
            end.message += (end.message.empty() ? "" : " ") + line;
    return end;
}

std::vector<std::string> DescribeMethodPage(const std::wstring& page)
{
    std::vector<std::string> lines;
    const XmlDocument document = Load(page, "the method page");
    if (const std::wstring caption = Value(document.documentElement(), L"//FdtCaptionControl/@label"); !caption.empty())
        lines.push_back(PrintableText(caption) + ":");
    // Takes the labels of ControlData elements and of everything below them. One label can hold
    // several lines, and each becomes an entry of its own.
    for (const XmlNode& shown : document.selectNodes(L"//ControlData//@label"))
        for (std::string& line : TextLines(shown.text())) lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> DescribeViewParameters(const std::vector<std::wstring>& views)
{
    std::vector<std::string> lines;
    std::set<std::wstring> shown;
    for (const std::wstring& view : views) {
        const XmlDocument document = Load(view, "the view data");
        for (const XmlNode& control : document.selectNodes(L"//ControlData[@parameterID]")) {
            const std::wstring id = Value(control, L"@parameterID");
            // The first view that shows a parameter decides its line; later ones are ignored even
            // if their data differ. Ids are compared as text here but as numbers in
            // ViewParameters, so "7" and "07" are two parameters here and one there.
            if (!shown.insert(id).second) continue;
            std::wstring line = Value(control, L"@name") + L" = " + Value(control, L"@value");
            if (const std::wstring unit = Value(control, L"@unit"); !unit.empty()) line += L" " + unit;
            if (const std::wstring label = Value(control, L"@label"); !label.empty()) line += L" (" + label + L")";
            std::wstring states;
            // Adds a state only where the attribute has exactly the given value, so a missing
            // attribute counts as the usual case. With value 5, unit bar, modified 1 and enabled
            // 0, a parameter P reads "P = 5 bar [modified, read only]".
            const auto state = [&](const wchar_t* attribute, const wchar_t* when, const wchar_t* name) {
                if (Value(control, attribute) == when) states += (states.empty() ? L"" : L", ") + std::wstring(name);
            };
            state(L"@modified", L"1", L"modified");
            state(L"@enabled", L"0", L"read only");
            state(L"@available", L"0", L"unavailable");
            state(L"@visible", L"0", L"hidden");
            if (const std::wstring error = Value(control, L"@semanticError"); !error.empty())
                states += (states.empty() ? L"" : L", ") + error;
            if (!states.empty()) line += L" [" + states + L"]";
            // A device's text may hold a tab or a line break: the line stays one line.
            lines.push_back(PrintableText(line));
        }
    }
    return lines;
}

std::vector<ViewParameter> ViewParameters(const std::vector<std::wstring>& views)
{
    std::vector<ViewParameter> parameters;
    std::set<long> shown;
    for (const std::wstring& view : views) {
        const XmlDocument document = Load(view, "the view data");
        for (const XmlNode& control : document.selectNodes(L"//ControlData[@parameterID]")) {
            ViewParameter parameter;
            try {
                // stol throws for a text that does not begin with a number and for a number too
                // large for a long; both end in the catch below, which skips this control and
                // keeps the rest of the view.
                parameter.id = std::stol(Value(control, L"@parameterID"));
            } catch (const std::exception&) {
                continue;  // no parameter of the device
            }
            if (!shown.insert(parameter.id).second) continue;
            parameter.name = Value(control, L"@name");
            parameter.label = Value(control, L"@label");
            parameter.value = Value(control, L"@value");
            parameter.unit = Value(control, L"@unit");
            parameter.handling = Value(control, L"@handling");
            // Only "0" turns editing off; a control without the attribute counts as enabled.
            parameter.enabled = Value(control, L"@enabled") != L"0";
            parameters.push_back(std::move(parameter));
        }
    }
    return parameters;
}

std::wstring DescriptionValue(const std::wstring& description, const wchar_t* attribute)
{
    const XmlDocument document = Load(description, "the parameter description");
    // The attribute's name is passed without the "@", which is put in front here. Only the root
    // element is asked, not the elements below it.
    return Value(document.documentElement(), (L"@" + std::wstring(attribute)).c_str());
}

namespace {
bool IsMethodButton(const XmlNode& node)
{
    const std::wstring name = node.nodeName();
    return name == L"FdtButtonControl" || name == L"FdtLabelButtonControl";
}

// Whether the element or one below it shows the parameter (a control tagged with its id).
bool Shows(const XmlNode& element, const std::wstring& id)
{
    // Tests the tags below the given element, not the element's own. A button's tag names a
    // method, so it is left out of the comparison: a method tagged "12" must not make the view
    // count as showing parameter 12. Elements inside a button are still searched.
    for (const XmlNode& child : element.childNodes()) {
        if (child.nodeType() != NODE_ELEMENT) continue;
        if (!IsMethodButton(child) && Value(child, L"@tag") == id) return true;
        if (Shows(child, id)) return true;
    }
    return false;
}

// Adds to the list that LayoutMethods carries from layout to layout, so a method offered in two
// views is entered once, at its first place. The linear search keeps that order, which a sorted
// set would lose.
void CollectButtons(const XmlNode& element, std::vector<std::wstring>& methods)
{
    for (const XmlNode& child : element.childNodes()) {
        if (child.nodeType() != NODE_ELEMENT) continue;
        const std::wstring method = IsMethodButton(child) ? Value(child, L"@tag") : std::wstring();
        if (!method.empty() && std::find(methods.begin(), methods.end(), method) == methods.end())
            methods.push_back(method);
        CollectButtons(child, methods);
    }
}
}  // namespace

std::vector<std::wstring> LayoutMethods(const std::vector<std::wstring>& viewLayouts, long parameterId)
{
    std::vector<std::wstring> methods;
    for (const std::wstring& layout : viewLayouts) {
        const XmlDocument document = Load(layout, "the view's layout");
        // Any negative id means no filter. With an id, a view that shows the parameter contributes
        // all its method buttons, not only those near the parameter's control.
        if (parameterId < 0 || Shows(document.documentElement(), std::to_wstring(parameterId)))
            CollectButtons(document.documentElement(), methods);
    }
    return methods;
}

std::vector<std::pair<std::wstring, std::wstring>> DescriptionChoices(const std::wstring& description)
{
    std::vector<std::pair<std::wstring, std::wstring>> choices;
    const XmlDocument document = Load(description, "the parameter description");
    for (const XmlNode& choice : document.selectNodes(L"//Choice"))
        choices.emplace_back(Value(choice, L"@tag"), Value(choice, L"@caption"));
    return choices;
}

std::vector<std::string> DescribeParameters(const std::wstring& parameters)
{
    return Guarded("the parameter document", [&] {
        std::vector<std::string> lines;
        DescribeElement(Load(parameters, "the parameter document").documentElement(), 0, lines);
        return lines;
    });
}

std::wstring TagOf(const std::wstring& parameters)
{
    return Guarded("the parameter document", [&] {
        const XmlNode tag = Load(parameters, "the parameter document").selectSingleNode(kTag);
        // Only a missing attribute is an error; a tag that is present but empty is returned as the
        // empty text.
        if (!tag) throw FrameError("the parameter document names no DTM device tag");
        return tag.text();
    });
}

namespace {

// The text of the node at the path in an FDT parameter document; empty where it has none.
std::wstring ParameterDocumentText(const std::wstring& parameters, const wchar_t* path)
{
    return Guarded("the parameter document", [&] {
        const XmlNode node = Load(parameters, "the parameter document").selectSingleNode(path);
        return node ? std::wstring(node.text()) : std::wstring();
    });
}

}  // namespace

std::wstring DataSetStateOf(const std::wstring& parameters)
{
    return ParameterDocumentText(parameters, L"/*[local-name()='FDT']/@fdt:dataSetState");
}

// The address stays text, so "0", a valid short address, can be told from the empty text of a
// document without one.
std::wstring SlaveAddressOf(const std::wstring& parameters)
{
    return ParameterDocumentText(parameters, L"//*[local-name()='DtmDevice']/*[local-name()='BusInformation']"
                                             L"/*[local-name()='SlaveAddress']/@slaveAddress");
}

std::wstring WithTag(const std::wstring& parameters, const std::wstring& tag)
{
    return Guarded("the parameter document", [&] {
        XmlDocument document = Load(parameters, "the parameter document");
        XmlNode attribute = document.selectSingleNode(kTag);
        if (!attribute) throw FrameError("the parameter document names no DTM device tag");
        // Changes the tag in the parsed document and writes the whole of it out again, so the
        // other data go back to the DTM with it. The DOM escapes special characters in the new
        // tag. A missing attribute is not created but refused above.
        attribute.setText(_bstr_t(tag.c_str()));
        return document.xml();
    });
}

UserMessage ReadUserMessage(const std::wstring& request)
{
    return Guarded("the dialog request", [&] {
        XmlDocument document = Load(request, "the dialog request");
        XmlNode message = UserMessageElement(document);
        // The values fill UserMessage by position, so their order must follow that of its members;
        // the empty braces are the lines, added below.
        UserMessage read{Value(message, L"@messageType"), Value(message, L"@messageButtons"),
                         Value(message, L"@messageDefault"), Value(message, L"@title"), {}};
        XmlNodeList lines = message.selectNodes(L"msg:TextLine/@fdt:string");
        for (long i = 0; i < lines.length(); ++i) read.lines.push_back(lines.item(i).text());
        return read;
    });
}

std::wstring AnswerUserMessage(const std::wstring& request, const std::wstring& button)
{
    return Guarded("the dialog request", [&] {
        XmlDocument document = Load(request, "the dialog request");
        // Sets the result on the request itself, so the answer carries the whole question back. An
        // existing resultMessage is overwritten, and the button's text is written as given,
        // without a check against the buttons offered.
        UserMessageElement(document).setAttribute(L"resultMessage", _variant_t(button.c_str()));
        return document.xml();
    });
}

}  // namespace frame
