// The frame's FDT user information document and the three answers the DTM takes from it: the
// user level, and whether the user is an administrator or acts as the manufacturer's service.
// The answers gate parameter writes and the menus the controls offer.
#pragma once

#include "dtm/xml/FdtEnumerations.h"
#include "platform/com/Bstr.h"

class CUserInfo {
public:
    CUserInfo() = default;
    CUserInfo(const CUserInfo&) = delete;
    CUserInfo& operator=(const CUserInfo&) = delete;
    virtual ~CUserInfo() = default;

    // Takes the text as the user information when it parses, matches its schema (when the
    // loader has schemas) and is a document of "x-schema:FDTUserInformationSchema.xml";
    // otherwise raises 526 (or the loader's error) and the answers stay as they were.
    void LoadFromXML(const _bstr_t& xml);

    // Without a user information document: the lowest level (observer).
    LONG GetUserLevel() const;
    // 528 without a user information document: a right is never answered for a user no one named.
    bool IsAdministrator() const;
    bool IsOEMService() const;

private:
    struct Answers {
        LONG level = fdtUserLevelObserver;
        bool administrator = false;
        bool oemService = false;
    };
    class AnswerCache;
    static AnswerCache& KeptAnswers();

    Answers m_answers;
    bool m_loaded = false;
};
