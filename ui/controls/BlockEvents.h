// Blocks a control's user-interface events for the length of a scope, however it is left, so
// that values the program writes into the windows never travel back to the DTM as edits.
#pragma once

class CBlockEvents {
public:
    explicit CBlockEvents(unsigned char* eventsBlocked) : m_eventsBlocked(eventsBlocked) { *m_eventsBlocked = 1; }
    CBlockEvents(const CBlockEvents&) = delete;
    CBlockEvents& operator=(const CBlockEvents&) = delete;
    virtual ~CBlockEvents() { *m_eventsBlocked = 0; }

private:
    unsigned char* m_eventsBlocked;
};
