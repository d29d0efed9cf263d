// Whether the online data set agrees with the connected device, and the run that makes it so.
#pragma once

class IOnlineConsistencyService {
public:
    virtual ~IOnlineConsistencyService() = default;

    // One run on the worker: true when it completed, false when it failed or was aborted.
    virtual bool CreateConsistentOnlineDataSet() = 0;
    virtual bool IsConsistent() = 0;
    virtual void SetInconsistent() = 0;
    virtual void SetConsistent() = 0;
    // From any thread: the running or next run stops at its next check.
    virtual void Abort() = 0;
    // 0: the online parameters with updaters are read; any other value: every readable one.
    virtual int GetReadAllParameters() = 0;
    virtual void SetReadAllParameters(int choice) = 0;
};
