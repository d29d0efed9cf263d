// A DTM object over the doubles, created as the class factory creates it, and ended as the
// frame's decoupled release ends it: its decoupler's window is closed and the test thread's
// messages are handled.
#pragma once

#include <gtest/gtest.h>

#include "dtm/core/DTMCore.h"
#include "dtm/runtime/threading/MessageLoop.h"
#include "tests/dtm/core/DTMDoubles.h"
#include "tests/dtm/core/LogRecorder.h"

using TestCore = CDTMCoreT<TestDTM>;
using TestDeviceCore = CDTMCoreT<TestDeviceDTM>;

class DTMObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device.service = &service;
        TestDTM::script = &device;
        locksBefore = quillon::com::ModuleLockCount().load();
    }
    void TearDown() override
    {
        EndLife();
        EXPECT_EQ(quillon::com::ModuleLockCount().load(), locksBefore) << "a DTM object outlived its test";
        TestDTM::script = nullptr;
    }

    template <class Core = TestCore>
    void Create()
    {
        ASSERT_EQ(Core::CreateInstance(&dtm), S_OK);
        log.Clear();
        device.hooks.clear();
        device.hookTexts.clear();
    }
    // The frame drops its reference and the decoupler's window goes.
    void EndLife()
    {
        dtm = nullptr;
        CloseWindow();
    }
    // The window of the DTM's decoupler handles its close message, as after PrepareToRelease.
    void CloseWindow() { Deliver(WM_DECOUPLER_CLOSE, 0, 0); }
    // A message posted to the decoupler's window, handled on this thread.
    void Deliver(UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (device.window && IsWindow(device.window)) PostMessageW(device.window, message, wParam, lParam);
        PumpMessages();
    }
    template <class I>
    ComPtr<I> As()
    {
        ComPtr<I> part;
        EXPECT_EQ(dtm.As(part), S_OK);
        return part;
    }
    void Force(LONG state) { service.machine.SetState(state, true, L""); }
    LONG State() { return service.machine.GetState(); }

    ServiceScript service;
    DeviceScript device;
    LogRecorder log;
    ComPtr<IDtm> dtm;
    long locksBefore = 0;
};

inline std::wstring StateName(LONG state) { return CDTMStateMachine::GetStateName(state).str(); }
