// The read optimizer: which parameters have been read from the device since the last reset, so
// that a list of reads sends each read command once. No operation throws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ICommunicationOptimizer {
public:
    virtual ~ICommunicationOptimizer() = default;

    virtual void SetParameterRead(std::int32_t parameterId) = 0;
    // Marks it read when the current store holds it as a primitive parameter.
    virtual void SetPrimitiveParameterRead(std::int32_t parameterId) = 0;
    // True when the parameter's read command carries a parameter not read yet; every parameter
    // it carries is then recorded as read, so the caller must read it. False on any error.
    virtual bool IsReadNeeded(std::int32_t parameterId) = 0;
    virtual void Reset() = 0;
    // Records every parameter that the parameter's read command carries as read.
    virtual void SetCommandRead(std::int32_t parameterId) = 0;
    // After a write: the parameter and every parameter its read command carries count as not
    // read, so that the next read of any of them goes to the device.
    virtual void ForgetParameter(std::int32_t parameterId) = 0;
    // The primitive parameters that the parameter's read command answers with; none on any error.
    virtual std::vector<std::int32_t> GetReadCommandParameters(std::int32_t parameterId) = 0;
    // Records a refusal or warning of the device (the text that tells it) as told since the last
    // reset: true the first time, so that a command answered so again in one run of reads is
    // told once. An optimizer that keeps no record has every one told.
    virtual bool SetRefusalSaid(const std::wstring&) { return true; }
};
