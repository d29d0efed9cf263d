// How the custom control factory builds the parameter controls of this library's second set
// (static heading bar, float bar, the two LED controls, label button, analog display, ...): the steps of each kind's
// row, on the layout the factory read first.
#pragma once

#include <memory>

#include "ui/controls/ControlBuildSteps.h"
#include "ui/controls/IFdtControl.h"

// Control id, window, label (its key as well: no tag is read), place and help.
std::unique_ptr<IFdtControl> BuildStaticControl(const wchar_t* name, const ElementLayout& layout,
                                                const BuildContext& context);
// Tag, disabling by the layout, orientation ("./@horizontalBar"), windows, label and place.
std::unique_ptr<IFdtControl> BuildFloatBarControl(const wchar_t* name, const ElementLayout& layout,
                                                  const BuildContext& context);
// Overwrite size, windows, label and tag, place, group, then an update with the layout element,
// which makes the lamps of its bit entries. The name chooses FdtLEDControl or FdtLEDControl2.
std::unique_ptr<IFdtControl> BuildLedControl(const wchar_t* name, const ElementLayout& layout,
                                             const BuildContext& context);
// Windows, enabled state, label and tag, place, action id, icon and button text, then an update
// with the layout element, then the group.
std::unique_ptr<IFdtControl> BuildLabelButtonControl(const wchar_t* name, const ElementLayout& layout,
                                                     const BuildContext& context);
// Windows, tag, place, then an update with the layout element.
std::unique_ptr<IFdtControl> BuildAnalogDisplayControl(const wchar_t* name, const ElementLayout& layout,
                                                       const BuildContext& context);
// The bit mask ("./@bitMask"), overwrite size, windows, tag, place, group, then an update with
// the layout element, which makes the lamp of the mask's bit entry.
std::unique_ptr<IFdtControl> BuildBitControl(const wchar_t* name, const ElementLayout& layout,
                                             const BuildContext& context);
// Overwrite size, label lines, windows, label and tag, enabled state, place and help.
std::unique_ptr<IFdtControl> BuildDatePickerControl(const wchar_t* name, const ElementLayout& layout,
                                                    const BuildContext& context);
