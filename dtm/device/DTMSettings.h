// The settings of the device DTM from its settings file: the logger's settings, the interval of
// cyclic parameter reading and whether a wait for a device answer serves window messages.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/xml/XmlNode.h"

class CDTMSettings {
public:
    // Reads the settings file. Nothing reaches the caller: a logger attribute that cannot be
    // read takes its default and the others are still read; any other failure (no file, no
    // XML, no readable interval) ends the reading there and the rest keeps its value.
    void Read(const _bstr_t& path);

    // The logger configuration document for a log below the application-data folder; empty
    // when logging stays off (log level "0" or no log file name).
    _bstr_t BuildLoggerConfiguration(const _bstr_t& appDataFolder) const;
    // The folder that BuildLoggerConfiguration puts the log file in.
    _bstr_t GetLogFolder(const _bstr_t& appDataFolder) const;

    // Texts as read; without a Logger entry they stay empty, so logging stays off.
    _bstr_t LogFilename{L""};
    _bstr_t LogLevel{L""};
    _bstr_t Truncate{L""};
    _bstr_t AppBaseRelativePath{L"Dorwick/DTMlogging"};
    _bstr_t maxSizeInBytes{L""};
    _bstr_t numberOfMaxLogFiles{L""};
    ULONG CyclicTimeInterval = 10000;  // milliseconds
    bool DispatchMessageOnWaitForResponse = false;

private:
    void ReadLogger(const XmlNode& logger);
};
