// A device DTM with a persistence manager of its own, as the service object gives it, and the
// images it stores.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dtm/core/DataSetImage.h"
#include "dtm/core/PersistenceManager.h"
#include "dtm/core/StreamWrapper.h"
#include "tests/dtm/core/DataSetDoubles.h"
#include "tests/dtm/core/StreamBytes.h"
#include "tests/dtm/device/CoreTestFixture.h"

namespace devicetest {

// Joins a test DTM, its tag stores, a persistence manager and an adapter double, so that a test
// can store a data set and look into the result. After the constructor has wired them, Accept
// gives the DTM the device type "Quillon", and Saved publishes the data set and returns it as a
// stream. ReadSaved, StoredTexts and SavedWith build on Saved, so each of them publishes anew.
struct DTMWithDataSet {
    explicit DTMWithDataSet(const ModuleFolder& folder) : dtm(folder, recording)
    {
        // The DTM gets the manager and the stores before it is initialised, and the manager is
        // initialised last, with the finished DTM in four of its roles.
        recording.service.persistence = &persistence;
        dtm.stores = &stores;
        EXPECT_TRUE(dtm.Initialize(nullptr, nullptr));
        persistence.Initialize(&dtm, &dtm, &dtm, &dtm, &adapter);
    }
    void Accept()
    {
        deviceType = std::make_unique<CDeviceType>(DeviceTypeText(L"Quillon"), nullptr);
        // The adapter must name the same type as the DTM: a stream saved under another type is
        // refused on loading.
        adapter.deviceTypeXml = deviceType->WriteToXML().str();
        dtm.Callback_SetDeviceType(*deviceType);
    }
    ComPtr<IStream> Saved()
    {
        persistence.Publish(false, true);
        ComPtr<IStream> stream = persist_test::EmptyStream();
        persistence.Save(stream.get(), false);
        // Saving leaves the stream's position behind the data; a reader starts where the position
        // is.
        persist_test::SeekTo(stream.get(), 0);
        return stream;
    }
    void ReadSaved(CDataSetImage& image)
    {
        ComPtr<IStream> stream = Saved();
        CStreamWrapper wrapper(stream.get());
        CStorageHeader header;
        // The head comes first in the stream and fills the header that ReadBody needs.
        image.ReadHead(wrapper, header);
        image.ReadBody(wrapper, header, 0);
    }
    std::vector<std::wstring> StoredTexts()
    {
        CDataSetImage image;
        ReadSaved(image);
        std::vector<std::wstring> texts;
        for (const _bstr_t& text : image.participants) texts.push_back(text.str());
        return texts;
    }
    // The saved stream with one participant's text changed.
    ComPtr<IStream> SavedWith(size_t participant, const std::function<std::wstring(std::wstring)>& change)
    {
        CDataSetImage image;
        ReadSaved(image);
        // The index is 0 for the tag, 1 for the slave address and 2 for the device model; at()
        // throws for an index the image does not have.
        image.participants.at(participant) = change(image.participants.at(participant).str()).c_str();
        ComPtr<IStream> stream = persist_test::EmptyStream();
        CStreamWrapper writer(stream.get());
        CStorageHeader header;
        image.Write(writer, header, persistence.GetRepository());
        persist_test::SeekTo(stream.get(), 0);
        return stream;
    }

    Recording recording;
    persist_test::AdapterDouble adapter;
    CPersistenceManager persistence;
    TagStores stores;
    std::unique_ptr<CDeviceType> deviceType;
    // Declared last, so it is destroyed first, while the recording and the stores it was given
    // still exist.
    TestCoreDTM dtm;
};

}  // namespace devicetest
