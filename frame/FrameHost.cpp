/*
 * Sets up what the DTM sessions share and creates the sessions. The constructor builds one
 * container and one communication channel from the settings; Create then makes a DTM object from
 * its class and wraps it in a DtmSession that is given that container. The free functions
 * translate between class ids, ProgIDs and library paths through the class registry.
 */
#include "frame/FrameHost.h"

#include "frame/FrameError.h"
#include "frame/Text.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"

namespace frame {

namespace {

template <class T, class I, class... Args>
ComPtr<T> Make(Args&&... args)
{
    ComPtr<I> created;
    ThrowIfFailed(T::CreateInstance(&created, std::forward<Args>(args)...), "cannot create the frame's objects");
    // The cast down from the interface is valid because T's own CreateInstance made the object.
    return ComPtr<T>(static_cast<T*>(created.get()));
}

}  // namespace

FrameHost::FrameHost(Settings settings, std::shared_ptr<sim::QuillonDevice> device)
    : settings_(std::move(settings)), device_(std::move(device))
{
    container_ = Make<FrameContainer, IFdtContainer>(settings_.schemaFolder);
    channel_ = Make<HartChannel, IFdtCommunication>(device_, settings_.channel);
}

FrameHost::~FrameHost()
{
    // Closed explicitly, because a COM object lives on past the host while anyone else holds a
    // reference to it.
    if (channel_) channel_->Close();
}

std::unique_ptr<DtmSession> FrameHost::Create(const CLSID& classId, const std::wstring& systemTag)
{
    ComPtr<IDtm> dtm;
    ThrowIfFailed(CoCreateInstance(classId, dtm), "cannot create the DTM object " + WideToUtf8(GuidToString(classId)));
    return std::make_unique<DtmSession>(dtm, systemTag, classId, container_, settings_.timeout);
}

std::wstring LibraryOf(const CLSID& classId)
{
    std::wstring path;
    // The call's result is not checked: path stays empty when nothing is written to it.
    quillon::com::registry::GetValue(L"CLSID\\" + GuidToString(classId) + L"\\InprocServer32", L"", path);
    return path;
}

std::string ClassName(const CLSID& classId)
{
    LPOLESTR progId = nullptr;
    if (FAILED(ProgIDFromCLSID(classId, &progId)) || !progId) return WideToUtf8(GuidToString(classId));
    // The registry file's text: shown as every text from a file is.
    const std::string name = PrintableText(std::wstring(progId));
    // COM allocated the string, so it is freed here, after name has taken its own copy.
    CoTaskMemFree(progId);
    return name;
}

CLSID ClassOf(const std::wstring& progId)
{
    CLSID classId{};
    const HRESULT hr = CLSIDFromProgID(progId.c_str(), &classId);
    // CO_E_CLASSSTRING is held back for the fuller message below; other failures are raised here,
    // and success passes through both checks.
    if (hr != CO_E_CLASSSTRING)
        ThrowIfFailed(hr, "the class registry cannot name the class of " + PrintableText(progId));
    if (FAILED(hr))
        throw FrameError("the DTM class " + PrintableText(progId) + " is not registered in the class registry " +
                         PrintableText(quillon::com::registry::Location()) +
                         " (--register LIBRARY registers a DTM library)");
    return classId;
}

}  // namespace frame
