// The about control library "Orrick.UICtrl": our own stand-in for the sibling control the DTM
// names for its about function, with the four entry points of an in-process COM server.
#include "platform/com/InprocServer.h"
#include "ui/about/AboutControl.h"

namespace {

ClassRegistration Registration()
{
    return SingleClassRegistration(CAboutControl::kClassId, L"Orrick.UICtrl Class", CAboutControl::kProgId,
                                   reinterpret_cast<const void*>(&Registration));
}

}  // namespace

QUILLON_INPROC_SERVER(CAboutControl, CAboutControl::kClassId, Registration)
