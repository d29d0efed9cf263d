#include "DtmSpecific/initializers/MenuInitializer.h"

#include "DeviceModel/ui/IMenuBuilder.h"
#include "DtmSpecific/initializers/ContentGuard.h"

namespace QuillonContent {
namespace {

using Nodes = std::vector<MenuNode>;

MenuNode Menu(std::int32_t id, const wchar_t* name, const wchar_t* label, Nodes children)
{
    return {MenuNode::Menu, id, name, label, false, std::move(children)};
}
// A parameter control, editable or read-only.
MenuNode P(std::int32_t id) { return {MenuNode::Parameter, id, L"", L"", false, {}}; }
MenuNode R(std::int32_t id) { return {MenuNode::Parameter, id, L"", L"", true, {}}; }
MenuNode Button(const wchar_t* method) { return {MenuNode::Method, 0, method, L"", false, {}}; }
MenuNode Leaf(MenuNode::Kind kind) { return {kind, 0, L"", L"", false, {}}; }
MenuNode Text() { return Leaf(MenuNode::StaticText); }
MenuNode Break() { return Leaf(MenuNode::ColumnBreak); }
MenuNode Row() { return Leaf(MenuNode::NewRow); }

// Menus that stand in two places of the online tree.
const MenuNode kAnalogOutput =
    Menu(1005023, L"analog_output", L"{analog_output}",
         {R(133), P(134), P(135), P(97), P(48), P(53), P(49), Button(L"transmitter_loop_test"),
          Button(L"transmitter_dac_trim")});
const MenuNode kSensorTrim =
    Menu(1005008, L"menu_sensor_trim", L"{sensor_trim}",
         {R(51), Button(L"device_variable_trim"),
          Menu(1005009, L"menu_sensor_trim_points", L"{menu_sensor_trim_points_Label}", {P(17), P(18)})});

const MenuNode kDeviceSetup = Menu(1005002, L"device_setup", L"{device_setup}", {
    Menu(1005011, L"basic_setup", L"{basic_setup}", {
        P(2), P(124), R(5), R(6), R(138),
        Menu(1005016, L"device_info", L"{device_information}", {
            R(91), R(93), P(120), P(6), R(18), R(47), P(26), R(29), R(30), R(31), R(32),
            Break(), Text(),
            R(25), R(123), P(2), P(124), P(131), P(94), P(130), P(129), R(132),
            Break(), Row(),
            Menu(1005017, L"device_revisions", L"{revision_numbers}", {P(116), P(117), P(118)}),
        }),
    }),
    Menu(1005012, L"detailed_setup", L"{detailed_setup}", {
        Menu(1005019, L"menu_gas_sensor", L"{menu_gas_sensor_Label}", {
            P(4), P(5), P(6), P(18), R(47), R(46), P(122), P(49), P(53), P(48), R(51),
            kSensorTrim,
            Menu(1005020, L"menu_sensor_info", L"{sensor_info}",
                 {P(6), P(7), P(8), P(9), P(10), P(13), P(12), P(14), P(18)}),
        }),
        Menu(1005021, L"signal_conditioning", L"{signal_condition}", {P(139), P(138), P(136)}),
        Menu(1005022, L"output_conditioning", L"{output_condition}", {
            kAnalogOutput,
            Menu(1005024, L"hart_output", L"{HART_output}", {R(1), P(115), P(121)}),
        }),
        Menu(1005015, L"clock_edit", L"{clock_edit_Label}", {P(131), P(27), P(28)}),
        Menu(1005014, L"alarm_edit", L"{alarm_edit_Label}", {
            R(33), R(39), Break(), Text(), R(34), R(40), Break(), Row(), R(35), R(41), Break(), Row(),
            Button(L"SetpointEdit"), Button(L"AlarmFunctionEdit"), Button(L"AlarmAck"),
        }),
        Menu(1005013, L"relay_edit", L"{relay_edit_Label}", {R(55), Button(L"RelayEdit")}),
    }),
});

const MenuNode kDiagnostics = Menu(1005004, L"diag_service", L"{diagnostics_and_service}", {
    R(120), P(18), R(25), R(52), P(49), P(48), P(53),
    Button(L"configProtectMode"), Button(L"selectAvgInterval"), Button(L"clear_config_chg_flag"),
    Button(L"device_master_reset"), Button(L"resetSensor"),
    Menu(1005010, L"status_display", L"{status}", {
        P(0), Break(), Text(), P(140), Break(), Row(), P(141), Break(), P(142), Break(), Row(), P(143), Break(),
        P(144), Break(), Row(), P(102), Break(), Row(), R(51), P(96), Break(), Row(),
    }),
    Menu(1005005, L"test_device", L"{test_device}", {Button(L"makeItSquawk"), Button(L"transmitter_loop_test")}),
    Menu(1005006, L"calibration", L"{calibration}", {
        Menu(1005007, L"menu_rerange", L"{menu_rerange_Label}", {
            Menu(1005026, L"rerange", L"{range_values}", {R(13), R(12), R(5)}),
        }),
        kAnalogOutput,
        kSensorTrim,
    }),
});

void Build(IMenuBuilder& builder, const MenuTree& tree, const MenuNode& node)
{
    switch (node.kind) {
    case MenuNode::Menu:
        builder.OpenMenu(node.id, tree.namePrefix + std::wstring(node.name), node.label, 1, -1);
        if (tree.captions) builder.AddCaption(node.label, 1);
        for (const auto& child : node.children) Build(builder, tree, child);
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
    static const std::vector<MenuTree> trees = {
        {L"QuillonOnline.UICtrl", L"Online menu: ", true, {
            Menu(1005001, L"online_root_menu", L"{bus_devices}",
                 {R(91), R(93), P(4), R(6), R(133), R(139), R(138), kDeviceSetup, kDiagnostics}),
        }},
        {L"QuillonOffline.UICtrl", L"Offline menu: ", false, {
            Menu(1010000, L"offline_root_menu", L"{offline_root_menu_Label}", {P(2), P(131), P(130), P(129)}),
        }},
    };
    return trees;
}

}  // namespace QuillonContent

void CMenuInitializer::Initialize()
{
    using namespace QuillonContent;
    RunContentBody(L"CMenuInitializer::Initialize", L".\\DtmSpecific\\MenuInitializer", __LINE__, [this] {
        for (const auto& tree : MenuTrees()) {
            GetBuilder()->AddUserInterface(tree.progId, 0);
            for (const auto& menu : tree.menus) Build(*GetBuilder(), tree, menu);
        }
    });
}
