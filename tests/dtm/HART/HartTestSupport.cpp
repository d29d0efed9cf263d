/*
 * Backs the HART communication tests with a status, a frame and builders for answer documents. The
 * status starts forced into CommunicationSet and notes the text and thread of each change of
 * state. The frame writes down a request and returns its preset answer and result, so the test
 * itself has to deliver the matching answer document.
 */
#include "tests/dtm/HART/HartTestSupport.h"

#include "dtm/runtime/apartments/GIT.h"
#include "platform/win32/Threads.h"

namespace harttest {

TestStatus::TestStatus() { machine.SetState(DTMState::CommunicationSet, true, L""); }

void TestStatus::SetState(LONG newState, bool force, const _bstr_t& text)
{
    // A repeat of the current state is not recorded, so stateTexts lists changes only.
    if (newState == machine.GetState()) return;
    machine.SetState(newState, force, text);
    std::lock_guard<std::mutex> lock(m_texts);
    stateTexts.push_back(text.str());
    stateThreads[newState] = ::GetCurrentThreadId();
}

void TestStatus::VerifyCondition(DWORD condition)
{
    machine.VerifyCondition(condition, L"TestStatus::VerifyCondition");
}

IFdtCommunication* TestStatus::GetCommunication()
{
    if (!communicationCookie) return nullptr;
    // Detach passes the reference on to the caller, who has to release it.
    return GetGIT().GetInterface<IFdtCommunication>(communicationCookie).Detach();
}

HRESULT RecordingFrame::Record(const wchar_t* kind, BSTR invokeId, BSTR request, VARIANT_BOOL* taken)
{
    // Each call adds one entry to both lists, so a request and its document share an index; a null
    // document is kept as empty text.
    requests.push_back(std::wstring(kind) + (invokeId ? std::wstring(L" ") + invokeId : L""));
    documents.push_back(request ? request : L"");
    if (taken) *taken = answer;
    return result;
}

namespace {
constexpr wchar_t kHead[] =
    L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>";
}

std::wstring ConnectResponse(const std::wstring& reference)
{
    // An empty reference leaves the attribute out altogether.
    return kHead +
           (reference.empty() ? std::wstring(L"<ConnectResponse fdt:tag='QUILLON-1'>")
                              : L"<ConnectResponse communicationReference='" + reference + L"' fdt:tag='QUILLON-1'>") +
           L"<ShortAddress shortAddress='0'/></ConnectResponse></FDT>";
}

std::wstring DisconnectResponse(const std::wstring& reference)
{
    return kHead + std::wstring(L"<DisconnectResponse communicationReference='") + reference + L"'/></FDT>";
}

std::wstring CommunicationErrorAnswer(const wchar_t* kind)
{
    return std::wstring(
               L"<FDT><fdt:CommunicationError xmlns:fdt='x-schema:FDTDataTypesSchema.xml' communicationError='") +
           kind + L"' tag='QUILLON-1'/></FDT>";
}

std::wstring ParentVersion(int major, int minor, int release, int build)
{
    return L"<FDT xmlns='x-schema:FDTConnectResponseSchema.xml' xmlns:dtmInfo='x-schema:DTMInformationSchema.xml'>"
           L"<ParentVersion><dtmInfo:FDTVersion major='" +
           std::to_wstring(major) + L"' minor='" + std::to_wstring(minor) + L"' release='" + std::to_wstring(release) +
           L"' build='" + std::to_wstring(build) + L"'/></ParentVersion></FDT>";
}

}  // namespace harttest
