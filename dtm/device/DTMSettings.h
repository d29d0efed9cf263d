// The settings of the device DTM from its settings file: the logger's settings, the interval of
// cyclic parameter reading, whether a wait for a device answer serves window messages, the
// time-outs of the waits for the device's answers, and whether the DTM reaches its device as soon
// as the frame hands it the channel.
#pragma once

#include <string>

#include "platform/com/Bstr.h"
#include "platform/xml/XmlNode.h"

class CDTMSettings {
public:
    // Reads the settings file. Nothing reaches the caller: a logger attribute that cannot be
    // read takes its default and the others are still read; any other failure (no file, no
    // XML, no readable interval) ends the reading there and the rest keeps its value.
    void Read(const _bstr_t& path);
    // Why the last Read stopped early: the file and the cause; empty when it read the file.
    const std::wstring& ReadFault() const { return m_readFault; }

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
    // Milliseconds the HART access waits for the channel's answer to a connect, a disconnect and
    // one command ("CommunicationTimeouts" Connect, Disconnect, DataExchange). A value that is
    // missing or cannot be read keeps its default.
    ULONG ConnectTimeout = 10000;
    ULONG DisconnectTimeout = 10000;
    ULONG DataExchangeTimeout = 10000;
    // Connect and read the device's identity (command 0) on the worker once the frame has handed
    // over its channel ("ConnectOnSetCommunication" TurnedOn).
    bool ConnectOnSetCommunication = false;
    // Milliseconds the frame's GetDocumentation waits for the worker to build the document
    // ("DocumentationTimeout" Wait).
    ULONG DocumentationTimeout = 120000;

private:
    void ReadLogger(const XmlNode& logger);
    void ReadCommunication(const XmlDocument& document);

    std::wstring m_readFault;
};
