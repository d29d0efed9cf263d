#include "dtm/xml/DocumentErrors.h"

#include "dtm/runtime/logging/Logger.h"
#include "dtm/xml/XMLLoader.h"

void LogCaughtException(const _bstr_t& context, const _bstr_t& handlerLocation) noexcept
{
    try {
        const CaughtException caught = DescribeCurrentException(handlerLocation);
        GetLogger()->Log(LOG_LEVEL_ERROR, context, caught.location, caught.description, caught.text);
    } catch (...) {
        // Nothing is left to report a failure of the report to.
    }
}

XmlDocument LoadDocument(const _bstr_t& source, bool fromFile, bool validate, INamespaceManager* namespaces)
{
    CXMLLoader& loader = *GetXMLLoader();
    return fromFile ? loader.LoadFromFile(source, validate, namespaces)
                    : loader.LoadFromString(source, validate, namespaces);
}
