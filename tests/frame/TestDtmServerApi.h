// The class of the test DTM library.
#pragma once

#include "platform/base/BaseTypes.h"

constexpr CLSID CLSID_TestDtm = MakeGuid("B5E0C9A4-3D21-4F7E-8A6B-2C9D1E0F3A47");
