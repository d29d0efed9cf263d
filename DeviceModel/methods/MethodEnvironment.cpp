/*
 * Holds the services a method and its built-ins work with, as plain pointers that it does not
 * delete here. The HART variant hands its service to the base as a general one and also keeps it
 * as a HART one, so HART methods get it without a cast.
 */
#include "DeviceModel/methods/MethodEnvironment.h"

#include <stdexcept>

#include "DeviceModel/communication/HARTCommunicationService.h"

CMethodEnvironment::CMethodEnvironment(IUIManager* uiManager, CParameters* parameters, ICommunication* communication,
                                       ICommonServices* commonServices, IIdentificationService* identification)
    : m_uiManager(uiManager),
      m_parameters(parameters),
      m_communication(communication),
      m_commonServices(commonServices),
      m_identification(identification)
{
}

CMethodStore* CMethodEnvironment::GetMethodStore() const
{
    // The store is not a constructor argument, so asking for it before one is set throws instead
    // of giving null.
    if (!m_methodStore) throw std::runtime_error("No Method Store available");
    return m_methodStore;
}

CHARTMethodEnvironment::CHARTMethodEnvironment(IUIManager* uiManager, CParameters* parameters,
                                               CHARTCommunicationService* communication,
                                               ICommonServices* commonServices, IIdentificationService* identification)
    : CMethodEnvironment(uiManager, parameters, communication, commonServices, identification),
      m_hartCommunication(communication)
{
}

IHARTCommunication* CHARTMethodEnvironment::GetHARTCommunication() const { return m_hartCommunication; }
