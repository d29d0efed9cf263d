// A function manager filled as the device DTM fills it when its device type is accepted, over
// doubles of the DTM services, the device hooks and a real user-interface manager.
#pragma once

#include <gtest/gtest.h>

#include "dtm/core/DTMStateMachine.h"
#include "dtm/functions/FunctionManagerImpl.h"
#include "dtm/functions/UIManager.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "tests/dtm/functions/FunctionTestDoubles.h"
#include "tests/dtm/xml/FdtDocumentTestSupport.h"

namespace fntest {

constexpr const wchar_t* kOfflineProgId = L"QuillonOffline.UICtrl";
constexpr const wchar_t* kOnlineProgId = L"QuillonOnline.UICtrl";
constexpr const wchar_t* kAboutProgId = L"Orrick.UICtrl";
constexpr const wchar_t* kAboutLabel = L"DTMCOREIMPL_ABOUTDTM_FUNCTION_LABEL";

// An FDTOperationPhase document naming the phase.
inline _bstr_t OperationState(const std::wstring& phase)
{
    return (L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml' operationPhase='" + phase + L"'/>").c_str();
}

// A function call naming the id, as the frame writes it.
inline _bstr_t Call(const std::wstring& functionId)
{
    return (L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml'>"
            L"<FDTFunctionCall func:functionId='" +
            functionId + L"'/></FDT>")
        .c_str();
}
inline _bstr_t Call(LONG functionId) { return Call(std::to_wstring(functionId)); }

class FunctionManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        GetLanguageSupport()->Clear();
        uiManager.Initialize(&frame, &frame);
        manager.Init(&status, &frame, &uiManager, &hooks);
        status.state = DTMState::Configured;
    }
    void TearDown() override
    {
        uiManager.Shutdown();
        GetLanguageSupport()->Clear();
    }

    // The three functions of this device type, in the device DTM's order.
    void AddDeviceFunctions()
    {
        manager.AddStandardFunction(2, 10, kOfflineProgId, 2, true);
        manager.AddStandardFunction(3, 12, kOnlineProgId, 0, true);
        manager.AddUIFunction(10, kAboutLabel, kAboutProgId, 2, false);
    }
    // The list for the frame in the phase.
    _bstr_t List(const std::wstring& phase = L"engineering") { return manager.GetXML(OperationState(phase)); }
    // The enabled flag of the function's status in the list text.
    static std::wstring Enabled(const _bstr_t& list, LONG functionId)
    {
        const std::wstring xpath = L"//*[@functionId='" + std::to_wstring(functionId) + L"']/Status/@enabled";
        return fdtdocs::Select(list, xpath.c_str());
    }

    fdtdocs::LoaderSchemas schemas{fdtdocs::kFdt121};
    fdtdocs::StatusDouble status;
    FrameDouble frame;
    DeviceHooks hooks;
    CUIManager uiManager;
    CFunctionManagerImpl manager;
};

}  // namespace fntest
