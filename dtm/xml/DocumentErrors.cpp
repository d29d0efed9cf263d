/*
 * Loads an XML document from a file or text through CXMLLoader.
 */
#include "dtm/xml/DocumentErrors.h"

#include "dtm/runtime/logging/Logger.h"
#include "dtm/xml/XMLLoader.h"

XmlDocument LoadDocument(const _bstr_t& source, bool fromFile, bool validate, INamespaceManager* namespaces)
{
    CXMLLoader& loader = *GetXMLLoader();
    // fromFile alone decides whether source is a path or XML.
    return fromFile ? loader.LoadFromFile(source, validate, namespaces)
                    : loader.LoadFromString(source, validate, namespaces);
}
