// The offline and online parameter stores as one "DeviceModel" text in the DTM's persistence
// stream.
//
// A save or load that fails is reported to the frame and the device-model log and then raised,
// so that the persistence manager keeps its previous image (and its dirty state) or gives every
// participant its previous text back. A load reads and checks both stores' texts, including
// that each holds exactly its store's buffer size, before either store changes.
//
// Threads: the frame's thread, and the DTM worker when a transfer publishes the data set. The
// device-model lock is held only while the store buffers are read or written.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "DeviceModel/dataset/IPersistenceService.h"
#include "dtm/runtime/text/Persistence.h"
#include "platform/xml/XmlDocument.h"

class CBaseException;
class CBinaryBuffer;
class ICommonServices;
class IDTMNotification;
class IParameters;

class CPersistenceService : public IPersistenceService, public IPersistence {
public:
    static constexpr std::uint32_t kDataVersion = 1;

    CPersistenceService(ICommonServices* commonServices, IParameters* parameters, IDTMNotification* notification);

    IPersistence* GetPersistence() override { return this; }
    void RegisterDataProvider(IPersistence* provider, const std::wstring& name) override;
    IPersistence* GetDataProvider(const std::wstring& name) override;

    void ReadFromXML(const _bstr_t& text) override;
    _bstr_t WriteToXML() override;
    // Whether the stored data set reads into a model whose new data set is the reference, as a
    // load that cannot fail: the same data version and the same store sizes. Never raises.
    static bool ReadsLike(const _bstr_t& text, const _bstr_t& reference);
    // The offline store's changed flag; changes of the online store never make the data set dirty.
    bool IsDirty() override;
    void ClearDirty() override;

private:
    struct StoreImages;

    void WriteDataSets(XmlDocument& document);
    void SaveAdditionalData(XmlDocument& document);
    // Reads and checks both texts; raises before anything changes.
    StoreImages ReadStoreImages(const XmlDocument& document);
    void ReadDataSets(const StoreImages& images);
    void ReadAdditionalData(const XmlDocument& document);
    // The error to the frame (a language key's text) and the device-model log.
    void Report(const wchar_t* messageKey, const wchar_t* logText);
    void Signal(const wchar_t* messageKey);
    void Log(const wchar_t* description);

    ICommonServices* m_commonServices;
    IParameters* m_parameters;
    IDTMNotification* m_notification;
    std::map<std::wstring, IPersistence*> m_providers;
};
