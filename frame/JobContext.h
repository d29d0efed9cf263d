// What the steps of a job share: the options, the report, the frame with its device, and what the
// job has done so far. A step names itself in `step`, so that a failure says where it happened.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dtm/interfaces/ControlProgIds.h"
#include "frame/CommandLine.h"
#include "frame/ConsoleReport.h"
#include "frame/FrameHost.h"
#include "frame/JobAccount.h"
#include "frame/KnownValues.h"
#include "frame/ParameterChanges.h"
#include "frame/UserDialogs.h"
#include "platform/win32/FileReplace.h"

namespace frame {

// The frame reaches the device's parameters as the DTM's own controls would.
inline constexpr const wchar_t* kOfflineControl = ControlProgId::kOffline;
inline constexpr const wchar_t* kOnlineControl = ControlProgId::kOnline;

struct JobContext {
    JobContext(const FrameOptions& options, ConsoleReport& report, JobAccount& account)
        : options(options), report(report), account(account)
    {
    }

    const FrameOptions& options;
    ConsoleReport& report;
    JobAccount& account;        // the record of what the job did with what the user asked
    FrameHost* host = nullptr;  // while the job has its frame
    DialogResponder* responder = nullptr;
    std::string step = "starting";
    // The job's time (--job-timeout) runs from here.
    const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

    bool newDtm = false;      // created in this job, not opened from the project
    bool online = false;      // the DTM went online in this job
    bool uploaded = false;    // the data set was read from the device in this job
    bool downloaded = false;  // the data set was written to the device in this job
    // The values of the offline data set that came from the device or the user: kept in the
    // project; none where no record of them was kept (the data set's state then tells).
    KnownValues knownValues;
    // The --set changes of the device's parameters.
    ParameterChanges changes{nullptr, "", "", {}};
    // Called as a device method's start is about to be asked for (a test's probe); none: nothing.
    std::function<void()> methodStarting;
    // The --output file as the job's start walked and judged it: written through its folder then,
    // never through its path again, so that a link put at its name meanwhile leads nowhere.
    std::optional<FileTarget> output;

    std::wstring Tag() const;
    FrameHost& Host() { return *host; }
    // A heading and its lines, indented.
    void Lines(const std::string& heading, const std::vector<std::string>& lines);
    // Whether the DTM offers the interface a step of the day needs; says so when it does not.
    bool Offered(DtmSession& session, const IID& iid, const char* name, const char* steps);
    // Every value of the data set now agrees with the device (read from it, or written to it).
    void AllValuesKnown() { knownValues = KnownValues::Every(); }
};

// The texts of the error messages of the DTM after the first `skipped` of them, joined.
std::string ErrorsSince(const FrameEvents& events, const std::wstring& tag, std::size_t skipped);

}  // namespace frame
