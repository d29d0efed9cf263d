/*
 * Sorts a HART answer's status bytes: first byte 0x88 gives CommunicationStatus, 0x05
 * CommandResponse, with code unmasked.
 */
#include "dtm/HART/DataExchangeStatus.h"

CDataExchangeStatus::CDataExchangeStatus(BYTE status, BYTE firstStatusByte)
    : deviceStatus(status),
      kind((firstStatusByte & 0x80) ? CommunicationStatus : CommandResponse),
      code(firstStatusByte)
{
}
