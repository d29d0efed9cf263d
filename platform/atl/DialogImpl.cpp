#include "platform/atl/DialogImpl.h"

#include <map>

namespace {

std::map<int, const DialogTemplate*>& Templates()
{
    static std::map<int, const DialogTemplate*> templates;
    return templates;
}

}  // namespace

void AtlRegisterDialogTemplate(int id, const DialogTemplate* dialogTemplate) { Templates()[id] = dialogTemplate; }

const DialogTemplate* AtlFindDialogTemplate(int id)
{
    auto it = Templates().find(id);
    return it == Templates().end() ? nullptr : it->second;
}
