/*
 * Supplies the data that the parameter initializer works from: one row per parameter, then the
 * unit dependents, records, index arrays and notification ids. The entry lists of the enumerations
 * are constants set up in the order they stand here, so a list picked from a code table has to
 * stand below that table. EnumRows refers to these lists by address, so its rows must not be used
 * before the constants of this file are initialised. The row tables are built on their first call
 * and handed out by const reference, which lets a row's position serve as its index.
 */
#include "DtmSpecific/initializers/ParameterTables.h"

#include <initializer_list>
#include <map>

#include "DeviceModel/parameters/ValueTypes.h"

namespace QuillonContent {
namespace {

using namespace ParameterId;

// Generated keys: the parameter's name, "_", the value in decimal and the suffix ("_EnumDescr",
// "_BitEnumDescr"); the help key likewise, or empty without a help suffix.
EntryList Keys(const std::wstring& name, std::initializer_list<std::uint32_t> values, const wchar_t* labelSuffix,
               const wchar_t* helpSuffix = nullptr)
{
    // Entries come out in the order of the values, and a value given twice gives two entries. With
    // the name calMode, the value 2 and both suffixes, the entry is 2 with calMode_2_EnumDescr and
    // calMode_2_EnumHelp.
    EntryList list;
    for (std::uint32_t value : values) {
        const std::wstring stem = name + L"_" + std::to_wstring(value);
        list.push_back({value, stem + labelSuffix, helpSuffix ? stem + helpSuffix : L""});
    }
    return list;
}

// For lists of whole codes. Help is off unless asked for: time_set gives code 0 the label
// time_set_0_EnumDescr and an empty help, while calSigEna, called with true, also gets
// calSigEna_0_EnumHelp. The name is the stem of the text keys, so changing it changes each key of
// the list.
EntryList EnumKeys(const std::wstring& name, std::initializer_list<std::uint32_t> values, bool withHelp = false)
{
    return Keys(name, values, L"_EnumDescr", withHelp ? L"_EnumHelp" : nullptr);
}

// For values that are a set of bits, with one entry per single-bit mask. The masks are written in
// hexadecimal here but enter the keys in decimal: bit 0x80 of almAction becomes
// almAction_128_BitEnumDescr, with neither the hexadecimal form nor the bit's position in the key.
EntryList BitKeys(const std::wstring& name, std::initializer_list<std::uint32_t> bits, bool withHelp = false)
{
    return Keys(name, bits, L"_BitEnumDescr", withHelp ? L"_BitEnumHelp" : nullptr);
}

// The entries of a code table with the given codes, in the table's order.
EntryList Pick(const EntryList& table, std::initializer_list<std::uint32_t> codes)
{
    EntryList list;
    // The outer loop runs over the table, so the order of codes has no influence: {139, 57} on the
    // unit table would still give 57 first. A code that the table lacks is dropped without notice,
    // and a code written twice in codes yields its entry twice. The entries are copies, so the
    // result no longer depends on the table.
    for (const auto& entry : table)
        for (std::uint32_t code : codes)
            if (entry.value == code) list.push_back(entry);
    return list;
}

// The same with the labels alone: a list that borrows a code table's labels but not its help.
EntryList PickLabels(const EntryList& table, std::initializer_list<std::uint32_t> codes)
{
    EntryList list = Pick(table, codes);
    // Pick returned copies, so clearing the help here leaves the code table as it was. Write
    // protection shows the effect: code 0 has the help key not_write_protected in
    // kWriteProtectCode and an empty one in kWriteProtect.
    for (auto& entry : list) entry.help = L"";
    return list;
}

// Appends the codes from first to last, both included, to the list passed in and returns it, so
// calls can be nested to join ranges. Labels and help stay empty for the caller to fill in. With
// first above last nothing is added. last must be below the largest 32-bit value, because the
// counter would otherwise wrap round to 0 and the loop would go on.
EntryList Range(std::uint32_t first, std::uint32_t last, EntryList list = {})
{
    for (std::uint32_t value = first; value <= last; ++value) list.push_back({value, L"", L""});
    return list;
}

// Lowest bit first, which becomes the entry order of the lists built from it. An initializer_list
// only refers to its array, but for a variable at namespace scope that array lives as long as the
// program, so the lists below can read it.
const std::initializer_list<std::uint32_t> kAllBits = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};

// HART engineering units, grouped by quantity; without a help key of its own an entry's help
// key is its label key and "_help".
struct UnitRow {
    std::uint32_t code;
    const wchar_t* label;
    // Null and an empty string mean different things here. Null asks UnitsTable to derive the key,
    // so torr gets torr_help; an empty string, as for Ftin16 or not_used, stays empty and the
    // entry has no help.
    const wchar_t* help = nullptr;
};
// The codes are not in ascending order: 145, 237, 238 and 239 follow 14, next to the other
// pressure units, and 15 comes after them. This order carries over to kUnitsCode and to the lists
// picked from it. The help key often spells the unit in another way than the label, as psi and
// pounds_per_square_inch_help do, and such rows have to give it in full.
const UnitRow kUnits[] = {
    {32, L"degC", L"degrees_celsius_help"}, {33, L"degF", L"degrees_fahrenheit_help"},
    {34, L"degR", L"degrees_rankine_help"}, {35, L"Kelvin", L"degrees_kelvin_help"},
    {1, L"InH2O", L"inches_of_water_68_degrees_F_help"}, {2, L"InHg", L"inches_of_mercury_0_degrees_C_help"},
    {3, L"FtH2O", L"feet_of_water_68_degrees_F_help"}, {4, L"mmH2O", L"millimeters_of_water_68_degrees_F_help"},
    {5, L"mmHg", L"millimeters_of_mercury_0_degrees_C_help"}, {6, L"psi", L"pounds_per_square_inch_help"},
    {7, L"bar", L"bars_help"}, {8, L"mbar", L"millibars_help"},
    {9, L"g_SqCm", L"grams_per_square_centimeter_help"}, {10, L"kg_SqCm", L"kilograms_per_square_centimeter_help"},
    {11, L"PA", L"pascals_help"}, {12, L"kPA", L"kilopascals_help"}, {13, L"torr"},
    {14, L"ATM", L"atmospheres_help"}, {145, L"in_H2O_60_degrees_F", L"inches_of_water_60_degrees_F_help"},
    {237, L"mega_pascals", L"megapascals_help"}, {238, L"in_H2O_4_degrees_C", L"inches_of_water_4_degrees_C_help"},
    {239, L"mm_H2O_4_degrees_C", L"millimeters_of_water_4_degrees_C_help"},
    {15, L"CuFt_min", L"cubic_feet_per_minute_help"}, {16, L"gal_min", L"gallons_per_minute_help"},
    {17, L"l_min", L"liters_per_minute_help"}, {18, L"ImpGal_min", L"imperial_gallons_per_minute_help"},
    {19, L"CuMtr_hr", L"cubic_meter_per_hour_help"}, {22, L"gal_s", L"gallons_per_second_help"},
    {23, L"MillionGal_day", L"million_gallons_per_day_help"}, {24, L"l_s", L"liters_per_second_help"},
    {25, L"MilL_day", L"million_liters_per_day_help"}, {26, L"CuFt_s", L"cubic_feet_per_second_help"},
    {27, L"CuFt_day", L"cubic_feet_per_day_help"}, {28, L"CuMtr_s", L"cubic_meters_per_second_help"},
    {29, L"CuMtr_day", L"cubic_meters_per_day_help"}, {30, L"ImpGal_hr", L"imperial_gallons_per_hour_help"},
    {31, L"ImpGal_day", L"imperial_gallons_per_day_help"}, {121, L"normal_cubic_meter_per_hour"},
    {122, L"normal_liter_per_hour"}, {123, L"standard_cubic_feet_per_minute"},
    {130, L"CuFt_hr", L"cubic_feet_per_hour_help"}, {131, L"CuMtr_min", L"cubic_meters_per_minute_help"},
    {132, L"bbl_s", L"barrels_per_second_help"}, {133, L"bbl_min", L"barrels_per_minute_help"},
    {134, L"bbl_hr", L"barrels_per_hour_help"}, {135, L"bbl_day", L"barrels_per_day_help"},
    {136, L"gal_hr", L"gallons_per_hour_help"}, {137, L"ImpGal_s", L"imperial_gallons_per_second_help"},
    {138, L"l_hr", L"liters_per_hour_help"}, {235, L"gallons_per_day"}, {20, L"ft_s", L"feet_per_second_help"},
    {21, L"mtr_s", L"meters_per_second_help"}, {114, L"in_s", L"inches_per_second_help"},
    {115, L"in_min", L"inches_per_minute_help"}, {116, L"ft_min", L"feet_per_minute_help"},
    {120, L"mtr_hr", L"meters_per_hour_help"}, {40, L"gal", L"gallons_help"}, {41, L"liter", L"liters_help"},
    {42, L"ImpGal", L"imperial_gallons_help"}, {43, L"CuMtr", L"cubic_meters_help"}, {46, L"bbl", L"barrels_help"},
    {110, L"bush", L"bushels_help"}, {111, L"CuYd", L"cubic_yards_help"}, {112, L"CuFt", L"cubic_feet_help"},
    {113, L"CuIn", L"cubic_inches_help"}, {124, L"bbl_liq"}, {166, L"normal_cubic_meter"}, {167, L"normal_liter"},
    {168, L"standard_cubic_feet"}, {236, L"hecto_liter", L"hectoliters_help"}, {44, L"ft", L"feet_help"},
    {45, L"meter", L"meters_help"}, {47, L"in", L"inches_help"}, {48, L"cm", L"centimeters_help"},
    {49, L"mm", L"millimeters_help"}, {50, L"min", L"minutes_help"}, {51, L"sec", L"seconds_help"},
    {52, L"hr", L"hours_help"}, {53, L"day", L"days_help"}, {60, L"gram", L"grams_help"},
    {61, L"kg", L"kilograms_help"}, {62, L"MetTon", L"metric_tons_help"}, {63, L"lb", L"pounds_help"},
    {64, L"ShTon", L"short_tons_help"}, {65, L"LTon", L"long_tons_help"}, {125, L"ounce"},
    {70, L"g_s", L"grams_per_second_help"}, {71, L"g_min", L"grams_per_minute_help"},
    {72, L"g_hr", L"grams_per_hour_help"}, {73, L"kg_s", L"kilograms_per_second_help"},
    {74, L"kg_min", L"kilograms_per_minute_help"}, {75, L"kg_hr", L"kilograms_per_hour_help"},
    {76, L"kg_day", L"kilograms_per_day_help"}, {77, L"MetTon_min", L"metric_tons_per_minute_help"},
    {78, L"MetTon_hr", L"metric_tons_per_hour_help"}, {79, L"MetTon_day", L"metric_tons_per_day_help"},
    {80, L"lb_s", L"pounds_per_second_help"}, {81, L"lb_min", L"pounds_per_minute_help"},
    {82, L"lb_hr", L"pounds_per_hour_help"}, {83, L"lb_day", L"pounds_per_day_help"},
    {84, L"ShTon_min", L"short_tons_per_minute_help"}, {85, L"ShTon_hr", L"short_tons_per_hour_help"},
    {86, L"ShTon_day", L"short_tons_per_day_help"}, {87, L"LTon_hr", L"long_tons_per_hour_help"},
    {88, L"LTon_day", L"long_tons_per_day_help"}, {90, L"SGU", L"specific_gravity_units_help"},
    {91, L"g_CuCm", L"grams_per_cubic_centimeter_help"}, {92, L"kg_CuMtr", L"kilograms_per_cubic_meter_help"},
    {93, L"lb_gal", L"pounds_per_gallon_help"}, {94, L"lb_CuFt", L"pounds_per_cubic_foot_help"},
    {95, L"g_ml", L"grams_per_milliliter_help"}, {96, L"kg_l", L"kilograms_per_liter_help"},
    {97, L"g_l", L"grams_per_liter_help"}, {98, L"lb_CuIn", L"pounds_per_cubic_inch_help"},
    {99, L"ShTon_CuYd", L"short_tons_per_cubic_yard_help"}, {100, L"degTwad", L"degrees_twaddell_help"},
    {102, L"degBaum_hv", L"degrees_baume_heavy_help"}, {103, L"degBaum_lt", L"degrees_baume_light_help"},
    {104, L"degAPI", L"degrees_API_help"}, {146, L"ug_l"}, {147, L"ug_m3"},
    {54, L"centi_stokes", L"centistokes_help"}, {55, L"cpoise", L"centipoise_help"},
    {36, L"mV", L"millivolts_help"}, {58, L"v", L"volts_help"}, {39, L"mA", L"milliamperes_help"},
    {37, L"Ohm", L"ohms_help"}, {163, L"kOhm", L"kohms_help"}, {69, L"newton_meter"}, {89, L"deka_therm"},
    {126, L"foot_pound_force"}, {128, L"kilo_watt_hour"}, {162, L"mega_calorie"}, {164, L"mega_joule"},
    {165, L"british_thermal_unit"}, {127, L"kilo_watt"}, {129, L"horsepower"}, {140, L"mega_calorie_per_hour"},
    {141, L"mega_joule_per_hour"}, {142, L"british_thermal_unit_per_hour"},
    {117, L"deg_s", L"degrees_per_second_help"}, {118, L"rev_s", L"revolutions_per_second_help"},
    {119, L"rpm", L"revolutions_per_minute_help"}, {38, L"Hz", L"hertz_help"}, {56, L"uMho", L"microsiemens_help"},
    {57, L"Percent", L"percent_help"}, {59, L"pH"}, {66, L"mSiemen_cm", L"milli_siemens_per_centimeter_help"},
    {67, L"uSiemen_cm", L"micro_siemens_per_centimeter_help"}, {68, L"newton"},
    {101, L"degBrix", L"degrees_brix_help"}, {105, L"Percent_sol_wt", L"percent_solids_per_weight_help"},
    {106, L"Percent_sol_vol", L"percent_solids_per_volume_help"}, {107, L"degBall", L"degrees_balling_help"},
    {108, L"proof_vol", L"proof_per_volume_help"}, {109, L"proof_mass", L"proof_per_mass_help"},
    {139, L"parts_per_million"}, {143, L"degrees"}, {144, L"radian"}, {148, L"percent_consistency"},
    {149, L"volume_percent"}, {150, L"percent_StmQual", L"percent_steam_quality_help"}, {151, L"Ftin16", L""},
    {152, L"CuFt_lb", L"cubic_feet_per_pound_help"}, {153, L"pico_farads", L"picofarads_help"}, {154, L"ml_l"},
    {155, L"ul_l"}, {160, L"Percent_plato", L"percent_plato_help"}, {161, L"percent_lel"}, {169, L"ppb"},
    {250, L"not_used", L""}, {251, L"none", L""}, {252, L"unknown", L""}, {253, L"special", L""},
};

EntryList UnitsTable()
{
    EntryList list;
    // An explicit help key is taken as it is, even when it is empty. Code 32 keeps
    // degrees_celsius_help, code 121 gets normal_cubic_meter_per_hour_help from its label, and
    // code 151 ends up without help.
    for (const auto& row : kUnits)
        list.push_back({row.code, row.label, row.help ? row.help : std::wstring(row.label) + L"_help"});
    return list;
}

// The names that the HART Manufacturer Identification Codes table gives its codes, as label keys
// (letters, digits and underscores, at most 31 characters). A company the table lists under
// several codes keeps one key for all of them. A listed code whose name this table lacks is
// "manufacturer_" and its code.
const std::map<std::uint32_t, const wchar_t*> kManufacturerNames = {
    {0, L"Standard"}, {1, L"Acromag"}, {2, L"Allen_Bradley"}, {3, L"Ametek"}, {4, L"Analog_Devices"},
    {5, L"Elsag_Bailey"}, {6, L"Beckman"}, {7, L"Bell_Microsensor"}, {8, L"Bourns"}, {9, L"Bristol_Babcock"},
    {10, L"Brooks_Instrument"}, {11, L"Chessell"}, {12, L"Combustion_Engineering"}, {13, L"Daniel_Industries"},
    {14, L"Delta"}, {15, L"Dieterich_Standard"}, {16, L"Dohrmann"}, {17, L"Endress_Hauser"}, {18, L"Elsag_Bailey"},
    {19, L"Fisher_Controls"}, {20, L"Foxboro"}, {21, L"Fuji"}, {22, L"ABB_Automation"}, {23, L"Honeywell"},
    {24, L"ITT_Barton"}, {25, L"Kay_Ray_Sensall"}, {26, L"ABB_Automation"}, {27, L"Leeds_Northrup"}, {28, L"Leslie"},
    {29, L"M_System_Co"}, {30, L"Measurex"}, {31, L"Micro_Motion"}, {32, L"Moore_Industries"},
    {33, L"Moore_Products"}, {34, L"Ohkura_Electric"}, {35, L"Paine"}, {36, L"Rochester_Instrument_Systems"},
    {37, L"Ronan"}, {38, L"Rosemount"}, {39, L"Peek_Measurement"}, {40, L"Schlumberger"}, {41, L"Sensall"},
    {42, L"Siemens"}, {43, L"Weed"}, {44, L"Toshiba"}, {45, L"Transmation"}, {46, L"Rosemount_Analytic"},
    {47, L"Metso_Automation"}, {48, L"Flowserve"}, {49, L"Varec"}, {50, L"Viatran"}, {51, L"Delta_Weed"},
    {52, L"Westinghouse"}, {53, L"Xomox"}, {54, L"Yamatake"}, {55, L"Yokogawa"}, {56, L"Nuovo_Pignone"},
    {57, L"Promac"}, {58, L"Exac_Corporation"}, {59, L"Meggitt_Mobrey"}, {60, L"Arcom_Control_System"},
    {61, L"Princo"}, {62, L"Smar"}, {63, L"Foxboro_Eckardt"}, {64, L"Measurement_Technology"},
    {65, L"Applied_System_Technologies"}, {66, L"Samson"}, {67, L"Sparling_Instruments"}, {68, L"Fireye"},
    {69, L"Krohne"}, {70, L"Betz"}, {71, L"Druck"}, {72, L"SOR"}, {73, L"Elcon_Instruments"}, {74, L"EMCO"},
    {75, L"Termiflex_Corporation"}, {76, L"VAF_Instruments"}, {77, L"Westlock_Controls"}, {78, L"Drexelbrook"},
    {79, L"Saab_Tank_Control"}, {80, L"K_TEK"}, {81, L"Flowdata"}, {82, L"Draeger"}, {83, L"Raytek"},
    {84, L"Siemens_Milltronics_PI"}, {85, L"BTG"}, {86, L"Magnetrol"}, {87, L"Metso_Automation"},
    {88, L"Milltronics"}, {89, L"HELIOS"}, {90, L"Anderson_Instrument_Company"}, {91, L"INOR"}, {92, L"ROBERTSHAW"},
    {93, L"PEPPERL_FUCHS"}, {94, L"ACCUTECH"}, {95, L"Flow_Measurement"}, {96, L"KAMSTRUP"}, {97, L"Knick"},
    {98, L"VEGA"}, {99, L"MTS_Systems_Corp"}, {100, L"Oval"}, {101, L"Masoneilan_Dresser"}, {102, L"BESTA"},
    {103, L"Ohmart"}, {104, L"Harold_Beck_and_Sons"}, {105, L"rittmeyer_instrumentation"},
    {106, L"Rossel_Messtechnik"}, {107, L"WIKA"}, {108, L"Bopp_Reuther_Heinrichs"}, {109, L"PR_Electronics"},
    {110, L"Jordan_Controls"}, {111, L"Valcom_s_r_l"}, {112, L"US_ELECTRIC_MOTORS"}, {113, L"Apparatebau_Hundsbach"},
    {114, L"Dynisco"}, {115, L"Spriano"}, {116, L"Direct_Measurement"}, {117, L"Klay_Instruments"},
    {118, L"Action_Instruments"}, {119, L"MMG_Automatiky_DTR"}, {120, L"Buerkert_Fluid_Control_Systems"},
    {121, L"AALIANT_Process_Mgt"}, {122, L"PONDUS_INSTRUMENTS"}, {123, L"ZAP_S_A_Ostrow_Wielkopolski"}, {124, L"GLI"},
    {125, L"Fisher_Rosemount_Performance_Te"}, {126, L"Paper_Machine_Components"}, {127, L"LABOM"}, {128, L"Danfoss"},
    {129, L"Turbo"}, {130, L"TOKYO_KEISO"}, {131, L"SMC"}, {132, L"Status_Instruments"}, {133, L"Huakong"},
    {134, L"Duon_System"}, {135, L"Vortek_Instruments_LLC"}, {136, L"AG_Crosby"}, {137, L"Action_Instruments"},
    {138, L"Keystone_Controls"}, {139, L"Thermo_Electric_Co"}, {140, L"ISE_Magtech"}, {141, L"Rueger"},
    {142, L"Mettler_Toledo"}, {143, L"Det_Tronics"}, {144, L"TN_Technologies"}, {145, L"DeZURIK"},
    {146, L"Phase_Dynamics"}, {147, L"WELLTECH_SHANGHAI"}, {148, L"ENRAF"}, {149, L"4tech_ASA"},
    {150, L"Brandt_Instruments"}, {151, L"Nivelco"}, {152, L"Camille_Bauer"}, {153, L"Metran"},
    {154, L"Milton_Roy_Co"}, {155, L"PMV"}, {156, L"Turck"}, {157, L"Panametrics"}, {158, L"Stahl"},
    {159, L"Analytical_Technology_Inc"}, {160, L"Fieldbus_International"}, {161, L"BERTHOLD"}, {162, L"InterCorr"},
    {163, L"China_BRICONTE_Co_Ltd"}, {164, L"Electron_Machine"}, {165, L"Sierra_Instruments"},
    {166, L"Fluid_Components_Intl"}, {224, L"Manufacturer_Expansion"}, {249, L"HART_Communication_Foundation"},
    {250, L"not_used"}, {251, L"none"}, {252, L"unknown"}, {253, L"special"},
};

// Starts from bare code ranges and fills in the labels afterwards, so that a code without a listed
// name is still part of the list.
EntryList ManufacturerTable()
{
    // Nested calls run from the inside out: 0 to 224 come first, then 249 to 253, then 24576 to
    // 24633, which makes 225 + 5 + 58 = 288 entries. The codes in the gaps, 225 to 248 and 254 to
    // 24575, get no entry, so a name added to kManufacturerNames for one of them has no effect
    // until a range covers it.
    EntryList codes = Range(24576, 24633, Range(249, 253, Range(0, 224)));
    for (auto& entry : codes) {
        const auto name = kManufacturerNames.find(entry.value);
        // A code without a name still gets a label that tells it apart: 167 becomes
        // manufacturer_167 and 24576 becomes manufacturer_24576. The help stays empty, as Range
        // left it.
        entry.label = name != kManufacturerNames.end() ? name->second : L"manufacturer_" + std::to_wstring(entry.value);
    }
    return codes;
}

// Code tables of the HART common tables (ids 56 to 90); device parameters pick from them.
const EntryList kUnitsCode = UnitsTable();
// The codes jump from 5 to 230. The last four, 250 to 253, carry the same labels without help as
// in the unit, material, alarm selection and write protection tables. Only 0 and 1 go on to
// kTransferFunction, the list of the device's own transfer_function, and they lose their help keys
// on the way.
const EntryList kTransferFunctionCode = {
    {0, L"linear", L"linear_help"},
    {1, L"square_root", L"square_root_help"},
    {2, L"square_root_to_the_third_power_sup", L"square_root_third_power_help"},
    {3, L"square_root_to_the_fifth_power_sup", L"square_root_fifth_power_help"},
    {4, L"special_curve", L"special_curve_help"},
    {5, L"square", L"square_help"},
    {230, L"discrete_switch", L"discrete_switch_help"},
    {231, L"square_root_plus_special_curve", L"square_root_plus_special_curve_help"},
    {232, L"square_root_to_the_third_power_plus_special_curve", L"square_root_third_power_plus_special_curve_help"},
    {233, L"square_root_to_the_fifth_power_plus_special_curve", L"square_root_fifth_power_plus_special_curve_help"},
    {250, L"not_used", L""}, {251, L"none", L""}, {252, L"unknown", L""}, {253, L"special", L""},
};
// Label and help are separate keys and may differ in spelling, as aluminium and aluminum_help do
// for code 25, so neither can be worked out from the other. The codes have gaps, among them 29 and
// 238, and a value in a gap has no entry. In EnumRows this table serves the material_code row
// alone.
const EntryList kMaterialCode = {
    {0, L"carbon_steel", L"carbon_steel_help"}, {1, L"stainless_steel_304", L"stainless_steel_304_help"},
    {2, L"stainless_steel_316", L"stainless_steel_316_help"}, {3, L"hastelloy_c", L"hastelloy_c_help"},
    {4, L"monel", L"monel_help"}, {5, L"tantalum", L"tantalum_help"}, {6, L"titanium", L"titanium_help"},
    {7, L"pt_ir", L"platinum_iridium_help"}, {8, L"alloy_20", L"alloy_20_help"},
    {9, L"co_cr_ni", L"cobalt_chromium_nickel_help"}, {10, L"ptfe", L"ptfe_teflon_help"}, {11, L"vito", L"viton_help"},
    {12, L"buna_n", L"buna_n_help"}, {13, L"ethyl_prop", L"ethyl_prop_help"}, {14, L"urethane", L"urethane_help"},
    {15, L"gold_monel", L"gold_monel_help"}, {16, L"tefzel", L"tefzel_help"}, {17, L"ryton", L"ryton_help"},
    {18, L"ceramic", L"ceramic_help"}, {19, L"stainless_steel_316l_sup", L"stainless_steel_316l_help"},
    {20, L"pvc", L"pvc_help"}, {21, L"nitrile_rubber", L"nitrile_rubber_help"}, {22, L"kalrez", L"kalrez_help"},
    {23, L"inconel", L"inconel_help"}, {24, L"kynar", L"kynar_help"}, {25, L"aluminium", L"aluminum_help"},
    {26, L"nickel", L"nickel_help"}, {27, L"fep", L"fep_help"},
    {28, L"stainless_steel_316_ti", L"stainless_steel_316_ti_help"}, {30, L"hastelloy_c276", L"hastelloy_c_276_help"},
    {31, L"klinger_c4401", L"klinger_c4401_help"}, {32, L"thermotork", L"thermotork_help"},
    {33, L"grafoil", L"grafoil_help"}, {34, L"ptfe_coated_316l_sst", L"ptfe_coated_316l_sst_help"},
    {35, L"gold_plated_hastelloy_c276", L"gold_plated_hastelloy_c276_help"}, {36, L"ptfe_glass", L"ptfe_glass_help"},
    {37, L"ptfe_graphite", L"ptfe_graphite_help"}, {38, L"aflas", L"aflas_help"},
    {234, L"PTFE_hastelloy", L"PTFE_hastelloy_help"}, {235, L"stainless_steel_CF_8M", L"stainless_steel_CF_8M_help"},
    {236, L"hastelloy_sst", L"hastelloy_sst_help"}, {237, L"gold_plated_sst", L"gold_plated_sst_help"},
    {239, L"monel_400", L"monel_400_help"},
    {250, L"not_used", L""}, {251, L"none", L""}, {252, L"unknown", L""}, {253, L"special", L""},
};
// kLoopAlarmCode takes 0, 1, 239 and 251 from here. Removing one of these would shorten the list
// of loop_alarm_code too, with no message, since Pick skips codes it does not find.
const EntryList kAlarmSelectionCode = {
    {0, L"high", L"high_help"}, {1, L"low", L"low_help"}, {239, L"hold_last_output_value", L"hold_last_output_value_help"},
    {250, L"not_used", L""}, {251, L"none", L""}, {252, L"unknown", L""}, {253, L"special", L""},
};
// The labels are a bare no and yes, and the help keys say what they answer. kWriteProtect takes 0,
// 1 and 251 without the help, so for the device's write_protect the meaning has to come from the
// label and help of the parameter itself.
const EntryList kWriteProtectCode = {
    {0, L"no", L"not_write_protected"}, {1, L"yes", L"write_protected"},
    {250, L"not_used", L""}, {251, L"none", L""}, {252, L"unknown", L""}, {253, L"special", L""},
};
// Easily mixed up with kPhysicalSignalingCode further down. This one is the common table: codes 3
// and 4 have help, and the key of code 4 has the stem physical_signaling_codes. The other serves
// the device parameter, with no help at all and the stem physical_signaling_code. Code 5 is in
// neither.
const EntryList kPhysicalSignalingCodes = {
    {0, L"bell_202_current", L""}, {1, L"bell_202_voltage", L""}, {2, L"rs_485", L""}, {3, L"rs_232", L"rs_232_help"},
    {4, L"physical_signaling_codes_4_EnumDescr", L"physical_signaling_codes_4_EnumHelp"}, {6, L"special", L""},
};
// The values are single bits, but the flag_assignment row is a plain EEnum8, so each entry stands
// for a whole value. The device's own flags use kDeviceFlags, which has the same bits for a bit
// enumeration, where several can be set at once.
const EntryList kFlagAssignment = {
    {1, L"Multisens_Dev", L"multi_sensor_fld_dev"}, {2, L"EEPROM_Ctrl", L""}, {4, L"protocol_bridge_device", L""},
    {8, L"flag_assignment_8_EnumDescr", L""}, {64, L"psk_capable_device", L""},
    {128, L"psk_loop_current_disabled", L""},
};
// Five codes share one label, so the text alone cannot tell them apart. The device's operatingMode
// does not use this table; its list, kOperatingMode, has just code 0.
const EntryList kOperatingModeCode = {
    {0, L"reserved", L""}, {250, L"reserved", L""}, {251, L"reserved", L""}, {252, L"reserved", L""},
    {253, L"reserved", L""},
};
// Used by two rows: the loop_current_mode_codes table and the device parameter loop_current_mode,
// which has no list of its own. A change here therefore changes both.
const EntryList kLoopCurrentModeCodes = {{0, L"disabled_loop_current_mode", L""}, {1, L"enabled_loop_current_mode", L""}};
// The values 1, 2 and 4 are single bits. kExtendedFldDeviceStatus repeats them for the bit
// enumeration extended_fld_device_status, where the key of 4 has another stem, so a new status bit
// has to be entered in both lists.
const EntryList kExtendedDeviceStatusCodes = {
    {1, L"maintenance_required", L""}, {2, L"device_variable_alert", L""},
    {4, L"extended_device_status_codes_4_EnumDescr", L""},
};
// Code 3 stays in this table: kLockDeviceCode picks 0, 1 and 2 for lock_device_code, the parameter
// with handling kWrite.
const EntryList kLockDeviceCodes = {
    {0, L"unlock", L""}, {1, L"temporary_lock", L""}, {2, L"permanent_lock", L""}, {3, L"lock_device_codes_3_EnumDescr", L""},
};
const EntryList kWriteDeviceVariableCodes = {{0, L"normal_device_variable", L""}, {1, L"fix_value", L""}};
// Codes 4 to 14 run without a gap, then comes 250. kSnsrFamily takes 4 to 10 and 250, so the level
// and flow families, 11 to 14, are in this table only.
const EntryList kDeviceVariableFamilyCodes = {
    {4, L"temperature_family", L""}, {5, L"pressure_family", L""}, {6, L"actuator_family", L""},
    {7, L"simple_pid_family", L""}, {8, L"ph_family", L""}, {9, L"conductivity_family", L""},
    {10, L"totalizer_family", L""}, {11, L"level_family", L""}, {12, L"vortex_flow_family", L""},
    {13, L"mag_flow_family", L""}, {14, L"coriolis_flow_family", L""}, {250, L"not_used", L""},
};
// Code 0 stands for a variable that is not classified; the others run from 64 to 96 without a gap.
// kSnsrClassification stops at 91, which leaves 92 to 96 to this table.
const EntryList kDeviceVariableClassificationCodes = {
    {0, L"device_variable_not_classified", L""}, {64, L"temperature_classification", L""},
    {65, L"pressure_classification", L""}, {66, L"volumetric_flow_classification", L""},
    {67, L"velocity_classification", L""}, {68, L"volume_classification", L""}, {69, L"length_classification", L""},
    {70, L"time_classification", L""}, {71, L"mass_classification", L""}, {72, L"mass_flow_classification", L""},
    {73, L"mass_per_volume_classification", L""}, {74, L"viscosity_classification", L""},
    {75, L"angular_velocity_classification", L""}, {76, L"area_classification", L""},
    {77, L"energy_work_classification", L""}, {78, L"force_classification", L""}, {79, L"power_classification", L""},
    {80, L"frequency_classification", L""}, {81, L"analytical_classification", L""},
    {82, L"capacitance_classification", L""}, {83, L"emf_classification", L""}, {84, L"current_classification", L""},
    {85, L"resistance_classification", L""}, {86, L"angle_classification", L""},
    {87, L"conductance_classification", L""}, {88, L"volume_per_volume_classification", L""},
    {89, L"volume_per_mass_classification", L""}, {90, L"concentration_classification", L""},
    {91, L"valve_actuator_classification", L""}, {92, L"level_classification", L""},
    {93, L"vortex_flow_classification", L""}, {94, L"mag_flow_classification", L""},
    {95, L"coriolis_flow_classification", L""}, {96, L"acceleration_classification", L""},
};
// By their labels the codes work like two bits: 1 for the lower point, 2 for the upper and 3 for
// both. snsrTrimSupport is a plain enumeration, so the combination needs an entry of its own. Code
// 0 is not picked for the sensor's list.
const EntryList kTrimPointCodes = {
    {0, L"trim_point_codes_0_EnumDescr", L""}, {1, L"lower_trim_point_supported", L""},
    {2, L"upper_trim_point_supported", L""}, {3, L"lower_and_upper_trim_point_supported", L""},
};
const EntryList kCaptureModeCodes = {
    {0, L"disabled_capture", L""}, {1, L"enabled_capture_from_specified_field_device", L""},
    {2, L"enabled_capture_from_back_messages", L""},
};
const EntryList kPhysicalLayerTypeCodes = {{0, L"asynchronous_fsk", L""}, {1, L"synchronous_psk", L""}};
// One entry per bit, from 1 to 16, but the row that uses them is a plain enumeration: a value with
// two bits set, such as 3, matches none of these entries.
const EntryList kLockDeviceStatusCodes = {
    {1, L"device_is_locked", L""}, {2, L"lock_is_permanent", L""}, {4, L"locked_by_primary_master", L""},
    {8, L"lock_device_status_codes_8_EnumDescr", L""}, {16, L"lock_device_status_codes_16_EnumDescr", L""},
};
const EntryList kStandardizedStatus1Codes = {{1, L"reserved", L""}};
// The value 2 has no entry, neither here nor in kStandardizedStatus3, the bit list of the device
// parameter. Code 1 is the only one with a help key, and the bit list has no help for it.
const EntryList kStandardizedStatus3Codes = {
    {1, L"standardized_status_3_codes_1_EnumDescr", L"standardized_status_3_codes_1_EnumHelp"},
    {4, L"standardized_status_3_codes_4_EnumDescr", L""}, {8, L"standardized_status_3_codes_8_EnumDescr", L""},
};
// Serves two rows, the process_data_status table and the sensor's snsrPDQ, so an edit changes
// both. kLimitStatus below is shared in the same way by limit_status and snsrLS.
const EntryList kProcessDataStatus = {{0, L"bad", L""}, {1, L"poor_accuracy", L""}, {2, L"manual_fixed", L""}, {3, L"good", L""}};
const EntryList kLimitStatus = {
    {0, L"not_limited", L""}, {1, L"low_limited", L""}, {2, L"high_limited", L""}, {3, L"constant", L""},
};
// The same bit and label appear again in kSnsrStatus. This list belongs to the plain enumeration
// device_family_status, the other to the bit enumeration snsrStatus, and a change to one does not
// reach the other.
const EntryList kDeviceFamilyStatus = {{8, L"more_device_family_status_available", L""}};
// ManufacturerTable reads kManufacturerNames while this constant is being set up, so the map has
// to stay above this line. The codes go up to 24633, more than 8 bits can hold, so the two rows
// that use the list, company_identification_code and private_label_distributor, have to be
// EEnum16.
const EntryList kManufacturers = ManufacturerTable();

// All seven codes are above 255, so the rows that use them, country_code_codes and country_code,
// have to be EEnum16. Both lists take their codes from here and so cannot drift apart. The order
// is not numeric, and the lists keep it as it stands.
const std::initializer_list<std::uint32_t> kCountries = {21843, 19024, 17477, 18002, 17747, 21077, 17230};
// Feeds both the device_profile_codes table and the device's own device_profile, so the two offer
// the same twelve codes.
const std::initializer_list<std::uint32_t> kProfiles = {1, 2, 3, 4, 129, 130, 131, 132, 140, 141, 142, 144};

// From here to kDeviceProfileCodes the name passed in is also the parameter's name in EnumRows, so
// the keys follow the parameter: code 3 gives analog_output_numbers_code_3_EnumDescr. A parameter
// renamed there needs its stem changed here, and its texts with it, to keep this rule.
const EntryList kAnalogOutputNumbersCode = EnumKeys(L"analog_output_numbers_code", {0, 1, 2, 3, 4}, true);
const EntryList kAnalogChannelFlags = EnumKeys(L"analog_channel_flags", {0, 1});
// 1, 2, 4 and 8 are the bits of kAnalogChannelSaturated1 as plain codes, with keys ending in
// _EnumDescr and not _BitEnumDescr. kAnalogChannelFixedCodes and kAnalogChannelFixed1 are a pair
// of the same kind.
const EntryList kAnalogChannelSaturatedCodes = EnumKeys(L"analog_channel_saturated_codes", {1, 2, 4, 8});
const EntryList kAnalogChannelFixedCodes = EnumKeys(L"analog_channel_fixed_codes", {1, 2, 4, 8});
// Seven bits, 1 to 64; 128 has no entry. This table has help keys, while kStandardizedStatus0, the
// bit list of the device parameter, covers the same bits without help.
const EntryList kStandardizedStatus0Codes = EnumKeys(L"standardized_status_0_codes", {1, 2, 4, 8, 16, 32, 64}, true);
const EntryList kStandardizedStatus2Codes = EnumKeys(L"standardized_status_2_codes", {1, 2});
const EntryList kDeviceVariableCodeCodes = EnumKeys(L"device_variable_code_codes", {243, 244, 245, 246, 247, 248, 249});
const EntryList kTimeSetCodes = EnumKeys(L"time_set_codes", {0, 1});
const EntryList kRealTimeClockFlagCodes = EnumKeys(L"real_time_clock_flag_codes", {1, 2}, true);
const EntryList kSiControlCodes = EnumKeys(L"si_control_codes", {0, 1}, true);
const EntryList kDeviceProfileCodes = EnumKeys(L"device_profile_codes", kProfiles);

// The entry lists of the device parameters.
const EntryList kSnsrUnits = Pick(kUnitsCode, {57, 139, 161});
// A family added to the code table reaches the sensor only when its code is added here as well.
// The same goes for the other lists that pick from a table.
const EntryList kSnsrFamily = Pick(kDeviceVariableFamilyCodes, {4, 5, 6, 7, 8, 9, 10, 250});
// Pick takes no ranges, so the codes are written out one by one: 0, then 64 to 91.
const EntryList kSnsrClassification = Pick(kDeviceVariableClassificationCodes,
    {0, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91});
const EntryList kSnsrStatus = {{0x08, L"more_device_family_status_available", L""}};
const EntryList kSnsrTrimSupport = Pick(kTrimPointCodes, {1, 2, 3});
// The codes are 1 to 8, 21, 47 to 50 and 250, with nothing for the values between. Each has a
// label and a help key, such as gasTable_21_EnumDescr and gasTable_21_EnumHelp, so one more code
// here calls for two more texts.
const EntryList kGasTable = EnumKeys(L"gasTable", {1, 2, 3, 4, 5, 6, 7, 8, 21, 47, 48, 49, 50, 250}, true);
// The four alarm lists name the same eight bits under separate stems, so their texts can differ.
// The stems are not spelled alike: this one has no s at the end, the next three have one. Bit 0x10
// gives almAction_16_BitEnumHelp here and alm1Actions_16_BitEnumHelp in the next list.
const EntryList kAlmAction = BitKeys(L"almAction", kAllBits, true);
const EntryList kAlm1Actions = BitKeys(L"alm1Actions", kAllBits, true);
const EntryList kAlm2Actions = BitKeys(L"alm2Actions", kAllBits, true);
const EntryList kAlm3Actions = BitKeys(L"alm3Actions", kAllBits, true);
const EntryList kCalMode = EnumKeys(L"calMode", {0, 1, 2, 3}, true);
const EntryList kCalSigEna = EnumKeys(L"calSigEna", {0, 1}, true);
const EntryList kSwapDelay = EnumKeys(L"swapDelay", {0, 1}, true);
// 127 has to stay in this list, because EnumRows gives it to sensorStatus as its default. The
// other codes have wide gaps, for example from 67 to 123, and a status in a gap has no entry and
// so no text of its own.
const EntryList kSensorStatus = EnumKeys(
    L"sensorStatus", {1, 5, 7, 10, 30, 31, 32, 40, 45, 47, 58, 59, 60, 61, 62, 63, 64, 65, 66, 124, 125, 126, 127}, true);
const EntryList kAlertOption = EnumKeys(L"alertOption", {0, 1}, true);
const EntryList kProtectMode = EnumKeys(L"protectMode", {0, 1}, true);
const EntryList kRelaySettings = BitKeys(L"relaySettings", kAllBits, true);

// A single entry, so the list knows one manufacturer only. The code is part of the key,
// manufacturer_id_ followed by kManufacturerCode in decimal, so a new value of the constant also
// calls for a new text. kDeviceType works in the same way with kExpandedDeviceType.
const EntryList kManufacturerId = EnumKeys(L"manufacturer_id", {kManufacturerCode});
const EntryList kDeviceType = EnumKeys(L"device_type", {kExpandedDeviceType});
const EntryList kWriteProtect = PickLabels(kWriteProtectCode, {0, 1, 251});
const EntryList kPhysicalSignalingCode = {
    {0, L"bell_202_current", L""}, {1, L"bell_202_voltage", L""}, {2, L"rs_485", L""}, {3, L"rs_232", L""},
    {4, L"physical_signaling_code_4_EnumDescr", L""}, {6, L"special", L""},
};
const EntryList kOperatingMode = {{0, L"reserved", L""}};
// Apart from 0x08, whose key carries this parameter's name, the labels are those of
// kFlagAssignment. The help is empty throughout, whereas the first flag has a help key there. Bits
// 0x10 and 0x20 have no entry in either list.
const EntryList kDeviceFlags = {
    {0x01, L"Multisens_Dev", L""}, {0x02, L"EEPROM_Ctrl", L""}, {0x04, L"protocol_bridge_device", L""},
    {0x08, L"device_flags_8_BitEnumDescr", L""}, {0x40, L"psk_capable_device", L""},
    {0x80, L"psk_loop_current_disabled", L""},
};
// The same codes as in kDeviceProfileCodes but with the device parameter's name as stem, so each
// code needs two label texts: 129 has device_profile_codes_129_EnumDescr there and
// device_profile_129_EnumDescr here.
const EntryList kDeviceProfile = EnumKeys(L"device_profile", kProfiles);
// This list and kMasterModeCode are common code tables too, although they stand among the device
// lists: their rows have handling kNone and no label. The device's own country_code uses
// kCountryCode, which has the same codes without help.
const EntryList kCountryCodeCodes = EnumKeys(L"country_code_codes", kCountries, true);
const EntryList kMasterModeCode = EnumKeys(L"master_mode_code", {0, 1}, true);
const EntryList kExtendedFldDeviceStatus = {
    {0x01, L"maintenance_required", L""}, {0x02, L"device_variable_alert", L""},
    {0x04, L"extended_fld_device_status_4_BitEnumDescr", L""},
};
// A bit left out of a list like this can still be set in the value; it just has no entry to
// describe it. Here that is 0x80, in kStandardizedStatus2 it is each bit above 0x02, and in
// kStandardizedStatus3 it includes 0x02.
const EntryList kStandardizedStatus0 = BitKeys(L"standardized_status_0", {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40});
const EntryList kStandardizedStatus1 = {{0x01, L"reserved", L""}};
const EntryList kStandardizedStatus2 = BitKeys(L"standardized_status_2", {0x01, 0x02});
const EntryList kStandardizedStatus3 = BitKeys(L"standardized_status_3", {0x01, 0x04, 0x08});
const EntryList kAnalogChannelSaturated1 = BitKeys(L"analog_channel_saturated1", {0x01, 0x02, 0x04, 0x08});
const EntryList kAnalogChannelFixed1 = BitKeys(L"analog_channel_fixed1", {0x01, 0x02, 0x04, 0x08});
// The device's counterpart of kTimeSetCodes, with the same codes 0 and 1. For the clock flags the
// two sides differ in kind as well: kRealTimeClockFlagCodes holds 1 and 2 as plain codes with
// help, and kRealTimeClockFlag below holds them as bits without it.
const EntryList kTimeSet = EnumKeys(L"time_set", {0, 1});
const EntryList kRealTimeClockFlag = BitKeys(L"real_time_clock_flag", {0x01, 0x02});
const EntryList kCountryCode = EnumKeys(L"country_code", kCountries);
const EntryList kSiControl = EnumKeys(L"si_control", {0, 1});
// Each value is one whole outcome, so this is a plain enumeration. 0 is success, and 32 to 36 deal
// with busy devices and delayed responses. The codes have gaps, for example at 1 and from 8 to 15,
// and a response in a gap has no entry.
const EntryList kResponseCode = {
    {0, L"success", L""}, {2, L"invalid_selection", L""}, {3, L"passed_parameter_too_large", L""},
    {4, L"passed_parameter_too_small", L""}, {5, L"too_few_data_bytes_recieved", L""},
    {6, L"xmtr_specific_command_error", L""}, {7, L"in_write_protect_mode", L""}, {16, L"access_restricted", L""},
    {32, L"busy", L""}, {33, L"delayed_response_initiated", L""}, {34, L"delayed_response_running", L""},
    {35, L"delayed_response_dead", L""}, {36, L"delayed_response_conflict", L""}, {64, L"Command_not_implemented", L""},
};
// A bit list, unlike kResponseCode, because one value can report several transmission errors: 0x48
// is 0x40 and 0x08, the vertical and the longitudinal parity error together. Bits 0x01, 0x04 and
// 0x80 have no entry.
const EntryList kCommStatus = {
    {0x02, L"buffer_overflow", L""}, {0x08, L"longitudinal_parity_error", L""}, {0x10, L"framing_error", L""},
    {0x20, L"overrun_error", L""}, {0x40, L"vertical_parity_error", L""},
};
// Gives high, low, hold_last_output_value and none, in the order of the common table and with the
// help removed.
const EntryList kLoopAlarmCode = PickLabels(kAlarmSelectionCode, {0, 1, 239, 251});
const EntryList kLoopFlags = BitKeys(L"loop_flags", {0x01});
const EntryList kTransferFunction = PickLabels(kTransferFunctionCode, {0, 1});
// Six lists for six status values of eight bits each, 48 entries in all. In a key the first number
// is the status value and the second the bit mask: bit 0x04 of the third value is
// device_specific_status_2_4_BitEnumDescr.
const EntryList kDeviceSpecificStatus0 = BitKeys(L"device_specific_status_0", kAllBits, true);
const EntryList kDeviceSpecificStatus1 = BitKeys(L"device_specific_status_1", kAllBits, true);
const EntryList kDeviceSpecificStatus2 = BitKeys(L"device_specific_status_2", kAllBits, true);
const EntryList kDeviceSpecificStatus3 = BitKeys(L"device_specific_status_3", kAllBits, true);
const EntryList kDeviceSpecificStatus4 = BitKeys(L"device_specific_status_4", kAllBits, true);
const EntryList kDeviceSpecificStatus5 = BitKeys(L"device_specific_status_5", kAllBits, true);
const EntryList kLockDeviceCode = Pick(kLockDeviceCodes, {0, 1, 2});

// Shorthands that keep a table row on one line. D makes the initializer call SetDynamic(true), and
// X makes it call SetReadFromDevice(false). X stands on the code tables in EnumRows and on almNum
// in NumericRows.
constexpr std::uint8_t D = kDynamic;
constexpr std::uint8_t X = kNotFromDevice;
// Used in pairs, -F and F, for values that have no narrower limits of their own.
constexpr double F = kFloatMax;

}  // namespace

