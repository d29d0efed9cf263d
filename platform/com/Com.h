// The COM layer in one include.
#pragma once

#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassObjectTable.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/base/BaseTypes.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/Guid.h"
#include "platform/com/Module.h"
#include "platform/com/ObjectContext.h"
#include "platform/com/Proxy.h"
#include "platform/com/Stream.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"
