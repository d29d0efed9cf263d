// The user-interface service whose layouts come ready from a layout description file, one per
// control, instead of being written from menu trees. Everything else is the service base's.
//
// A file that cannot be loaded leaves the service disabled for its lifetime: the frame hears
// of it once, and every request then answers an empty document.
#pragma once

#include <memory>
#include <string>

#include "DeviceModel/ui/LayoutBuilder.h"
#include "DeviceModel/ui/UIServiceBase.h"

class CUIService : public CUIServiceBase {
public:
    CUIService(IParameters* parameters, ICommunication* communication, ICommonServices* commonServices,
               IDocumentationService* documentation, IAuditTrailService* auditTrail, const std::wstring& layoutFile,
               IDTMNotification* dtmBase, IOperations* operations);
    ~CUIService() override;

    // The file's description for the control; the user information is not consulted.
    std::wstring GetLayoutDescription(const CUserInfo* userInfo, const std::wstring& progId,
                                      std::int32_t storeId) override;
    // The file holds no single views: always "<UILayoutDescription />".
    std::wstring GetViewLayoutDescription(const CUserInfo* userInfo, const std::wstring& progId, std::int32_t storeId,
                                          std::int32_t viewId) override;
    // Drops the base's builders and the layout builder.
    void ReleaseBuilders();

private:
    std::unique_ptr<CLayoutBuilder> m_layoutBuilder;
};
