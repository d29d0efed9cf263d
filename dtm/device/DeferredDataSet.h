// The device model's data set as a participant of the DTM's stream while the model itself may
// not be built yet. A project holds hundreds of DTMs that are created or loaded, and saved,
// without anyone looking at their parameters: such a DTM builds no model. A new one's data set
// is the one every new DTM of its class has, written once per process by the first DTM of the
// class, which builds its model when it is set up; a loaded one's is the stored text, kept as it
// is until the model is built and reads it. Only a text that reads into the model as the new
// data set does (same version and store sizes) is kept: any other is read at once, so that a
// load that fails still fails at the load.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

#include "DeviceModel/dataset/PersistenceService.h"
#include "dtm/runtime/text/Persistence.h"

class CDeferredDataSet : public IPersistence {
public:
    // The text of a new data set, shared by every DTM of one class in the process.
    class SharedDefault {
    public:
        bool Get(_bstr_t& text);
        bool IsKnown();
        // The first text kept stays.
        void Keep(const _bstr_t& text);
        // Whether a stored text reads into a model as the new data set does (same version and
        // store sizes), so that reading it later cannot fail.
        bool Fits(const _bstr_t& text);

    private:
        std::mutex m_lock;
        bool m_known = false;                               // guarded by m_lock
        _bstr_t m_text{L""};                                // guarded by m_lock
        std::optional<CPersistenceService::Shape> m_shape;  // guarded by m_lock
    };

    // built: the model's data set when the model is built, else null; build: the same, building
    // the model first (null when it cannot be built). shared may be null: a DTM without a model
    // then builds it for its first image.
    CDeferredDataSet(std::function<IPersistence*()> built, std::function<IPersistence*()> build, SharedDefault* shared);

    void ReadFromXML(const _bstr_t& text) override;
    _bstr_t WriteToXML() override;
    bool IsDirty() override;
    void ClearDirty() override;
    // Whether an image of the data set was written since the DTM was set up: a model built later
    // starts as clean as that image left it.
    bool IsPublished() const { return m_published; }
    bool HasKeptText();
    // Gives the stored text kept so far to the model just built; raises when it does not read.
    void ReadKeptText(IPersistence& model);

private:
    IPersistence* Build();

    std::function<IPersistence*()> m_built;
    std::function<IPersistence*()> m_build;
    SharedDefault* m_shared;
    std::atomic<bool> m_published{false};
    // The persistence manager's thread and the one that builds the model both reach these.
    std::mutex m_lock;
    bool m_kept = false;      // a stored text waits for the model; guarded by m_lock
    _bstr_t m_keptText{L""};  // guarded by m_lock
};
