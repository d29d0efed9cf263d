// The edit model of the control: it binds the control to the DTM's parameter services and
// decides whether the control may close.
#pragma once

#include <optional>
#include <string>

#include "platform/com/ComPtr.h"
#include "ui/controls/CustomControlFactory.h"
#include "ui/edit/EditModelBase.h"

class CEditModel : public CEditModelBase2 {
public:
    // The data set the control works on: 2 the online data set, 1 the offline data set.
    explicit CEditModel(long dataSetId = kOnlineDataSet);

    static constexpr long kOnlineDataSet = 2;
    static constexpr long kOfflineDataSet = 1;

    void SetContext(IUIController* controller, CTextProvider* textProvider, IUnknown* dtm, const std::wstring& invokeId,
                    const std::wstring& progId) override;
    void Init() override;
    void Detach() override;
    void OnUpdateUI(int notificationId, const std::wstring& text) override;
    // A view the controller has not built: its layout from the DTM, under this control's ProgID.
    bool OnViewRequest(CViewRequestEvent& event) override;
    // Refused while a device method runs (the user is told through the DTM); otherwise the DTM
    // ends the control's edit session.
    bool CanClose() override;
    // Asks the DTM to print the user interface.
    void RequestPrint();
    // The Close button, the toolbar's buttons and the actions they raise.
    bool OnAction(CActionEvent& event) override;

    bool IsMethodRunning() const { return m_methodRunning; }
    long GetDataSetId() const { return m_dataSetId; }

private:
    template <class I>
    ComPtr<I> DtmInterface() const;
    void TellCannotClose();
    // The online control's areas: the Close button, the data target and direct mode; then the
    // device's identification from the DTM's properties and the toolbar's buttons.
    void BuildAreas();
    void FillIdentificationArea();
    void CreateToolbarButtons();
    std::optional<std::wstring> DtmProperty(const wchar_t* name) const;
    void RequestClose();
    // The DTM's layout of the whole user interface, built into the navigation tree and views.
    void LoadLayout();
    // A layout text that loads as a document goes to the controller; errors leave the user
    // interface as it was.
    void HandLayout(BSTR layout);

    long m_dataSetId;
    ComPtr<IUnknown> m_dtm;
    bool m_methodRunning = false;
    // Lent to the controller while the DTM offers its parameter access.
    CCustomControlFactory m_customControlFactory;
};
