#include "dtm/device/DeferredDataSet.h"

#include <utility>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/ErrorCodes.h"

bool CDeferredDataSet::SharedDefault::Get(_bstr_t& text)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_known) text = m_text;
    return m_known;
}

bool CDeferredDataSet::SharedDefault::IsKnown()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_known;
}

void CDeferredDataSet::SharedDefault::Keep(const _bstr_t& text)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_known) return;
    m_text = text;
    m_shape = CPersistenceService::ShapeOf(text);
    m_known = true;
}

bool CDeferredDataSet::SharedDefault::Fits(const _bstr_t& text)
{
    std::optional<CPersistenceService::Shape> expected;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        expected = m_shape;
    }
    return expected && CPersistenceService::ShapeOf(text) == expected;
}

CDeferredDataSet::CDeferredDataSet(std::function<IPersistence*()> built, std::function<IPersistence*()> build,
                                   SharedDefault* shared)
    : m_built(std::move(built)), m_build(std::move(build)), m_shared(shared)
{
}

IPersistence* CDeferredDataSet::Build()
{
    IPersistence* dataSet = m_build();
    // A model that cannot be built has no data set to write or read: an empty text would
    // replace the stored one.
    if (!dataSet)
        throw CBaseException(CurrentLocation(), ErrorCode::StreamError, L"The device model could not be built.");
    return dataSet;
}

void CDeferredDataSet::ReadFromXML(const _bstr_t& text)
{
    if (!m_built() && m_shared && m_shared->Fits(text)) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_keptText = text;
        m_kept = true;
        return;
    }
    // Not under the lock: the build hands the model what was kept before.
    Build()->ReadFromXML(text);
    std::lock_guard<std::mutex> lock(m_lock);
    m_kept = false;
    m_keptText = L"";
}

bool CDeferredDataSet::HasKeptText()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_kept;
}

void CDeferredDataSet::ReadKeptText(IPersistence& model)
{
    _bstr_t text;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_kept) return;
        text = m_keptText;
    }
    // A text that does not read stays kept: the stream goes on holding it.
    model.ReadFromXML(text);
    std::lock_guard<std::mutex> lock(m_lock);
    m_kept = false;
    m_keptText = L"";
}

_bstr_t CDeferredDataSet::WriteToXML()
{
    if (IPersistence* dataSet = m_built()) return dataSet->WriteToXML();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_kept) return m_keptText;
    }
    _bstr_t text;
    if (m_shared && m_shared->Get(text)) return text;
    return Build()->WriteToXML();
}

bool CDeferredDataSet::IsDirty()
{
    // Nothing changes a data set that has no model.
    IPersistence* dataSet = m_built();
    return dataSet && dataSet->IsDirty();
}

void CDeferredDataSet::ClearDirty()
{
    m_published = true;
    if (IPersistence* dataSet = m_built()) dataSet->ClearDirty();
}
