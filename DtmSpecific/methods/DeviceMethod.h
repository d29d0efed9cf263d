// What the device's methods share: construction on the current store, the usual masks, the
// usual abort method, the texts, the failure exit and the bounded resend while the device is busy.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "DeviceModel/communication/DeviceAnswer.h"
#include "DeviceModel/methods/HARTMethodBase.h"

class CValueWrapper;

// How long a method keeps resending a command the device answers busy, and how long it waits for
// the device's calibration to move on: a device that stays busy or stuck must not hold the
// worker for ever.
struct DeviceMethodSettings {
    int busyTries = 20;
    std::chrono::milliseconds busyPause{250};
    // Reads of the calibration step while waiting for a calibration to start, and passes over
    // one unchanged step while it runs.
    int calibrationPolls = 60;
    std::chrono::milliseconds calibrationPause{1000};
};

DeviceMethodSettings& GetDeviceMethodSettings();

class CDeviceMethod : public CHARTMethodBase {
public:
    CDeviceMethod(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name,
                  std::int32_t bufferLength);

protected:
    // Neither a response code nor a device-status bit ends or repeats a command: the method
    // judges the response code itself.
    void UseUsualMasks();
    void AddReturnToNormal();
    // A dictionary text: the first buffer-length characters of the key's text, Unicode kept.
    std::wstring DictionaryText(const std::wstring& key) const;
    // A choice list read the dictionary way, through the 60-character list buffer.
    static std::wstring ListText(const std::wstring& key);
    // A language text: the key's whole text.
    static std::wstring LanguageText(const wchar_t* key);
    // Sets an enumeration parameter of the store to one of its listed values, as AssignInt does
    // for numbers (which it is limited to); false, and the store as it was, for a value the
    // parameter does not list.
    bool AssignEnumeration(std::int32_t parameterId, std::int32_t value);
    // The response code of the command's answer, for a command whose answer the method does not
    // judge (a read that only refreshes the store).
    std::uint8_t SendForCode(std::int32_t command);
    // Sends the command and judges the device's answer as every answer is judged (CDeviceAnswer):
    // by the command's table, else by HART's own class of the code. A warning is shown as the
    // response status, and the method goes on: the device did what it was asked.
    CDeviceAnswer SendAndJudge(std::int32_t command);
    // The judgement of a code the method has from elsewhere (the more status), shown to no one.
    CDeviceAnswer Judge(std::int32_t command, std::uint8_t code) const;
    // Shows the key "abort_last_error" for two seconds and ends the run as failed, through the
    // abort list; the reason, when given, goes before that text in the method's message.
    [[noreturn]] void FailureExit(const std::wstring& reason = L"");
    // Sends until the device is no longer busy; an answer that did not carry the command out takes
    // the failure exit.
    void SendWhileBusy(std::int32_t command);
    // Sends; an answer that did not carry the command out shows the response status and takes the
    // failure exit.
    void SendOrShowAndAbort(std::int32_t command);
    // What DisplayResponseStatus shows for the command's code, with both numbers, as the reason of
    // a failure exit.
    std::wstring ResponseStatusText(std::int32_t command, std::uint8_t code) const;
    // From a fixed loop current on, an ended method returns the loop from it instead of only
    // telling that the loop may go back to automatic control.
    void LeaveFixedCurrentModeOnAbort();

    // Values of the method's store, read and set through the parameters' value wrappers under the
    // device-model lock; a parameter the store lacks ends the method through its abort list.
    double GetStoreNumber(std::int32_t parameterId);
    // An 8-bit number or bit enumeration.
    void SetStoreByte(std::int32_t parameterId, std::uint8_t value);
    // A float of the run's local store that a page can edit by its name; it starts at 0.
    void CreateLocalFloat(std::int32_t id, const std::wstring& name);
    void SetLocalFloat(const std::wstring& name, float value);
    float GetLocalFloat(const std::wstring& name);

    // The dictionary keys of a command whose outcome the device reports in its more status.
    struct PolledCommandTexts {
        const wchar_t* warning;
        const wchar_t* progress;
        const wchar_t* stuck;
        const wchar_t* success;
    };
    // Warns, sends the command, reads the more status until the device has finished (at most ten
    // reads) and tells the outcome; always ends through the abort list so that the loop goes back
    // to automatic control, as completed once the device has carried the command out (whatever
    // faults it then reports) and as failed when it refused it or got stuck.
    [[noreturn]] void RunPolledCommand(std::int32_t command, const PolledCommandTexts& texts);

    // Waits between two tries; a cancel ends the body.
    void Pause(std::chrono::milliseconds pause);

private:
    static std::wstring CutText(const std::wstring& key, std::int32_t length);
    CValueWrapper& StoreValue(std::int32_t parameterId);
    CValueWrapper& LocalValue(const std::wstring& name);

    std::int32_t m_bufferLength;
};

// The maker of the method table's row for a method class.
template <class Method>
IMethod* MakeDeviceMethod(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
{
    return new Method(environment, id, name);
}
