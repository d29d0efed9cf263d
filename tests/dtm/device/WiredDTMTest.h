// A device DTM wired as the DTM object wires it when the frame creates it: created over the
// recording service object and initialised, the function list and the controls' manager around it
// (when the test wants them), and the device type "Quillon" accepted, which builds its device
// model. DTM is TestCoreDTM or a subclass; its constructor takes the folder, the recording and
// whatever the test passes on to Create.
//
//   class ControlNotices : public WiredDTMTest<QuillonTestDTM> {
//       void SetUp() override { ASSERT_NO_FATAL_FAILURE(CreateWithModel(Managers::Wired)); }
//   };
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "dtm/functions/FunctionManagerImpl.h"
#include "dtm/functions/UIManager.h"
#include "tests/dtm/device/CoreTestFixture.h"

namespace devicetest {

enum class Managers { None, Wired };

template <class DTM>
class WiredDTMTest : public ::testing::Test {
protected:
    // The language table is the process's: every test starts without a language.
    WiredDTMTest() { GetLanguageSupport()->Clear(); }
    // The controls' manager stops before the DTM goes; the DTM goes before what it refers to.
    ~WiredDTMTest() override
    {
        if (managers_ == Managers::Wired) controls.Shutdown();
        dtm.reset();
    }

    template <class... Arguments>
    void Create(Managers managers, Arguments&&... arguments)
    {
        managers_ = managers;
        if (managers == Managers::Wired) {
            recording.controls = &controls;
            recording.functions = &functions;
        }
        dtm = std::make_unique<DTM>(folder, recording, std::forward<Arguments>(arguments)...);
        ASSERT_TRUE(dtm->Initialize(nullptr, nullptr));
        if (managers == Managers::Wired) {
            functions.Init(dtm.get(), dtm.get(), &controls, dtm.get());
            controls.Initialize(dtm.get(), dtm.get());
        }
    }
    // The device type accepted as IDtm::InitNew accepts it; a failed build throws here.
    void Accept()
    {
        deviceType = std::make_unique<CDeviceType>(DeviceTypeText(L"Quillon"), nullptr);
        recording.deviceType = deviceType.get();
        dtm->Callback_SetDeviceType(*deviceType);
    }
    // Both, and the device model is there. Callers wrap it in ASSERT_NO_FATAL_FAILURE.
    template <class... Arguments>
    void CreateWithModel(Managers managers, Arguments&&... arguments)
    {
        ASSERT_NO_FATAL_FAILURE(Create(managers, std::forward<Arguments>(arguments)...));
        Accept();
        ASSERT_NE(dtm->GetDeviceModel(), nullptr);
    }

    LONG State() const { return recording.service.machine.GetState(); }
    void MoveTo(LONG state) { recording.service.machine.SetState(state, true, L""); }

    ModuleFolder folder;
    Recording recording;
    CUIManager controls;
    CFunctionManagerImpl functions;
    std::unique_ptr<CDeviceType> deviceType;
    std::unique_ptr<DTM> dtm;  // last: goes first

private:
    Managers managers_ = Managers::None;
};

}  // namespace devicetest
