// The XML layer in one include: documents, nodes, node lists, attribute maps, the
// parse-error record and the schema seam, over libxml2.
#pragma once

#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNamedNodeMap.h"
#include "platform/xml/XmlNode.h"
#include "platform/xml/XmlNodeList.h"
#include "platform/xml/XmlParseError.h"
#include "platform/xml/XmlSchemaCache.h"
