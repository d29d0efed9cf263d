/*
 * Checks that the communication service initializer adds the same parameter ids, in the same
 * order, to the upload and the download service. It then builds the content store, the assembler
 * and the selector and confirms that each id exists and has both a read and a write command.
 */
#include <gtest/gtest.h>

#include "DeviceModel/communication/CommandAssembler.h"
#include "DeviceModel/communication/CommandSelector.h"
#include "DeviceModel/dataset/IDownloadService.h"
#include "DeviceModel/dataset/IUploadService.h"
#include "DtmSpecific/initializers/CommunicationInitializers.h"
#include "DtmSpecific/initializers/CommunicationServiceInitializer.h"
#include "tests/DtmSpecific/ContentTestSupport.h"

namespace {

// One recorder stands in for both services: its single AddParameter overrides the function of both
// interfaces, and ids keeps the order of the calls, which the vector comparison also checks.
struct ListService : IUploadService, IDownloadService {
    void AddParameter(std::int32_t id) override { ids.push_back(id); }
    std::vector<std::int32_t> ids;
};

}  // namespace

TEST(TransferList, UploadAndDownloadListTagMessageDescriptorAndDate)
{
    ListService upload;
    ListService download;
    CCommunicationServiceInitializer(&upload, &download).Initialize();
    const std::vector<std::int32_t> expected = {2, 129, 130, 131};
    EXPECT_EQ(upload.ids, expected);
    EXPECT_EQ(download.ids, expected);

    // Each listed parameter exists and has its read and its write command.
    ContentStore content;
    FakeCommonServices services;
    CCommandAssembler assembler(&services, nullptr, nullptr);
    CCommandSelector selector(&services);
    CCommandInitializer(&assembler, &selector).Initialize();
    for (std::int32_t id : expected) {
        EXPECT_TRUE(content.store.ExistsParameter(id)) << id;
        EXPECT_TRUE(selector.HasReadCommand(id)) << id;
        EXPECT_TRUE(selector.HasWriteCommand(id)) << id;
    }
}
