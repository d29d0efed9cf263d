// The container services of the service object: what the DTM asks of its frame's container.
#include <memory>
#include <string>

#include "dtm/runtime/apartments/MessageDecoupler.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/services/DTMBaseImpl.h"
#include "platform/fdt/IFdtContainer.h"

namespace {

// The outgoing calls that the container services check.
constexpr DWORD kOutgoingLockDataSet = 1;
constexpr DWORD kOutgoingUnlockDataSet = 3;
constexpr DWORD kOutgoingDialog = 23;
constexpr DWORD kOutgoingTopology = 24;
constexpr DWORD kOutgoingActiveX = 20;

// Both parts must hold: a frame may return S_OK and still refuse through the answer. VARIANT_TRUE
// is -1, so an answer of 1 counts as a no.
bool IsYes(HRESULT hr, VARIANT_BOOL answer) { return SUCCEEDED(hr) && answer == VARIANT_TRUE; }

// The HRESULT as a signed decimal for the log: E_FAIL (0x80004005) reads -2147467259, S_OK reads
// 0.
std::wstring Decimal(HRESULT hr) { return std::to_wstring(static_cast<long>(hr)); }

}  // namespace

bool CDTMBaseImpl::OpenActiveXRequest(const _bstr_t& functionCall)
{
    // Set only from the frame's answer, so a refused check or a frame without IFdtActiveX leaves
    // it false.
    bool opened = false;
    RunLogged(this, [&] {
        VerifyOutgoingCondition(kOutgoingActiveX);
        const ComPtr<IFdtActiveX> activeX = Adopt(QueryContainer<IFdtActiveX>());
        if (!activeX) return;
        _bstr_t tag = GetSystemTag();
        VARIANT_BOOL answer = VARIANT_FALSE;
        // copy(false) lends the string's own BSTR without duplicating it. The _bstr_t stays the
        // owner, so tag has to live until the call returns.
        const HRESULT hr = activeX->OpenActiveXControlRequest(tag.copy(false), functionCall.copy(false), &answer);
        opened = IsYes(hr, answer);
    });
    return opened;
}

bool CDTMBaseImpl::CloseActiveXRequest(const _bstr_t& invokeId, bool decoupled)
{
    bool closed = false;
    RunLogged(this, [&] {
        VerifyOutgoingCondition(kOutgoingActiveX);
        // On this path the result only tells that the message was posted; what the frame answers
        // to the later request never reaches this caller. Without a decoupler the request is made
        // at once, even when decoupled is asked for.
        if (m_decoupler && decoupled) {
            // The DTM object's thread makes the request later; the copy is its to free.
            auto copy = std::make_unique<_bstr_t>(invokeId);
            closed = m_decoupler->PostMessage(WM_DECOUPLED_MESSAGE, reinterpret_cast<WPARAM>(copy.get()), 0);
            // Ownership passes only with a successful post. When the post fails, the unique_ptr
            // still holds the copy and frees it on return. After a successful post the receiver
            // may already be using the copy, so it must not be touched here any more.
            if (closed) copy.release();
            return;
        }
        const ComPtr<IFdtActiveX> activeX = Adopt(QueryContainer<IFdtActiveX>());
        if (!activeX) return;
        VARIANT_BOOL answer = VARIANT_FALSE;
        const HRESULT hr = activeX->CloseActiveXControlRequest(invokeId.copy(false), &answer);
        closed = IsYes(hr, answer);
        // A refusal with a succeeding HRESULT is logged too; the entry then carries 0 for S_OK.
        if (!closed)
            RuntimeLog(LOG_LEVEL_WARNING, LogContextOf(this), FixedLocation(L"CDTMBaseImpl::CloseActiveXRequest"),
                       L"IFdtActiveX::CloseActiveXControlRequest failed!", Decimal(hr).c_str());
    });
    return closed;
}

bool CDTMBaseImpl::LockDataSet()
{
    return RequestDataSet(kOutgoingLockDataSet, &IFdtContainer::LockDataSet,
                          FixedLocation(L"CDTMBaseImpl::LockDataSet"), L"DataSet was successfully locked",
                          L"Cannot lock DTM dataset");
}

bool CDTMBaseImpl::UnlockDataSet()
{
    return RequestDataSet(kOutgoingUnlockDataSet, &IFdtContainer::UnlockDataSet,
                          FixedLocation(L"CDTMBaseImpl::UnlockDataSet"), L"DataSet was successfully unlocked",
                          L"UnlockDataSet failed!");
}

