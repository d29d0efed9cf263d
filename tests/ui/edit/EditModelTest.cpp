#include <gtest/gtest.h>

#include "tests/ui/shell/FakeControlDtm.h"
#include "ui/edit/EditModel.h"
#include "ui/shell/UIController.h"

namespace uieditmodeltest {
namespace {

class BareDtm : public quillon::test::NullDtm<BareDtm> {};

// The custom control kinds reach the view builder through the controller while the DTM offers
// its parameter access, and no longer once the edit model lets go.
TEST(EditModel, LendsTheCustomControlFactoryWhileBoundToParameterAccess)
{
    const ComPtr<uishelltest::FakeControlDtm> fake = uishelltest::MakeFakeDtm();
    ComPtr<IDtm> dtm;
    fake.As(dtm);
    CUIController controller;
    CEditModel model;
    model.SetContext(&controller, nullptr, dtm.get(), L"invoke", L"QuillonOnline.UICtrl");
    EXPECT_NE(controller.GetCustomControlFactory(), nullptr);
    model.Detach();
    EXPECT_EQ(controller.GetCustomControlFactory(), nullptr);

    ComPtr<IDtm> bare;
    BareDtm::CreateInstance(&bare);
    CEditModel withoutAccess;
    withoutAccess.SetContext(&controller, nullptr, bare.get(), L"invoke", L"QuillonOnline.UICtrl");
    withoutAccess.Init();
    EXPECT_EQ(controller.GetCustomControlFactory(), nullptr);
    withoutAccess.Detach();
}

}  // namespace
}  // namespace uieditmodeltest
