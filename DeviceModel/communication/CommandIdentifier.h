// The key by which parameters, methods and the communication layer name a HART command: the
// command number and the transaction within it (both -1 when unset), with the request
// parameters to preset before the command is used.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class CCommandIdentifier {
public:
    // (parameter id, value)
    using Preset = std::pair<std::int32_t, std::int32_t>;
    using Presets = std::vector<Preset>;

    CCommandIdentifier() = default;
    CCommandIdentifier(std::int32_t commandNumber, std::int32_t transactionNumber)
        : commandNumber_(commandNumber), transactionNumber_(transactionNumber)
    {
    }
    CCommandIdentifier(const CCommandIdentifier&) = default;
    CCommandIdentifier& operator=(const CCommandIdentifier&) = default;
    virtual ~CCommandIdentifier() = default;

    std::int32_t GetCommandNumber() const { return commandNumber_; }
    std::int32_t GetTransactionNumber() const { return transactionNumber_; }

    // The single preset, applied for reading and for writing; parameter id 0 means none.
    void SetPreset(std::int32_t parameterId, std::int32_t value)
    {
        presetParameterId_ = parameterId;
        presetValue_ = value;
    }
    std::int32_t GetPresetParameterId() const { return presetParameterId_; }
    std::int32_t GetPresetValue() const { return presetValue_; }

    void AddReadPreset(std::int32_t parameterId, std::int32_t value) { readPresets_.emplace_back(parameterId, value); }
    void AddWritePreset(std::int32_t parameterId, std::int32_t value) { writePresets_.emplace_back(parameterId, value); }
    const Presets& GetReadPresets() const { return readPresets_; }
    const Presets& GetWritePresets() const { return writePresets_; }

private:
    std::int32_t commandNumber_ = -1;
    std::int32_t transactionNumber_ = -1;
    Presets readPresets_;
    Presets writePresets_;
    std::int32_t presetParameterId_ = 0;
    std::int32_t presetValue_ = 0;
};