bool CDTMBaseImpl::RequestDataSet(DWORD outgoingCall, DataSetRequest request, const LocationLine& operation,
                                  const wchar_t* success, const wchar_t* failure)
{
    bool granted = false;
    // Fetched outside the handlers because the success entry after them needs it as well.
    _bstr_t tag = GetSystemTag();
    RunLogged(this, [&] {
        // The check comes before the container is fetched, so a call that the state forbids never
        // reaches the frame; granted then stays false and the warning below is written.
        VerifyOutgoingCondition(outgoingCall);
        const ComPtr<IFdtContainer> container = Adopt(GetContainer());
        if (!container) return;
        VARIANT_BOOL answer = VARIANT_FALSE;
        // The request is a pointer to member, LockDataSet or UnlockDataSet, which share one
        // signature; this lets both operations use the same check, answer test and logging.
        const HRESULT hr = ((*container).*request)(tag.copy(false), &answer);
        granted = IsYes(hr, answer);
    });
    // A grant is only traced, while anything else is a warning, including a missing container. The
    // system tag goes into the entry of a grant only.
    const long level = granted ? LOG_LEVEL_LIBRARY_TRACE : LOG_LEVEL_WARNING;
    if (IsRuntimeLogged(level))
        RuntimeLog(level, LogContextOf(this), operation, granted ? success : failure, granted ? tag : _bstr_t(L""));
    return granted;
}

IDtm* CDTMBaseImpl::GetDTMForSystemTag(const _bstr_t& systemTag)
{
    RuntimeLog(LOG_LEVEL_LIBRARY_TRACE, LogContextOf(this), FixedLocation(L"CDTMBaseImpl::GetDTMForSystemTag"), L"",
               L"");
    try {
        // A raise from this check or from the query of the container ends in the catch below, so
        // the caller sees null for it, just as for a frame without a topology.
        VerifyOutgoingCondition(kOutgoingTopology);
        const ComPtr<IFdtTopology> topology = Adopt(QueryContainer<IFdtTopology>());
        if (!topology) return nullptr;
        IDtm* dtm = nullptr;
        if (SUCCEEDED(topology->GetDtmForSystemTag(systemTag.copy(false), &dtm))) {
            // Only a DTM handed out is given back: the balance counts those.
            if (dtm) ++s_systemTagBalance;
            // A succeeding HRESULT with a null DTM also returns here: null, not counted and
            // without the warning, which is kept for a failing HRESULT.
            return dtm;
        }
        RuntimeLog(LOG_LEVEL_WARNING, LogContextOf(this), FixedLocation(L"CDTMBaseImpl::GetDTMForSystemTag"),
                   L"SystemTag not found!", L"");
    } catch (...) {
        // A refused or failed borrow answers no DTM; the caller has nothing to give back.
    }
    return nullptr;
}

bool CDTMBaseImpl::ReleaseDTMForSystemTag(const _bstr_t& systemTag)
{
    RuntimeLog(LOG_LEVEL_LIBRARY_TRACE, LogContextOf(this), FixedLocation(L"CDTMBaseImpl::ReleaseDTMForSystemTag"), L"",
               L"");
    bool released = false;
    try {
        VerifyOutgoingCondition(kOutgoingTopology);
        // Without the topology, released stays false and the warning below is written;
        // GetDTMForSystemTag returns without one in that case.
        if (const ComPtr<IFdtTopology> topology = Adopt(QueryContainer<IFdtTopology>())) {
            VARIANT_BOOL answer = VARIANT_FALSE;
            const HRESULT hr = topology->ReleaseDtmForSystemTag(systemTag.copy(false), &answer);
            released = IsYes(hr, answer);
        }
    } catch (...) {
        released = false;
    }
    // The balance falls only on the frame's yes. After a refused or failed release the DTM still
    // counts as borrowed.
    if (released)
        --s_systemTagBalance;
    else
        RuntimeLog(LOG_LEVEL_WARNING, LogContextOf(this), FixedLocation(L"CDTMBaseImpl::ReleaseDTMForSystemTag"),
                   L"ReleaseDTMForSystemTag failed!", L"");
    return released;
}

_bstr_t CDTMBaseImpl::UserDialog(const _bstr_t& userMessage)
{
    _bstr_t answer = L"";
    RunLogged(this, [&] {
        VerifyOutgoingCondition(kOutgoingDialog);
        if (const ComPtr<IFdtDialog> dialog = Adopt(QueryContainer<IFdtDialog>())) {
            _bstr_t tag = GetSystemTag();
            BSTR document = nullptr;
            const HRESULT hr = dialog->UserDialog(tag.copy(false), userMessage.copy(false), &document);
            // Wrapped before the HRESULT is tested, so that a document handed out along with a
            // failing HRESULT is freed too.
            _bstr_t returned(document, false);  // the frame's answer is the DTM's to free
            if (SUCCEEDED(hr)) {
                answer = std::move(returned);
                // Leaves only the lambda, past the warning below. That warning thus covers both a
                // frame without IFdtDialog and a failing call, and the caller gets the empty
                // answer for either.
                return;
            }
        }
        RuntimeLog(LOG_LEVEL_WARNING, LogContextOf(this), FixedLocation(L"CDTMBaseImpl::UserDialog"),
                   L"UserDialog failed!", L"");
    });
    return answer;
}
