// One device method as the method layer and the built-ins see it.
#pragma once

#include <cstdint>
#include <string>

class IMethod {
public:
    virtual ~IMethod() = default;

    // One run; callers pass an empty input text and discard the result.
    virtual std::wstring Execute(const std::wstring& input, const std::wstring& controlKey, IMethod* callingMethod) = 0;
    virtual void Cancel() = 0;
    // The method whose abort-method list runs this one, else null.
    virtual IMethod* GetCallingMethod() = 0;
    // The abort method this method is running, else null.
    virtual IMethod* GetRunningAbortMethod() = 0;
    virtual void Response(const std::wstring& answer) = 0;
    virtual std::int32_t GetID() = 0;
    virtual std::wstring GetName() = 0;
    virtual std::wstring GetLabel() = 0;
    // The key also becomes the title of the method's pages.
    virtual void SetLabel(const std::wstring& key) = 0;
    virtual std::wstring GetHelp() = 0;
    virtual void SetHelp(const std::wstring& key) = 0;
    // 0, or 3 when the list already holds its 20 entries.
    virtual std::int32_t AddAbortMethod(IMethod* method) = 0;
    virtual bool HasAbortMethods() = 0;
    virtual bool GetSpareFlag() = 0;
    virtual void SetSpareFlag(bool flag) = 0;
    // The control key of the current or last run.
    virtual std::wstring GetControlKey() = 0;
    virtual bool IsAbortMethodRun() = 0;
    virtual void SetAbortMethodRun(bool flag) = 0;
    virtual bool IsFirstTextSet() = 0;
    virtual std::wstring GetFirstText() = 0;
    virtual void SetFirstText(const std::wstring& text) = 0;
    virtual void SetSecondText(const std::wstring& text) = 0;
    virtual std::wstring GetSecondText() = 0;
    virtual bool HasSecondText() = 0;
    virtual void SetShowStartScreen(bool show) = 0;
    virtual bool GetShowStartScreen() = 0;
    // How a view shows the method's button: not at all when the flag is off; with a picture
    // (an image-path key) or a text key of its own when the method has one.
    virtual bool GetUIFlag() { return true; }
    virtual bool HasIcon() { return false; }
    virtual std::wstring GetIcon() { return std::wstring(); }
    virtual std::wstring GetButtonText() { return std::wstring(); }
    // The body, written per method.
    virtual std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) = 0;
};