// A null format or unit leaves that setting alone, and a default of 0 counts as none, which makes
// cal_abort, cal_step, alm_ack and dataResetCmd the four rows with a default. The limits are
// written out to suit the type: 16777215 is 2^24 - 1 for EUInt24, and EInt8 has -128 to 127. The
// initializer does not work them out, so a changed type needs new limits too. The order of the
// rows has no effect on the order of creation, which goes by id.
const std::vector<NumericRow>& NumericRows()
{
    // id, name, type, label, help, handling, flags, display, edit, minimum, maximum, default, unit
    static const std::vector<NumericRow> rows = {
        {snsrValue, L"snsrValue", EFloat, L"snsrValue_Label", L"digital_value_help", kRead, D, L"%.2f", nullptr, -F, F, 0, nullptr},
        {snsrUSL, L"snsrUSL", EFloat, L"snsrUSL_Label", L"", kRead, 0, L"%.2f", nullptr, 0, 100, 0, nullptr},
        {snsrLSL, L"snsrLSL", EFloat, L"snsrLSL_Label", L"", kRead, 0, L"%.2f", nullptr, 0, 100, 0, nullptr},
        {snsrMinimumSpan, L"snsrMinimumSpan", EFloat, L"snsrMinimumSpan_Label", L"", kRead, 0, L"%.2f", nullptr, 0, 100, 0, nullptr},
        {snsrDampingValue, L"snsrDampingValue", EFloat, L"snsrDampingValue_Label", L"", kRead, 0, L"%.3f", L"%8.3f", -F, F, 0, L"sec"},
        {snsrSerialNumber, L"snsrSerialNumber", EUInt24, L"snsrSerialNumber_Label", L"sensor_serial_number_help", kRead, 0, L"%7d", nullptr, 0, 16777215, 0, nullptr},
        {snsrLowerTrimPoint, L"snsrLowerTrimPoint", EFloat, L"snsrLowerTrimPoint_Label", L"lower_trim_help", kRead, 0, L"%.2f", nullptr, 0, 100, 0, nullptr},
        {snsrUpperTrimPoint, L"snsrUpperTrimPoint", EFloat, L"snsrUpperTrimPoint_Label", L"upper_trim_help", kBoth, 0, L"%.2f", L"%4.2f", 0, 100, 0, nullptr},
        {snsrMinimumLTP, L"snsrMinimumLTP", EFloat, L"snsrMinimumLTP_Label", L"minimum_lower_trim_help", kRead, 0, L"%.2f", nullptr, 0, 100, 0, nullptr},
        {snsrMaximumLTP, L"snsrMaximumLTP", EFloat, L"snsrMaximumLTP_Label", L"maximum_lower_trim_help", kRead, 0, L"%.2f", nullptr, 0, 100, 0, nullptr},
        {snsrMinimumUTP, L"snsrMinimumUTP", EFloat, L"snsrMinimumUTP_Label", L"minimum_upper_trim_help", kRead, 0, L"%.2f", nullptr, 0, 100, 0, nullptr},
        {snsrMaximumUTP, L"snsrMaximumUTP", EFloat, L"snsrMaximumUTP_Label", L"maximum_upper_trim_help", kRead, 0, L"%.2f", nullptr, 0, 100, 0, nullptr},
        {snsrMinimumTrimDiff, L"snsrMinimumTrimDiff", EFloat, L"snsrMinimumTrimDiff_Label", L"minimum_trim_diff_help", kRead, 0, L"%.2f", nullptr, 0, 100, 0, nullptr},
        {inputVoltage, L"inputVoltage", EFloat, L"inputVoltage_Label", L"inputVoltage_Help", kRead, D, L"%.1f", nullptr, -F, F, 0, L"inputVoltage_ConstantUnit"},
        {hours, L"hours", EUInt8, L"hours_Label", L"hours_Help", kBoth, D, L"%2d", L"%3d", 0, 23, 0, L"hours_ConstantUnit"},
        {minutes, L"minutes", EUInt8, L"minutes_Label", L"minutes_Help", kBoth, D, L"%2d", L"%3d", 0, 59, 0, L"minutes_ConstantUnit"},
        {minValue, L"minValue", EFloat, L"minValue_Label", L"minValue_Help", kRead, D, L"%4.2f", nullptr, -F, F, 0, nullptr},
        {maxValue, L"maxValue", EFloat, L"maxValue_Label", L"maxValue_Help", kRead, D, L"%4.2f", nullptr, -F, F, 0, nullptr},
        {avgValue, L"avgValue", EFloat, L"avgValue_Label", L"avgValue_Help", kRead, D, L"%4.2f", nullptr, -F, F, 0, nullptr},
        {avgInterval, L"avgInterval", EUInt8, L"avgInterval_Label", L"avgInterval_Help", kBoth, D, L"%2d", L"%3d", 1, 24, 0, L"avgInterval_ConstantUnit"},
        {alm1Setpoint, L"alm1Setpoint", EFloat, L"alm1Setpoint_Label", L"alm1Setpoint_Help", kBoth, D, L"%4.2f", L"%4.2f", -F, F, 0, nullptr},
        {alm2Setpoint, L"alm2Setpoint", EFloat, L"alm2Setpoint_Label", L"alm2Setpoint_Help", kBoth, D, L"%4.2f", L"%4.2f", -F, F, 0, nullptr},
        {alm3Setpoint, L"alm3Setpoint", EFloat, L"alm3Setpoint_Label", L"alm3Setpoint_Help", kBoth, D, L"%4.2f", L"%4.2f", -F, F, 0, nullptr},
        {almSetpoint, L"almSetpoint", EFloat, L"almSetpoint_Label", L"almSetpoint_Help", kBoth, 0, L"%4.2f", L"%4.2f", -F, F, 0, nullptr},
        {almNum, L"almNum", EUInt8, L"almNum_Label", L"almNum_Help", kBoth, X, nullptr, nullptr, 0, 255, 0, nullptr},
        {cal_abort, L"cal_abort", EUInt8, L"cal_abort_Label", L"cal_abort_Help", kBoth, D, nullptr, nullptr, 0, 255, 1, nullptr},
        {cal_step, L"cal_step", EUInt8, L"cal_step_Label", L"cal_step_Help", kBoth, D, nullptr, nullptr, 0, 255, 1, nullptr},
        {alm_ack, L"alm_ack", EUInt8, L"alm_ack_Label", L"alm_ack_Help", kBoth, D, nullptr, nullptr, 0, 255, 1, nullptr},
        {driftCount, L"driftCount", EUInt8, L"driftCount_Label", L"driftCount_Help", kRead, D, nullptr, nullptr, 0, 255, 0, nullptr},
        {dataResetCmd, L"dataResetCmd", EUInt8, L"dataResetCmd_Label", L"dataResetCmd_Help", kBoth, 0, nullptr, nullptr, 0, 255, 1, nullptr},
        {snsrTemp, L"snsrTemp", EInt8, L"snsrTemp_Label", L"snsrTemp_Help", kRead, D, nullptr, nullptr, -128, 127, 0, L"snsrTemp_ConstantUnit"},
        {request_preambles, L"request_preambles", EUInt8, L"number_of_request_preambles", L"number_of_request_preambles_help", kRead, 0, nullptr, nullptr, 0, 255, 0, nullptr},
        {universal_revision, L"universal_revision", EUInt8, L"universal_revision", L"universal_revision_help", kRead, 0, nullptr, nullptr, 7, 255, 0, nullptr},
        {transmitter_revision, L"transmitter_revision", EUInt8, L"transmitter_revision", L"field_device_revision_help", kRead, 0, nullptr, nullptr, 0, 255, 0, nullptr},
        {software_revision, L"software_revision", EUInt8, L"software_revision", L"field_device_software_revision_help", kRead, 0, nullptr, nullptr, 0, 255, 0, nullptr},
        {hardware_revision, L"hardware_revision", EUInt8, L"hardware_revision", L"hardware_revision_help", kRead, 0, nullptr, nullptr, 0, 255, 0, nullptr},
        {device_id, L"device_id", EUInt24, L"device_identification", L"field_device_identification_help", kRead, 0, nullptr, nullptr, 0, 16777215, 0, nullptr},
        {response_preambles, L"response_preambles", EUInt8, L"number_of_response_preambles", L"number_of_response_preambles_help", kRead, 0, nullptr, nullptr, 5, 20, 0, nullptr},
        {max_num_device_variables, L"max_num_device_variables", EUInt8, L"maximum_number_of_device_variables", L"maximum_number_of_device_variables_help", kRead, 0, nullptr, nullptr, 0, 255, 0, nullptr},
        {config_change_counter, L"config_change_counter", EUInt16, L"configuration_change_counter", L"configuration_change_counter_help", kRead, D, nullptr, nullptr, 0, 65535, 0, nullptr},
        {final_assembly_number, L"final_assembly_number", EUInt24, L"final_assembly_number", L"final_assembly_number_help", kBoth, 0, nullptr, L"%8u", 0, 16777215, 0, nullptr},
        {loopCurrent, L"loopCurrent", EFloat, L"loop_current", L"loop_current_help", kBoth, D, L"%.3f", L"%8.3f", -F, F, 0, L"mA"},
        {percentRange, L"percentRange", EFloat, L"pv_percent_range", L"percent_of_range_help", kRead, D, L"%.3f", nullptr, -F, F, 0, L"Percent"},
        {upperRange_value, L"upperRange_value", EFloat, L"pv_urv", L"upper_range_value_help", kBoth, 0, L"%.3f", L"%8.3f", 0, 100, 0, nullptr},
        {lowerRange_value, L"lowerRange_value", EFloat, L"pv_lrv", L"lower_range_value_help", kBoth, 0, L"%.3f", L"%8.3f", 0, 100, 0, nullptr},
    };
    return rows;
}

