// Pages through the pager program: the process-wide queue of pager jobs, one program run at a
// time, its result handed back from the program's exit code; the dial string and the server
// request's packed parameter text.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datamgr/repository/ov_object.h"

using CStringArray = std::vector<std::string>;

namespace ov {
class ChildProcess;
}
namespace ovui {
class DescriptorWatch;
}

class COVPageJob : public COVObject {
public:
    // Appends itself to the queue with an identifier unique in it.
    COVPageJob(std::string port, std::string dialString, std::string pagerId, std::string message,
               CStringArray names, CStringArray values);
    // Leaves the queue; its program, when still running, is left to end alone.
    ~COVPageJob() override;
    COVPageJob(const COVPageJob&) = delete;
    COVPageJob& operator=(const COVPageJob&) = delete;

    int32_t GetId() const { return m_id; }
    // Whether its pager program has been started and its result not yet handled.
    bool IsRunning() const { return m_process != nullptr; }
    // The pager program's arguments after its own name.
    std::vector<std::string> GetArguments(const std::string& language) const;

    std::string m_port, m_dialString, m_pagerId, m_message;
    CStringArray m_names, m_values;

private:
    friend int StartPager(COVPageJob* job);
    friend void OnPageNotify(int result, int32_t jobId);
    int32_t m_id = 0;
    bool m_bEnded = false;  // the program's end was seen; its result is m_result
    int m_result = -1;
    std::unique_ptr<ov::ChildProcess> m_process;
    std::unique_ptr<ovui::DescriptorWatch> m_watch;
};

// The program started for a page: "ovpage" in the program folder.
std::string OVPagerProgram();
// Tests: the folder the pager program is looked for in instead of the program folder ("" again).
void OVSetPagerFolderForTests(const std::string& folder);
// Makes a job owning both lists; when it is alone in the queue it starts at once (StartPager's
// result), otherwise it waits and the result is 1.
int EnqueuePage(const std::string& port, const std::string& dialString, const std::string& pagerId,
                const std::string& message, CStringArray names, CStringArray values);
// Starts the pager program for job: 1 when started; 0 when the user gave up (the job is gone).
int StartPager(COVPageJob* job);
// A pager program's result for the job of that identifier (unknown identifiers are ignored); then
// starts the head job until one starts.
void OnPageNotify(int result, int32_t jobId);
int HasPendingPages();
// Destroys every queued job, head first, telling no program and making no activity.
void DeleteAllPageJobs();
// The queued jobs, head first.
const std::vector<COVPageJob*>& OVPageJobs();

// The number the pager dials: the country code before the phone unless it begins with the area
// code (which is then removed), the dial prefix first.
std::string OVPageDialString(const std::string& phone, const std::string& areaCode, const std::string& dialPrefix,
                             const std::string& countryCode);
// Each item as its length in bytes, "*" and the item: phone, pager id, "1"/"0", message.
std::string OVPackPageParameter(const std::string& phone, const std::string& pagerId, bool alphanumeric,
                                const std::string& message);


// The page handed to the server: a "Server Request" record of the page business object holding
// the packed parameter text; 22341 then the activity (OnMessageSent). The first failing step's
// error is shown. 1 when the request was written.
int SubmitServerRequest(const std::string& phone, const std::string& pagerId, const std::string& message,
                        CStringArray names, CStringArray values, bool alphanumeric);
