// The DTM library's own object, created through the class registry, is the device DTM.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "dtm/interfaces/IDTMBaseServices.h"
#include "dtm/core/QuillonModule.h"
#include "dtm/runtime/threading/MessageLoop.h"
#include "platform/com/Com.h"
#include "platform/fdt/Fdt.h"
#include "tests/platform/com/TempRegistry.h"

namespace {

TEST(QuillonLibrary, CreatesTheDeviceDTM)
{
    TempRegistry registry;
    // RTLD_NOW resolves the library's functions at load time, so an unresolved one fails here with
    // the text of dlerror and not at some later call. RTLD_LOCAL keeps its symbols out of the
    // global scope, hence the lookups through dlsym.
    void* library = ::dlopen(QUILLON_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library) << ::dlerror();
    auto registerServer = reinterpret_cast<HRESULT (*)()>(::dlsym(library, "DllRegisterServer"));
    // The class must be registered before CoCreateInstance can find it by its id.
    ASSERT_EQ(registerServer(), S_OK);
    {
        // The block releases the interface pointers before the messages are pumped and the server
        // is unregistered.
        ComPtr<IDtm> dtm;
        ASSERT_EQ(CoCreateInstance(CLSID_DTMCore, dtm), S_OK);
        ComPtr<IDTMBaseServices> services;
        ASSERT_EQ(dtm.As(services), S_OK);

        // Only the device DTM answers these items; the DTM class leaves every item empty.
        VARIANT value;
        VariantInit(&value);
        ASSERT_EQ(services->GetItem(_bstr_t(L"CyclicTimeInterval"), &value), S_OK);
        EXPECT_EQ(value.vt, VT_UI4);
        EXPECT_EQ(value.ulVal, 10000u);
        ASSERT_EQ(services->GetItem(_bstr_t(L"DTMVersion"), &value), S_OK);
        ASSERT_EQ(value.vt, VT_BSTR);
        // A match at position 0 is a prefix test: 1.0.0 may be followed by more text.
        EXPECT_EQ(std::wstring(value.bstrVal).rfind(L"1.0.0", 0), 0u) << "from the branding data beside the library";
        // The string in the variant belongs to the caller and is freed here; the number read
        // before it needed no clearing.
        VariantClear(&value);

        ComPtr<IPersistStreamInit> persist;
        ASSERT_EQ(dtm.As(persist), S_OK);
        CLSID classId{};
        EXPECT_EQ(persist->GetClassID(&classId), S_OK);
        EXPECT_EQ(classId, CLSID_DTMCore);
        // A new DTM is initialised before it gets its environment, and is prepared for release
        // before its last reference goes.
        EXPECT_EQ(persist->InitNew(), S_OK);
        VARIANT_BOOL result = VARIANT_FALSE;
        EXPECT_EQ(dtm->Environment(nullptr, nullptr, &result), S_OK);
        EXPECT_EQ(dtm->PrepareToRelease(&result), S_OK);
        EXPECT_EQ(result, VARIANT_TRUE);
    }
    PumpMessages();
    auto unregisterServer = reinterpret_cast<HRESULT (*)()>(::dlsym(library, "DllUnregisterServer"));
    EXPECT_EQ(unregisterServer(), S_OK);
}

}  // namespace
