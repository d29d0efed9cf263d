// One long operation of the device DTM, queued for its worker thread. The worker queue owns a
// request from the moment it accepts it and deletes it after the dispatcher has run it or when
// a predicate removes it.
#pragma once

#include "dtm/runtime/threading/PredicateBase.h"
#include "platform/com/Bstr.h"

struct CommandRequest {
    // What the request does.
    enum Type : LONG {
        Upload = 0,
        Download = 1,
        Reserved = 2,  // produced by no operation
        EditCommand = 3,
        Print = 4,
        RunMethod = 5,
        CacheCommunication = 6,  // the worker takes the frame's communication interface for itself
        DropCommunication = 7,
        CloseConnection = 8,
        StoreTag = 9,  // lock, publish and unlock the dataset after a tag change
        ConnectDevice = 10,  // connect and read the device's identity once the channel is set
    };

    // Upload, download, print, the communication and tag requests.
    CommandRequest(LONG type, const _bstr_t& invokeId);
    // An edit command of a control.
    CommandRequest(LONG type, LONG kind, LONG code, const _bstr_t& data, const _bstr_t& key, const _bstr_t& argument);
    // A method run: data is the method's name, argument the requesting control.
    CommandRequest(LONG type, const _bstr_t& invokeId, const _bstr_t& data, const _bstr_t& argument);
    virtual ~CommandRequest() = default;

    LONG type;
    _bstr_t invokeId;
    _bstr_t data;
    LONG kind = 0;  // the control kind of an edit command
    LONG code = 0;  // the edit code of an edit command
    _bstr_t argument;
    _bstr_t key;  // the caller's key of a read or write, by which it is cancelled
};

// Matches every request.
class CFlushPredicate : public Threading::CPredicateBase<CommandRequest> {
public:
    bool operator()(CommandRequest* request) const override;
};

// Matches the edit commands of one edit code; unless all keys are asked for, only those of one
// key (compared exactly).
class CManageEditSessionPredicate : public Threading::CPredicateBase<CommandRequest> {
public:
    explicit CManageEditSessionPredicate(LONG code) : m_code(code), m_allKeys(true) {}
    CManageEditSessionPredicate(LONG code, const _bstr_t& key, bool allKeys) : m_code(code), m_key(key), m_allKeys(allKeys)
    {
    }
    bool operator()(CommandRequest* request) const override;

private:
    LONG m_code;
    _bstr_t m_key;
    bool m_allKeys;
};

// Matches the edit commands of one edit code that address one parameter, whatever their key.
class CParameterRequestPredicate : public Threading::CPredicateBase<CommandRequest> {
public:
    CParameterRequestPredicate(LONG code, unsigned long parameterId) : m_code(code), m_parameterId(parameterId) {}
    bool operator()(CommandRequest* request) const override;

private:
    LONG m_code;
    unsigned long m_parameterId;
};
