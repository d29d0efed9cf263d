// How the two control factories build the parameter controls of this library's first set
// (button, caption, combo box, custom combo box, image, IP address, bit-enumerated, option and
// custom dialog): the steps of each kind's row, on the layout the factory read first.
#pragma once

#include <memory>

#include "ui/controls/BitEnumerator.h"
#include "ui/controls/ControlBuildSteps.h"
#include "ui/controls/IFdtControl.h"

// The element's ".//BitEnumerator" entries in document order: the mask an unsigned decimal
// number, label and tooltip as written.
CBitEnumeratorList ReadBitEnumerators(const XmlNode& element);

std::unique_ptr<IFdtControl> BuildButtonControl(const wchar_t* name, const ElementLayout& layout,
                                                const BuildContext& context);
std::unique_ptr<IFdtControl> BuildCaptionControl(const wchar_t* name, const ElementLayout& layout,
                                                 const BuildContext& context);
std::unique_ptr<IFdtControl> BuildComboBoxControl(const wchar_t* name, const ElementLayout& layout,
                                                  const BuildContext& context);
// Null when no bitmap loads.
std::unique_ptr<IFdtControl> BuildImageControl(const wchar_t* name, const ElementLayout& layout,
                                               const BuildContext& context);
std::unique_ptr<IFdtControl> BuildIPAddressControl(const wchar_t* name, const ElementLayout& layout,
                                                   const BuildContext& context);
std::unique_ptr<IFdtControl> BuildBitEnumeratedControl(const wchar_t* name, const ElementLayout& layout,
                                                       const BuildContext& context);
std::unique_ptr<IFdtControl> BuildOptionControl(const wchar_t* name, const ElementLayout& layout,
                                                const BuildContext& context);
std::unique_ptr<IFdtControl> BuildCustomComboBoxControl(const wchar_t* name, const ElementLayout& layout,
                                                        const BuildContext& context);
// The dialog id is the element's "./@tag" as an unsigned number ("Input format is not valid",
// "Input is empty" otherwise); it is the control id too.
std::unique_ptr<IFdtControl> BuildCustomDialogControl(const wchar_t* name, const ElementLayout& layout,
                                                      const BuildContext& context);