// Rows with handling kNone, the flag X and a null label are the common code tables; the others are
// values of the device. A row keeps the address of its list, so the list must outlive the table,
// as the constants above do. Several rows may share one list. The type has to be wide enough for
// the largest code: 8 bits reach 255, and the country codes and the long manufacturer list need
// 16. A default in a bit enumeration row is not applied.
const std::vector<EnumRow>& EnumRows()
{
    // id, name, type, label, help, handling, flags, entries, default
    static const std::vector<EnumRow> rows = {
        {snsrUnits, L"snsrUnits", EEnum8, L"pv_units", L"digital_units_help", kRead, D, &kSnsrUnits, -1},
        {snsrFamily, L"snsrFamily", EEnum8, L"snsrFamily_Label", L"device_family_help", kRead, 0, &kSnsrFamily, -1},
        {snsrClassification, L"snsrClassification", EEnum8, L"snsrClassification_Label", L"classification_help", kRead, D, &kSnsrClassification, -1},
        {snsrPDQ, L"snsrPDQ", EEnum8, L"snsrPDQ_Label", L"process_data_quality_help", kRead, D, &kProcessDataStatus, -1},
        {snsrLS, L"snsrLS", EEnum8, L"snsrLS_Label", L"limit_status_help", kRead, D, &kLimitStatus, -1},
        {snsrStatus, L"snsrStatus", EBitEnum8, L"snsrStatus_Label", L"family_status_help", kRead, D, &kSnsrStatus, -1},
        {snsrTrimSupport, L"snsrTrimSupport", EEnum8, L"snsrTrimSupport_Label", L"trim_support_help", kRead, 0, &kSnsrTrimSupport, -1},
        {gasTable, L"gasTable", EEnum8, L"gasTable_Label", L"gasTable_Help", kBoth, D, &kGasTable, -1},
        {almAction, L"almAction", EBitEnum8, L"almAction_Label", L"almAction_Help", kBoth, D, &kAlmAction, -1},
        {alm1Actions, L"alm1Actions", EBitEnum8, L"alm1Actions_Label", L"alm1Actions_Help", kBoth, D, &kAlm1Actions, -1},
        {alm2Actions, L"alm2Actions", EBitEnum8, L"alm2Actions_Label", L"alm2Actions_Help", kBoth, D, &kAlm2Actions, -1},
        {alm3Actions, L"alm3Actions", EBitEnum8, L"alm3Actions_Label", L"alm3Actions_Help", kBoth, D, &kAlm3Actions, -1},
        {calMode, L"calMode", EEnum8, L"calMode_Label", L"calMode_Help", kBoth, D, &kCalMode, -1},
        {calSigEna, L"calSigEna", EEnum8, L"calSigEna_Label", L"calSigEna_Help", kBoth, D, &kCalSigEna, -1},
        {swapDelay, L"swapDelay", EEnum8, L"swapDelay_Label", L"swapDelay_Help", kBoth, D, &kSwapDelay, -1},
        {sensorStatus, L"sensorStatus", EEnum8, L"sensorStatus_Label", L"sensorStatus_Help", kRead, D, &kSensorStatus, 127},
        {alertOption, L"alertOption", EEnum8, L"alertOption_Label", L"alertOption_Help", kBoth, D, &kAlertOption, -1},
        {protectMode, L"protectMode", EEnum8, L"protectMode_Label", L"protectMode_Help", kBoth, D, &kProtectMode, -1},
        {relaySettings, L"relaySettings", EBitEnum8, L"relaySettings_Label", L"relaySettings_Help", kBoth, D, &kRelaySettings, -1},
        {units_code, L"units_code", EEnum8, nullptr, L"", kNone, X, &kUnitsCode, -1},
        {transfer_function_code, L"transfer_function_code", EEnum8, nullptr, L"", kNone, X, &kTransferFunctionCode, -1},
        {material_code, L"material_code", EEnum8, nullptr, L"", kNone, X, &kMaterialCode, -1},
        {alarm_selection_code, L"alarm_selection_code", EEnum8, nullptr, L"", kNone, X, &kAlarmSelectionCode, -1},
        {write_protect_code, L"write_protect_code", EEnum8, nullptr, L"", kNone, X, &kWriteProtectCode, -1},
        {company_identification_code, L"company_identification_code", EEnum16, nullptr, L"", kNone, X, &kManufacturers, -1},
        {physical_signaling_codes, L"physical_signaling_codes", EEnum8, nullptr, L"", kNone, X, &kPhysicalSignalingCodes, -1},
        {flag_assignment, L"flag_assignment", EEnum8, nullptr, L"", kNone, X, &kFlagAssignment, -1},
        {operating_mode_code, L"operating_mode_code", EEnum8, nullptr, L"", kNone, X, &kOperatingModeCode, -1},
        {analog_output_numbers_code, L"analog_output_numbers_code", EEnum8, nullptr, L"", kNone, X, &kAnalogOutputNumbersCode, -1},
        {loop_current_mode_codes, L"loop_current_mode_codes", EEnum8, nullptr, L"", kNone, X, &kLoopCurrentModeCodes, -1},
        {extended_device_status_codes, L"extended_device_status_codes", EEnum8, nullptr, L"", kNone, X, &kExtendedDeviceStatusCodes, -1},
        {lock_device_codes, L"lock_device_codes", EEnum8, nullptr, L"", kNone, X, &kLockDeviceCodes, -1},
        {write_device_variable_codes, L"write_device_variable_codes", EEnum8, nullptr, L"", kNone, X, &kWriteDeviceVariableCodes, -1},
        {device_variable_family_codes, L"device_variable_family_codes", EEnum8, nullptr, L"", kNone, X, &kDeviceVariableFamilyCodes, -1},
        {device_variable_classification_codes, L"device_variable_classification_codes", EEnum8, nullptr, L"", kNone, X, &kDeviceVariableClassificationCodes, -1},
        {trim_point_codes, L"trim_point_codes", EEnum8, nullptr, L"", kNone, X, &kTrimPointCodes, -1},
        {capture_mode_codes, L"capture_mode_codes", EEnum8, nullptr, L"", kNone, X, &kCaptureModeCodes, -1},
        {physical_layer_type_codes, L"physical_layer_type_codes", EEnum8, nullptr, L"", kNone, X, &kPhysicalLayerTypeCodes, -1},
        {lock_device_status_codes, L"lock_device_status_codes", EEnum8, nullptr, L"", kNone, X, &kLockDeviceStatusCodes, -1},
        {analog_channel_flags, L"analog_channel_flags", EEnum8, nullptr, L"", kNone, X, &kAnalogChannelFlags, -1},
        {analog_channel_saturated_codes, L"analog_channel_saturated_codes", EEnum8, nullptr, L"", kNone, X, &kAnalogChannelSaturatedCodes, -1},
        {analog_channel_fixed_codes, L"analog_channel_fixed_codes", EEnum8, nullptr, L"", kNone, X, &kAnalogChannelFixedCodes, -1},
        {standardized_status_0_codes, L"standardized_status_0_codes", EEnum8, nullptr, L"", kNone, X, &kStandardizedStatus0Codes, -1},
        {standardized_status_1_codes, L"standardized_status_1_codes", EEnum8, nullptr, L"", kNone, X, &kStandardizedStatus1Codes, -1},
        {standardized_status_2_codes, L"standardized_status_2_codes", EEnum8, nullptr, L"", kNone, X, &kStandardizedStatus2Codes, -1},
        {standardized_status_3_codes, L"standardized_status_3_codes", EEnum8, nullptr, L"", kNone, X, &kStandardizedStatus3Codes, -1},
        {device_variable_code_codes, L"device_variable_code_codes", EEnum8, nullptr, L"", kNone, X, &kDeviceVariableCodeCodes, -1},
        {time_set_codes, L"time_set_codes", EEnum8, nullptr, L"", kNone, X, &kTimeSetCodes, -1},
        {real_time_clock_flag_codes, L"real_time_clock_flag_codes", EEnum8, nullptr, L"", kNone, X, &kRealTimeClockFlagCodes, -1},
        {si_control_codes, L"si_control_codes", EEnum8, nullptr, L"", kNone, X, &kSiControlCodes, -1},
        {device_profile_codes, L"device_profile_codes", EEnum8, nullptr, L"", kNone, X, &kDeviceProfileCodes, -1},
        {process_data_status, L"process_data_status", EEnum8, nullptr, L"", kNone, X, &kProcessDataStatus, -1},
        {limit_status, L"limit_status", EEnum8, nullptr, L"", kNone, X, &kLimitStatus, -1},
        {device_family_status, L"device_family_status", EEnum8, nullptr, L"", kNone, X, &kDeviceFamilyStatus, -1},
        {manufacturer_id, L"manufacturer_id", EEnum16, L"manufacturer_id", L"manufacturer_id_code_help", kRead, 0, &kManufacturerId, -1},
        {private_label_distributor, L"private_label_distributor", EEnum16, L"private_label_distributor", L"private_label_distributor_help", kRead, 0, &kManufacturers, -1},
        {device_type, L"device_type", EEnum16, L"device_type", L"manufacturers_device_type_help", kRead, 0, &kDeviceType, -1},
        {write_protect, L"write_protect", EEnum8, L"write_protect", L"write_protect_mode_help", kRead, 0, &kWriteProtect, -1},
        {physical_signaling_code, L"physical_signaling_code", EEnum8, L"physical_signalling_code", L"physical_signalling_code_help", kRead, 0, &kPhysicalSignalingCode, -1},
        {operatingMode, L"operatingMode", EEnum8, L"operating_mode_1", L"operating_mode_1_help", kRead, 0, &kOperatingMode, -1},
        {loop_current_mode, L"loop_current_mode", EEnum8, L"loop_current_mode", L"loop_current_mode_help", kBoth, D, &kLoopCurrentModeCodes, -1},
        {device_flags, L"device_flags", EBitEnum8, L"device_flags", L"field_device_flags_help", kRead, 0, &kDeviceFlags, -1},
        {device_profile, L"device_profile", EEnum8, L"device_profile_Label", L"device_profile_Help", kRead, 0, &kDeviceProfile, -1},
        {country_code_codes, L"country_code_codes", EEnum16, nullptr, L"", kNone, X, &kCountryCodeCodes, -1},
        {master_mode_code, L"master_mode_code", EEnum8, nullptr, L"", kNone, X, &kMasterModeCode, -1},
        {extended_fld_device_status, L"extended_fld_device_status", EBitEnum8, L"extended_field_device_status", L"extended_field_device_status_help", kRead, D, &kExtendedFldDeviceStatus, -1},
        {standardized_status_0, L"standardized_status_0", EBitEnum8, L"standardized_status_0_Label", L"standardized_status_0_Help", kRead, D, &kStandardizedStatus0, -1},
        {standardized_status_1, L"standardized_status_1", EBitEnum8, L"standardized_status_1_Label", L"standardized_status_1_Help", kRead, D, &kStandardizedStatus1, -1},
        {standardized_status_2, L"standardized_status_2", EBitEnum8, L"standardized_status_2_Label", L"standardized_status_2_Help", kRead, D, &kStandardizedStatus2, -1},
        {standardized_status_3, L"standardized_status_3", EBitEnum8, L"standardized_status_3_Label", L"standardized_status_3_Help", kRead, D, &kStandardizedStatus3, -1},
        {analog_channel_saturated1, L"analog_channel_saturated1", EBitEnum8, L"analog_output_saturated", L"analog_output_saturated_help", kRead, D, &kAnalogChannelSaturated1, -1},
        {analog_channel_fixed1, L"analog_channel_fixed1", EBitEnum8, L"analog_output_fixed", L"analog_output_fixed_help", kRead, D, &kAnalogChannelFixed1, -1},
        {time_set, L"time_set", EEnum8, L"time_set_Label", L"time_set_Help", kWrite, 0, &kTimeSet, -1},
        {real_time_clock_flag, L"real_time_clock_flag", EBitEnum8, L"real_time_clock_flag_Label", L"real_time_clock_flag_Help", kRead, D, &kRealTimeClockFlag, -1},
        {country_code, L"country_code", EEnum16, L"country_code_Label", L"country_code_Help", kBoth, 0, &kCountryCode, -1},
        {si_control, L"si_control", EEnum8, L"si_control_Label", L"si_control_Help", kBoth, 0, &kSiControl, -1},
        {response_code, L"response_code", EEnum8, L"command_specific_response_code", L"command_specific_response_code_help", kRead, 0, &kResponseCode, -1},
        {comm_status, L"comm_status", EBitEnum8, L"communications_error_summary", L"communications_error_summary_help", kRead, D, &kCommStatus, -1},
        {loop_alarm_code, L"loop_alarm_code", EEnum8, L"alarm_select", L"alarm_code_help", kRead, 0, &kLoopAlarmCode, -1},
        {loop_flags, L"loop_flags", EBitEnum8, L"analog_channel_flags", L"analog_channel_flags_help", kRead, 0, &kLoopFlags, -1},
        {transfer_function, L"transfer_function", EEnum8, L"transfer_function", L"transfer_function_help", kRead, 0, &kTransferFunction, -1},
        {device_specific_status_0, L"device_specific_status_0", EBitEnum8, L"device_specific_status_0", L"field_device_status_0_help", kRead, D, &kDeviceSpecificStatus0, -1},
        {device_specific_status_1, L"device_specific_status_1", EBitEnum8, L"device_specific_status_1", L"field_device_status_1_help", kRead, D, &kDeviceSpecificStatus1, -1},
        {device_specific_status_2, L"device_specific_status_2", EBitEnum8, L"device_specific_status_2", L"field_device_status_2_help", kRead, D, &kDeviceSpecificStatus2, -1},
        {device_specific_status_3, L"device_specific_status_3", EBitEnum8, L"device_specific_status_3", L"field_device_status_3_help", kRead, D, &kDeviceSpecificStatus3, -1},
        {device_specific_status_4, L"device_specific_status_4", EBitEnum8, L"device_specific_status_4", L"field_device_status_4_help", kRead, D, &kDeviceSpecificStatus4, -1},
        {device_specific_status_5, L"device_specific_status_5", EBitEnum8, L"device_specific_status_5", L"field_device_status_5_help", kRead, D, &kDeviceSpecificStatus5, -1},
        {lock_device_code, L"lock_device_code", EEnum8, L"lock_device_code", L"lock_device_code_help", kWrite, 0, &kLockDeviceCode, -1},
    };
    return rows;
}

