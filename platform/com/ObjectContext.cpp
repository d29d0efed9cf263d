/*
 * Gives a thread an object bound to its current apartment, through which other threads can run a
 * function there. CoGetObjectContext captures the apartment, and ContextCallback carries the
 * function, its data and its result across in one struct.
 */
#include "platform/com/ObjectContext.h"

#include <memory>
#include <utility>

#include "platform/com/Apartment.h"
#include "platform/com/ComObject.h"

namespace {

class ObjectContext final : public ComObject<ObjectContext, IContextCallback, IAgileObject> {
public:
    static constexpr bool kLocksModule = false;

    explicit ObjectContext(std::shared_ptr<quillon::com::Apartment> apartment) : apartment_(std::move(apartment)) {}

    HRESULT ContextCallback(PFNCONTEXTCALL callback, ComCallData* data, REFIID riid, int, IUnknown*) override
    {
        if (!callback) return E_POINTER;
        if (riid != IID_ICallbackWithNoReentrancyToApplicationSTA) return E_NOINTERFACE;
        // Lives on the calling thread's stack, so RunInApartment must not return while the lambda
        // can still use it.
        struct Call {
            PFNCONTEXTCALL callback;
            ComCallData* data;
            HRESULT result = S_OK;
        } call{callback, data};
        const HRESULT crossed = quillon::com::RunInApartment(
            *apartment_, [](void* context) {
                auto& c = *static_cast<Call*>(context);
                c.result = c.callback(c.data);
            },
            &call);
        // A failed crossing takes precedence, since result still holds its initial S_OK if the
        // callback never ran.
        return FAILED(crossed) ? crossed : call.result;
    }

private:
    std::shared_ptr<quillon::com::Apartment> apartment_;
};

}  // namespace

HRESULT CoGetObjectContext(REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    std::shared_ptr<quillon::com::Apartment> apartment = quillon::com::CurrentApartment();
    if (!apartment) return CO_E_NOTINITIALIZED;
    return ObjectContext::CreateInstance(riid, object, std::move(apartment));
}
