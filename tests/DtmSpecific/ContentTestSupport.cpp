/*
 * Fills a device store with the standard HART parameters and then the Quillon's own, handing on
 * the common services only when the store is to have names.
 */
#include "tests/DtmSpecific/ContentTestSupport.h"

#include "DeviceModel/initializers/StandardHartParameterInitializer.h"
#include "DtmSpecific/initializers/ParameterInitializer.h"

ContentStore::ContentStore(bool withNames)
    : store(nullptr, withNames ? &services : nullptr, withNames ? L"OnlineParameters" : L"OfflineParameters", withNames)
{
    ICommonServices* names = withNames ? &services : nullptr;
    CStandardHartParameterInitializer(&store, names, nullptr).Initialize();
    CParameterInitializer(&store, names, nullptr).Initialize();
}
