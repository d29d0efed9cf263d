/*
 * Keeps one shared map from id to dialog template, registered and looked up under its mutex.
 */
#include "platform/atl/DialogImpl.h"

#include <map>
#include <mutex>

namespace {

struct Templates {
    std::mutex lock;
    std::map<int, const DialogTemplate*> byId;
};
Templates& TheTemplates()
{
    // Built on first call, so even another file's static initializer can register.
    static Templates templates;
    return templates;
}

}  // namespace

void AtlRegisterDialogTemplate(int id, const DialogTemplate* dialogTemplate)
{
    Templates& templates = TheTemplates();
    std::lock_guard lock(templates.lock);
    templates.byId[id] = dialogTemplate;
}

const DialogTemplate* AtlFindDialogTemplate(int id)
{
    Templates& templates = TheTemplates();
    std::lock_guard lock(templates.lock);
    auto it = templates.byId.find(id);
    // The lock covers the map only, not the caller's later use of the template.
    return it == templates.byId.end() ? nullptr : it->second;
}
