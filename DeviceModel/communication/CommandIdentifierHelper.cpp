/*
 * Parses the XML form of a command identifier into two numbers. The text is loaded as a document,
 * the first CommandIdentifier element at any depth is taken, and each attribute passes through one
 * reader that treats an absent and an empty attribute alike. Both numbers are parsed before either
 * field is stored, so a call that throws leaves the previous values in place.
 */
#include "DeviceModel/communication/CommandIdentifierHelper.h"

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/ErrorCodes.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"

namespace {

// A missing number is reported at the caller's location.
std::int32_t ReadNumber(const XmlNode& element, const wchar_t* attribute,
                        std::source_location where = std::source_location::current())
{
    const _bstr_t text = CXMLUtilities::GetAttributeValue(element, L".", attribute, false);
    if (text.length() == 0) {
        // For commandNumber the text becomes "CommandIdentifier/@commandNumber", which tells a
        // missing attribute from a missing element.
        throw CBaseException(CurrentLocation(where), ErrorCode::MissingAttribute,
                             _bstr_t(L"CommandIdentifier/@") + attribute);
    }
    return CConversions::to_byte(text, 10);
}
}  // namespace

void CCommandIdentifierHelper::ReadFromXML(const _bstr_t& text)
{
    XmlDocument document = GetXMLLoader()->LoadFromString(text, false, GetNullNamespaceManager());
    XmlNode element = document.selectSingleNode(L"//CommandIdentifier");
    if (!element) {
        throw CBaseException(CurrentLocation(), ErrorCode::MissingAttribute, L"CommandIdentifier");
    }
    const std::int32_t command = ReadNumber(element, L"commandNumber");
    const std::int32_t transaction = ReadNumber(element, L"commandTransaction");
    commandNumber_ = command;
    transactionNumber_ = transaction;
}
