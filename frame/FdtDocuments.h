// The FDT documents the frame itself reads and writes around a DTM: user information, operation
// phase, the DTM information and function list it shows, the device type it offers to a new DTM,
// and the user-message dialogs it answers.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "frame/UserDialogs.h"

namespace frame {

// FDTUserInformation: the user's level ("observer", "operator", "maintenance", "planningEngineer")
// without administrator or manufacturer-service rights.
std::wstring UserInformationDocument(const std::wstring& userLevel);
// FDTOperationPhase: "engineering", "commissioning", "runtime", "service" or "notSupported".
std::wstring OperationPhaseDocument(const std::wstring& phase);

// The first fdt:DtmDeviceType of a DTM information document, as text that carries the declaration
// of every namespace it uses. FrameError when the document does not parse or lists none.
std::wstring FirstDeviceType(const std::wstring& information);
// Lines for the user: the DTM's name, vendor, version and FDT version, and each device type with
// its protocols.
std::vector<std::string> DescribeInformation(const std::wstring& information);
// Lines for the user: the function tree, one line per group or function, indented by depth.
std::vector<std::string> DescribeFunctions(const std::wstring& functions);

// The function ids of a function list, in document order.
std::vector<long> FunctionIds(const std::wstring& functions);

// A function that a user-interface control presents: its id, the DTM's label for it, and the FDT
// application a standard function stands for ("fdtOnlineParameterize"). A function with neither
// label nor application has its name in the list as its label.
struct UiFunction {
    long id = 0;
    std::wstring label;
    std::wstring application;
};
// The functions of a function list that have a user interface (standard functions, and functions
// marked hasGUI), in document order, without hidden ones. FrameError when the list does not
// parse.
std::vector<UiFunction> UserInterfaceFunctions(const std::wstring& functions);
// The function call that asks a DTM for the function with that id.
std::wstring FunctionCallDocument(long functionId);
// The function id a function call names; -1 when it names none (FrameError when it is not XML).
long FunctionIdOf(const std::wstring& functionCall);

// Lines for the user: an FDT parameter document as the DTM gives it, one line per element with
// its attributes (the data set's states, the device's tag and address, any DTM variable with its
// value, unit and status), indented by depth.
std::vector<std::string> DescribeParameters(const std::wstring& parameters);
// The parameters the views' data show, one line each (once, in the order first shown): name,
// value and unit, label, and the states other than the usual (modified, read only, unavailable,
// hidden, the parameter's error text).
// A device method's page: its caption, then the texts it shows, one line each.
std::vector<std::string> DescribeMethodPage(const std::wstring& page);
// The values the page asks for, each named with what the page offers; empty when it asks none.
std::string MethodPageAsks(const std::wstring& page);
// What the frame's answer gives the page: OK, and none of the values the page asks for.
std::string DescribeMethodAnswer(const std::wstring& page);
// A device method's end as the DTM tells its control: whether the method did its work, how it
// ended otherwise ("aborted", "failed", "cancelled"; none when the DTM does not say), and the
// method's word for why, its lines joined.
struct MethodEnd {
    std::string outcome;
    std::string message;
    bool Completed() const;
};
MethodEnd ReadMethodEnd(const std::wstring& text);
std::vector<std::string> DescribeViewParameters(const std::vector<std::wstring>& views);
// One parameter of a control's views, as the DTM's view data shows it.
struct ViewParameter {
    long id = 0;
    std::wstring name, label, value, unit;
    std::wstring handling;  // "ParameterHandlingRead", "...Write", "...Both" or "...None"
    bool enabled = true;    // the view lets the user edit it
};
// The parameters of the views' data, each once, in the order first shown.
std::vector<ViewParameter> ViewParameters(const std::vector<std::wstring>& views);
// An attribute of a parameter description (its ControlData element); empty when it has none.
std::wstring DescriptionValue(const std::wstring& description, const wchar_t* attribute);
// The device methods the views' layouts offer (their method buttons), each once, in order; with
// a parameter id, only those of the views that show that parameter.
std::vector<std::wstring> LayoutMethods(const std::vector<std::wstring>& viewLayouts, long parameterId = -1);
// The choices of an enumeration's description (its ControlData element): each value with its
// text, in order; empty for any other parameter.
std::vector<std::pair<std::wstring, std::wstring>> DescriptionChoices(const std::wstring& description);

// The DTM device's tag in an FDT parameter document; FrameError when the document has none.
std::wstring TagOf(const std::wstring& parameters);
// The data set's state in an FDT parameter document ("default", "allDataLoaded", ...); empty when
// the document says none.
std::wstring DataSetStateOf(const std::wstring& parameters);
// The HART short address of the DTM device's bus information; empty when the document has none.
std::wstring SlaveAddressOf(const std::wstring& parameters);
// The parameter document with the DTM device's tag replaced.
std::wstring WithTag(const std::wstring& parameters, const std::wstring& tag);

// The frame's answer to IFdtTopology::GetChildren: one DtmSystemTag element with the systemTag
// attribute for each child, in order.
std::wstring SystemTagListDocument(const std::vector<std::wstring>& systemTags);

// The question of an FDTUserMessage request; FrameError for a text that is not one.
UserMessage ReadUserMessage(const std::wstring& request);
// The request with the pressed button in its resultMessage.
std::wstring AnswerUserMessage(const std::wstring& request, const std::wstring& button);

}  // namespace frame
