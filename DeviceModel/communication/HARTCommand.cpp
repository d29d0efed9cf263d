/*
 * Gives a HART command its first transaction and files further ones under automatic or chosen
 * numbers.
 */
#include "DeviceModel/communication/HARTCommand.h"

#include "DeviceModel/communication/HARTTransaction.h"

CHARTCommand::CHARTCommand(std::uint32_t commandNumber)
    : CCommand(std::to_wstring(commandNumber)), commandNumber_(commandNumber)
{
    PutTransaction(std::make_unique<CHARTTransaction>(TakeAutomaticNumber()));
}

std::int32_t CHARTCommand::AddTransaction(std::int32_t number)
{
    // A call with 0 thus leaves the constructor's transaction in place.
    const std::int32_t key = number == 0 ? TakeAutomaticNumber() : number;
    PutTransaction(std::make_unique<CHARTTransaction>(key));
    return key;
}