// The length counts characters. HART packs four characters of packed ASCII into three bytes, so
// the 32 of message take 24 bytes and the 16 of descriptor take 12. Dates have 0, as CreateText
// makes them without a length. snsrType and lastCalDate are read-only and dynamic; the other rows
// have handling kBoth and no flag.
const std::vector<TextRow>& TextRows()
{
    // id, name, type, length, label, help, handling, flags
    static const std::vector<TextRow> rows = {
        {snsrType, L"snsrType", EAscii, 10, L"sensor_type", L"sensor_type_help", kRead, D},
        {lastCalDate, L"lastCalDate", EDate, 0, L"lastCalDate_Label", L"lastCalDate_Help", kRead, D},
        {longTag, L"longTag", EAscii, 32, L"long_tag", L"long_tag_help", kBoth, 0},
        {message, L"message", EPackedAscii, 32, L"message", L"message_help", kBoth, 0},
        {descriptor, L"descriptor", EPackedAscii, 16, L"descriptor", L"discriptor_help", kBoth, 0},
        {date, L"date", EDate, 0, L"date", L"date_help", kBoth, 0},
        {unit_date, L"unit_date", EDate, 0, L"unit_date", L"unit_date_help", kBoth, 0},
    };
    return rows;
}

// The third column names an index array, not a parameter: five rows index deviceVariables, and the
// last one trimDeviceVariables. Each of these arrays gets a single element at index 0. The four
// numbered rows have a null label, so the initializer never calls SetLabel for them; their help is
// an empty string, which is passed on.
const std::vector<IndexRow>& IndexRows()
{
    // id, name, index array, label, help
    static const std::vector<IndexRow> rows = {
        {device_variable_code_1, L"device_variable_code_1", deviceVariables, nullptr, L""},
        {device_variable_code_2, L"device_variable_code_2", deviceVariables, nullptr, L""},
        {device_variable_code_3, L"device_variable_code_3", deviceVariables, nullptr, L""},
        {device_variable_code_4, L"device_variable_code_4", deviceVariables, nullptr, L""},
        {device_variable_code, L"device_variable_code", deviceVariables, L"device_variable_code_Label", L"index_into_dynamic_variables_array_help"},
        {device_variable_trim_code, L"device_variable_trim_code", trimDeviceVariables, L"device_variable_trim_code_Label", L"device_variable_trim_code_help"},
    };
    return rows;
}

