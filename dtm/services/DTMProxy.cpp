/*
 * Borrows one child DTM through the container services and exchanges whole parameter documents
 * with it. Reading and writing both go through ParameterInterface and LoadDTM, so the first of
 * them borrows the child and later ones reuse it until ReleaseDTM or the destructor gives it back.
 * Setting the bus information combines the two: read, merge, write, read again and compare.
 */
#include "dtm/services/DTMProxy.h"

#include <memory>

#include "dtm/HART/BusInformation.h"
#include "dtm/interfaces/IContainerServices.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/ErrorCodes.h"
#include "dtm/xml/DTMParameterDocumentImpl.h"
#include "dtm/xml/DocumentErrors.h"

namespace {

// The parameter path of a whole DTM parameter document.
constexpr wchar_t kWholeDocument[] = L"FDT";

}  // namespace

CDTMProxy::CDTMProxy(IContainerServices* containerServices, const _bstr_t& systemTag)
    : m_systemTag(systemTag), m_containerServices(containerServices)
{
}

// The container services must still exist here, since a borrowed child is returned through them.
CDTMProxy::~CDTMProxy() { ReleaseDTM(); }

IDtm* CDTMProxy::LoadDTM()
{
    if (!m_child && m_containerServices) m_child.Attach(m_containerServices->GetDTMForSystemTag(m_systemTag));
    if (!m_child) throw CBaseException(CurrentLocation(), ErrorCode::NotInTopology, L"");
    IDtm* child = m_child.get();
    // The caller gets a reference of its own beside the one in m_child, so its release does not
    // take the proxy's away.
    child->AddRef();
    return child;
}

void CDTMProxy::ReleaseDTM()
{
    // Makes a second call do nothing: after an explicit release the destructor does not return the
    // child twice.
    if (!m_child) return;
    if (m_containerServices) m_containerServices->ReleaseDTMForSystemTag(m_systemTag);
    m_child = nullptr;
}

ComPtr<IDtmParameter> CDTMProxy::ParameterInterface()
{
    ComPtr<IDtm> child;
    child.Attach(LoadDTM());
    ComPtr<IDtmParameter> parameters;
    if (FAILED(child.As(parameters)) || !parameters)
        throw CBaseException(CurrentLocation(), ErrorCode::InterfaceNotSupported, L"IDtmParameter");
    return parameters;
}

void CDTMProxy::GetBusInformation(CDTMParameterDocument& document)
{
    const ComPtr<IDtmParameter> parameters = ParameterInterface();
    _bstr_t answer;
    // A failing call leaves the empty text, which the document refuses.
    parameters->GetParameters(_bstr_t(kWholeDocument).GetBSTR(), answer.GetAddress());
    document.LoadTemplate(answer);
}

void CDTMProxy::SetParameterDocument(CDTMParameterDocument& document)
{
    const ComPtr<IDtmParameter> parameters = ParameterInterface();
    VARIANT_BOOL accepted = VARIANT_FALSE;
    const HRESULT hr =
        parameters->SetParameters(_bstr_t(kWholeDocument).GetBSTR(), document.GetXML().GetBSTR(), &accepted);
    // VARIANT_TRUE is -1, so a child that answers 1 counts as not having accepted.
    if (FAILED(hr) || accepted != VARIANT_TRUE)
        throw CBaseException(CurrentLocation(), ErrorCode::ParameterDocumentNotAccepted, L"");
}

void CDTMProxy::SetBusInformation(CBusInformation& busInformation)
{
    RunWithLocation([&] {
        CDTMParameterDocumentImpl document;
        document.Initialize(nullptr, _bstr_t());
        // The child's present document is the base of the merge, so what the merge leaves alone
        // goes back as the child gave it.
        GetBusInformation(document);
        document.MergeBusInformation(busInformation);
        SetParameterDocument(document);
        GetBusInformation(document);
        // The clone takes the values read back, leaving the caller's object unchanged as the
        // expected side of the comparison.
        const std::unique_ptr<CBusInformation> heldByChild(busInformation.Clone());
        document.ApplyTo(*heldByChild);
        if (!heldByChild->IsEqual(busInformation))
            throw CBaseException(CurrentLocation(), ErrorCode::ParameterDocumentNotAccepted, L"");
    });
}
