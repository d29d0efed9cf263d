// The version resource of the DTM library: what a frame, and the DTM's own log, read of this file.
#include "platform/base/VersionResource.h"

QUILLON_VERSION_RESOURCE("FileVersion\0" QUILLON_VERSION "\0"
                         "ProductVersion\0" QUILLON_VERSION "\0"
                         "ProductName\0Quillon DTM\0"
                         "InternalName\0Quillon.dll\0"
                         "OriginalFilename\0Quillon.dll\0");
