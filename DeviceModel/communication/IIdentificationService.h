// Whether the device at the other end of the channel is the device type this DTM serves.
#pragma once

#include <string>

class IIdentificationService {
public:
    virtual ~IIdentificationService() = default;

    // Never throws; on false GetErrorText tells why.
    virtual bool IsExpectedDeviceTypeConnected() = 0;
    // The error text the last check left, in the current language.
    virtual std::wstring GetErrorText() = 0;
    // A caller that has just confirmed the device and runs work that checks it again at once
    // lets that next check take the confirmation instead of asking the device the same question
    // a second time (while the connection stands). Only the next check, and only until it is
    // turned off again.
    virtual void KeepConfirmation(bool keep) = 0;
};

// Keeps the service's confirmation for the next check during the guard's life, when asked to.
class CKeptConfirmation {
public:
    CKeptConfirmation(IIdentificationService* service, bool keep) : service_(keep ? service : nullptr)
    {
        if (service_) service_->KeepConfirmation(true);
    }
    ~CKeptConfirmation()
    {
        if (service_) service_->KeepConfirmation(false);
    }
    CKeptConfirmation(const CKeptConfirmation&) = delete;
    CKeptConfirmation& operator=(const CKeptConfirmation&) = delete;

private:
    IIdentificationService* service_;
};
