#include "ui/shell/AreaWindow.h"

namespace {

INT_PTR AreaDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    (void)message;
    return FALSE;
}

}  // namespace

HWND CreateAreaDialog(const DialogTemplate& dialogTemplate, HWND parent)
{
    DialogTemplate withParent = dialogTemplate;
    withParent.exStyle |= WS_EX_CONTROLPARENT;
    return CreateDialogIndirectParamW(nullptr, &withParent, parent, &AreaDialogProc, 0);
}

int WindowHeight(HWND window)
{
    RECT r{};
    if (!window || !GetWindowRect(window, &r)) return 0;
    return r.bottom - r.top;
}
