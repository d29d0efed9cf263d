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
#include <optional>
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
    // What decides whether a stored data set reads into a model: its data version and its
    // stores' sizes. A text of the same shape as the model's own reads without failing.
    struct Shape {
        std::wstring version;
        std::uint32_t online = 0;
        std::uint32_t offline = 0;
        bool operator==(const Shape&) const = default;
    };
    // None for a text that does not read. Never raises.
    static std::optional<Shape> ShapeOf(const _bstr_t& text);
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