// These values take their unit from the unit parameter, and none of them has a unit text in
// NumericRows. snsrDampingValue, loopCurrent and percentRange are left out, as they have fixed
// units there. A new value measured in the process unit has to be added here, or it is created
// with neither a unit text nor a unit relation.
const std::vector<std::int32_t>& UnitDependents()
{
    static const std::vector<std::int32_t> ids = {
        snsrValue, snsrUSL, snsrLSL, snsrMinimumSpan, snsrLowerTrimPoint, snsrUpperTrimPoint, snsrMinimumLTP,
        snsrMaximumLTP, snsrMinimumUTP, snsrMaximumUTP, snsrMinimumTrimDiff, minValue, maxValue, avgValue,
        almSetpoint, alm1Setpoint, alm2Setpoint, alm3Setpoint, upperRange_value, lowerRange_value,
    };
    return ids;
}

// Member numbers run on through the four records, from 0 to 31, and do not start again: analog_io
// begins at 21, scaling at 24 and primary_variable at 29. A parameter can be a member more than
// once: snsrUnits is number 1, 12 and 28, each time under another label. A label here belongs to
// the member and can differ from the parameter's own, as units and pv_units do. primary_variable
// stands last, so the three records it holds have been created by the time its members are added.
const std::vector<Record>& Records()
{
    // member number, target, whole record, label, help
    static const std::vector<Record> records = {
        {gasSnsr, L"gasSnsr", {
            {0, snsrValue, false, L"blank", L"digital_value_help"},
            {1, snsrUnits, false, L"units", L"digital_units_help"},
            {2, snsrPDQ, false, L"process_data_quality", L"process_data_quality_help"},
            {3, snsrLS, false, L"limit_status", L"limit_status_help"},
            {4, snsrStatus, false, L"family_status", L"family_status_help"},
            {5, snsrClassification, false, L"classification", L"classification_help"},
            {6, snsrFamily, false, L"device_family", L"device_family_help"},
            {7, snsrUSL, false, L"usl", L"upper_sensor_limit_help"},
            {8, snsrLSL, false, L"lsl", L"lower_sensor_limit_help"},
            {9, snsrMinimumSpan, false, L"minimum_span", L"minimum_span_help"},
            {10, snsrDampingValue, false, L"damping_value", L"seconds_damping_value_help"},
            {11, snsrSerialNumber, false, L"sensor_serial_number", L"sensor_serial_number_help"},
            {12, snsrUnits, false, L"trim_unit", L"sensor_trim_unit_help"},
            {13, snsrLowerTrimPoint, false, L"lower_trim", L"lower_trim_help"},
            {14, snsrUpperTrimPoint, false, L"upper_trim", L"upper_trim_help"},
            {15, snsrTrimSupport, false, L"trim_support", L"trim_support_help"},
            {16, snsrMinimumLTP, false, L"minimum_lower_trim", L"minimum_lower_trim_help"},
            {17, snsrMaximumLTP, false, L"maximum_lower_trim", L"maximum_lower_trim_help"},
            {18, snsrMinimumUTP, false, L"minimum_upper_trim", L"minimum_upper_trim_help"},
            {19, snsrMaximumUTP, false, L"maximum_upper_trim", L"maximum_upper_trim_help"},
            {20, snsrMinimumTrimDiff, false, L"minimum_trim_diff", L"minimum_trim_diff_help"},
        }},
        {analog_io, L"analog_io", {
            {21, loopCurrent, false, L"loop_current", L"analog_value_help"},
            {22, loop_alarm_code, false, L"alarm_type", L"alarm_code_help"},
            {23, loop_flags, false, L"analog_channel_flags", L"analog_channel_flags_help"},
        }},
        {scaling, L"scaling", {
            {24, percentRange, false, L"percent_of_range", L"percent_of_range_help"},
            {25, transfer_function, false, L"transfer_function", L"transfer_function_help"},
            {26, upperRange_value, false, L"urv", L"upper_range_value_help"},
            {27, lowerRange_value, false, L"lrv", L"lower_range_value_help"},
            {28, snsrUnits, false, L"range_units", L"range_units_help"},
        }},
        {primary_variable, L"primary_variable", {
            {29, gasSnsr, true, L"", L""},
            {30, scaling, true, L"", L""},
            {31, analog_io, true, L"", L""},
        }},
    };
    return records;
}

