/*
 * Describes the online and offline menus as trees of MenuNode values and replays them on a menu
 * builder. Small helper functions make the nodes, the constants assemble them into submenus, and
 * MenuTrees() joins these into one tree per control. Initialize then announces each control to the
 * builder and walks its tree depth first, so the order of the nodes in the source is the order of
 * the builder calls. The shared submenus must be defined above the menus that copy them.
 */
#include "DtmSpecific/initializers/MenuInitializer.h"

#include "DeviceModel/ui/IMenuBuilder.h"
#include "DtmSpecific/initializers/ContentGuard.h"
#include "DtmSpecific/methods/ParameterId.h"
#include "dtm/interfaces/ControlProgIds.h"
#include "dtm/runtime/errors/FixedLocation.h"

namespace QuillonContent {
namespace {

using namespace ParameterId;
using Nodes = std::vector<MenuNode>;

// The node keeps the bare pointers for name and label, so they must outlive the trees, as string
// literals do. The children are moved in, which spares a second copy of a whole subtree.
MenuNode Menu(std::int32_t id, const wchar_t* name, const wchar_t* label, Nodes children)
{
    return {MenuNode::Menu, id, name, label, false, std::move(children)};
}
// A parameter control, editable or read-only.
MenuNode P(ParameterId::Name id) { return {MenuNode::Parameter, id, L"", L"", false, {}}; }
// Read-only belongs to the place, not to the parameter: snsrType is read-only in basic_setup but
// editable in device_info below it.
MenuNode R(ParameterId::Name id) { return {MenuNode::Parameter, id, L"", L"", true, {}}; }
// A button refers to its method by name, not by id. The names used here also stand in
// MethodRows(); the compiler does not notice a misspelt one.
MenuNode Button(const wchar_t* method) { return {MenuNode::Method, 0, method, L"", false, {}}; }
// For kinds that need nothing but their position among their siblings.
MenuNode Leaf(MenuNode::Kind kind) { return {kind, 0, L"", L"", false, {}}; }
MenuNode Text() { return Leaf(MenuNode::StaticText); }
MenuNode Break() { return Leaf(MenuNode::ColumnBreak); }
MenuNode Row() { return Leaf(MenuNode::NewRow); }

// Menus that stand in two places of the online tree.
const MenuNode kAnalogOutput =
    Menu(1005023, L"analog_output", L"{analog_output}",
         {R(loopCurrent), P(loop_alarm_code), P(loop_flags), P(loop_current_mode), P(calSigEna), P(alertOption),
          P(swapDelay), Button(L"transmitter_loop_test"), Button(L"transmitter_dac_trim")});
// Copied by value into the gas sensor menu and into calibration, so the builder is given menu ids
// 1005008 and 1005009 twice in the online tree. A change here shows in both places.
const MenuNode kSensorTrim =
    Menu(1005008, L"menu_sensor_trim", L"{sensor_trim}",
         {R(sensorStatus), Button(L"device_variable_trim"),
          Menu(1005009, L"menu_sensor_trim_points", L"{menu_sensor_trim_points_Label}",
               {P(snsrLowerTrimPoint), P(snsrUpperTrimPoint)})});

// Constants in one source file are initialized from top to bottom. Since this one copies
// kAnalogOutput and kSensorTrim, moving it above them would copy nodes that are not yet built.
const MenuNode kDeviceSetup = Menu(1005002, L"device_setup", L"{device_setup}", {
    Menu(1005011, L"basic_setup", L"{basic_setup}", {
        P(tag), P(longTag), R(snsrUnits), R(snsrType), R(upperRange_value),
        Menu(1005016, L"device_info", L"{device_information}", {
            R(manufacturer_id), R(device_type), P(device_id), P(snsrType), R(snsrUpperTrimPoint), R(lastCalDate),
            P(gasTable), R(minValue), R(maxValue), R(avgValue), R(avgInterval),
            Break(), Text(),
            R(inputVoltage), R(config_change_counter), P(tag), P(longTag), P(date), P(write_protect), P(descriptor),
            P(message), R(final_assembly_number),
            Break(), Row(),
            Menu(1005017, L"device_revisions", L"{revision_numbers}",
                 {P(universal_revision), P(transmitter_revision), P(software_revision)}),
        }),
    }),
    Menu(1005012, L"detailed_setup", L"{detailed_setup}", {
        Menu(1005019, L"menu_gas_sensor", L"{menu_gas_sensor_Label}", {
            P(snsrValue), P(snsrUnits), P(snsrType), P(snsrUpperTrimPoint), R(lastCalDate), R(driftCount),
            P(max_num_device_variables), P(swapDelay), P(alertOption), P(calSigEna), R(sensorStatus),
            kSensorTrim,
            Menu(1005020, L"menu_sensor_info", L"{sensor_info}",
                 {P(snsrType), P(snsrFamily), P(snsrClassification), P(snsrPDQ), P(snsrLS), P(snsrLSL), P(snsrUSL),
                  P(snsrMinimumSpan), P(snsrUpperTrimPoint)}),
        }),
        Menu(1005021, L"signal_conditioning", L"{signal_condition}",
             {P(lowerRange_value), P(upperRange_value), P(percentRange)}),
        Menu(1005022, L"output_conditioning", L"{output_condition}", {
            kAnalogOutput,
            Menu(1005024, L"hart_output", L"{HART_output}",
                 {R(polling_address), P(request_preambles), P(response_preambles)}),
        }),
        Menu(1005015, L"clock_edit", L"{clock_edit_Label}", {P(date), P(hours), P(minutes)}),
        Menu(1005014, L"alarm_edit", L"{alarm_edit_Label}", {
            R(alm1Setpoint), R(alm1Actions), Break(), Text(),
            R(alm2Setpoint), R(alm2Actions), Break(), Row(),
            R(alm3Setpoint), R(alm3Actions), Break(), Row(),
            Button(L"SetpointEdit"), Button(L"AlarmFunctionEdit"), Button(L"AlarmAck"),
        }),
        Menu(1005013, L"relay_edit", L"{relay_edit_Label}", {R(relaySettings), Button(L"RelayEdit")}),
    }),
});

// The breaks and rows in status_display act through their place in the list, so a status parameter
// inserted or moved here must be placed with regard to the marks around it.
const MenuNode kDiagnostics = Menu(1005004, L"diag_service", L"{diagnostics_and_service}", {
    R(device_id), P(snsrUpperTrimPoint), R(inputVoltage), R(snsrTemp), P(swapDelay), P(calSigEna), P(alertOption),
    Button(L"configProtectMode"), Button(L"selectAvgInterval"), Button(L"clear_config_chg_flag"),
    Button(L"device_master_reset"), Button(L"resetSensor"),
    Menu(1005010, L"status_display", L"{status}", {
        P(device_status), Break(), Text(), P(device_specific_status_0), Break(), Row(),
        P(device_specific_status_1), Break(), P(device_specific_status_2), Break(), Row(),
        P(device_specific_status_3), Break(), P(device_specific_status_4), Break(), Row(),
        P(extended_fld_device_status), Break(), Row(), R(sensorStatus), P(operatingMode), Break(), Row(),
    }),
    Menu(1005005, L"test_device", L"{test_device}", {Button(L"makeItSquawk"), Button(L"transmitter_loop_test")}),
    Menu(1005006, L"calibration", L"{calibration}", {
        Menu(1005007, L"menu_rerange", L"{menu_rerange_Label}", {
            Menu(1005026, L"rerange", L"{range_values}", {R(snsrLSL), R(snsrUSL), R(snsrUnits)}),
        }),
        kAnalogOutput,
        kSensorTrim,
    }),
});

// Replays one node and, for a menu, everything below it. The recursion keeps the calls nested:
// online_root_menu is opened, its seven parameters are added, device_setup is opened, filled and
// closed, then diag_service likewise, and only then is the root closed. A kind without a case here
// would add nothing.
void Build(IMenuBuilder& builder, const MenuTree& tree, const MenuNode& node)
{
    switch (node.kind) {
    case MenuNode::Menu:
        // The prefix is joined to the name at this point, giving for example "Online menu:
        // device_setup", so the nodes themselves stay free of it.
        builder.OpenMenu(node.id, tree.namePrefix + std::wstring(node.name), node.label, 1, -1);
        // The caption must follow OpenMenu and precede the children to stand at the head of its
        // own menu. Only the online tree asks for captions.
        if (tree.captions) builder.AddCaption(node.label, 1);
        for (const auto& child : node.children) Build(builder, tree, child);
        // Closing comes after the last child; without it the next sibling would be added while
        // this menu is still open.
        builder.CloseMenu();
        break;
    case MenuNode::Parameter: builder.AddParameter(node.id, 1, node.readOnly ? 1 : 0, 0, -1, -1, 0); break;
    case MenuNode::Method: builder.AddMethod(node.name, 1); break;
    case MenuNode::StaticText: builder.AddStaticText(L"", 1); break;
    case MenuNode::ColumnBreak: builder.AddColumnBreak(); break;
    case MenuNode::NewRow: builder.AddNewRow(); break;
    }
}

}  // namespace

const std::vector<MenuTree>& MenuTrees()
{
    // Built on the first call from the constants above, which are copied in. A call from another
    // file's static initializer could come before those constants exist, so the trees must not be
    // requested that early.
    static const std::vector<MenuTree> trees = {
        {ControlProgId::kOnline, L"Online menu: ", true, {
            Menu(1005001, L"online_root_menu", L"{bus_devices}",
                 {R(manufacturer_id), R(device_type), P(snsrValue), R(snsrType), R(loopCurrent), R(lowerRange_value),
                  R(upperRange_value), kDeviceSetup, kDiagnostics}),
        }},
        {ControlProgId::kOffline, L"Offline menu: ", false, {
            Menu(1010000, L"offline_root_menu", L"{offline_root_menu_Label}",
                 {P(tag), P(date), P(descriptor), P(message)}),
        }},
    };
    return trees;
}

}  // namespace QuillonContent

void CMenuInitializer::Initialize()
{
    using namespace QuillonContent;
    const _bstr_t location =
        FixedLocation(L"CMenuInitializer::Initialize", L".\\DtmSpecific\\MenuInitializer", __LINE__);
    RunContentBody(location, [this] {
        for (const auto& tree : MenuTrees()) {
            // Build passes the builder no control id, so the control has to be announced before
            // its menus are replayed.
            GetBuilder()->AddUserInterface(tree.progId, 0);
            for (const auto& menu : tree.menus) Build(*GetBuilder(), tree, menu);
        }
    });
}
