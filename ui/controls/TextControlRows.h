// How the control factories build the text kinds: text, packed ASCII and static text (standard
// factory), numeric and enumeration text (custom factory); the steps of each kind's row, on the
// layout the factory read first.
#pragma once

#include <memory>

#include "ui/controls/ControlBuildSteps.h"
#include "ui/controls/IFdtControl.h"

// Size, lines, help, string length (with auto-size), windows, enabled state, label and tag,
// unit, password, place, group and the validator. The name chooses text or packed ASCII.
std::unique_ptr<IFdtControl> BuildTextControl(const wchar_t* name, const ElementLayout& layout,
                                              const BuildContext& context);
// Size, lines, window, label (its text) and tag, place and group.
std::unique_ptr<IFdtControl> BuildStaticTextControl(const wchar_t* name, const ElementLayout& layout,
                                                    const BuildContext& context);
// Lines, windows, label and tag, edit format, enabled state, validator, place and help.
std::unique_ptr<IFdtControl> BuildNumericControl(const wchar_t* name, const ElementLayout& layout,
                                                 const BuildContext& context);
// Row and column (no position is read), size, lines, help, string length, windows, enabled
// state, label and tag, unit.
std::unique_ptr<IFdtControl> BuildEnumTextControl(const wchar_t* name, const ElementLayout& layout,
                                                  const BuildContext& context);