// The third column is a record, which becomes the array's one element. deviceVariables and
// trimDeviceVariables both lead to gasSnsr, so an index into either reaches the same sensor
// values. dynamic_variables leads to primary_variable, which holds gasSnsr together with scaling
// and analog_io. The ids in this column have to be among those of Records().
const std::vector<IndexArray>& IndexArrays()
{
    static const std::vector<IndexArray> arrays = {
        {deviceVariables, L"deviceVariables", gasSnsr},
        {trimDeviceVariables, L"trimDeviceVariables", gasSnsr},
        {dynamic_variables, L"dynamic_variables", primary_variable},
    };
    return arrays;
}

// The ids InitializeParameterFlag walks through to switch on change notification, in this order.
// The list is put together once, from runs of consecutive ids and a few single ones, so it depends
// on the numbering of the parameter ids.
const std::vector<std::int32_t>& NotificationOrder()
{
    static const std::vector<std::int32_t> ids = [] {
        std::vector<std::int32_t> order;
        auto run = [&order](std::int32_t first, std::int32_t last) {
            // Both ends are included and so is each number between them, so each of these ids must
            // belong to a parameter in the store when the list is used. A parameter whose id lies
            // between two ends is picked up without a change here; one outside the runs has to be
            // added. With first above last the run is empty.
            for (std::int32_t id = first; id <= last; ++id) order.push_back(id);
        };
        // The single ids fill the places between the runs: device_status, tag and polling_address
        // are in none of the row tables above. The comma operator evaluates from left to right, so
        // the ids are appended in the order written.
        run(snsrValue, relaySettings), order.push_back(device_status), run(units_code, config_change_counter);
        order.push_back(tag), run(longTag, device_variable_code_4), order.push_back(polling_address), run(message, unit_date);
        return order;
    }();
    return ids;
}

}  // namespace QuillonContent
