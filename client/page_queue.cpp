/*
 * Keeps a process-wide first-in, first-out queue of pager jobs and runs an external pager program
 * for the head job, one at a time. A job joins the queue when constructed and leaves it when
 * destroyed, so deleting a job is the way to remove it. StartPager launches the program and
 * watches for its end, and the exit code comes back through the run loop to OnPageNotify, which
 * finishes, drops or retries the job and then starts the next. The file also builds the dial
 * string and the packed parameter text for pages.
 */
#include "client/page_queue.h"

#include <algorithm>
#include <climits>

#include "client/client_messages.h"
#include "client/message_sent.h"
#include "client/velmor_app.h"
#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/process.h"
#include "platform/core/run_loop.h"
#include "platform/core/resource.h"
#include "platform/ui/descriptor_watch.h"
#include "platform/ui/message_box.h"

namespace {

constexpr uint16_t kMsgNoPager = 21648, kMsgPageFailed = 21642, kMsgPageToPager = 21650, kMsgOtherFailure = 21651;
constexpr const char* kPagerName = "ovpage";

// Holds plain pointers to heap-allocated jobs. StartPager, OnPageNotify and DeleteAllPageJobs
// delete them, so a pointer kept across any of those calls may dangle.
std::vector<COVPageJob*>& Queue() {
    static std::vector<COVPageJob*> queue;
    return queue;
}

int32_t NextId() {
    static int32_t last = 0;
    for (;;) {
        // Identifiers run from 1 to INT32_MAX and then start again at 1, skipping those still
        // queued. The new job is not in the queue yet, so it cannot clash with itself.
        last = last == INT32_MAX ? 1 : last + 1;
        const auto& q = Queue();
        if (std::none_of(q.begin(), q.end(), [](const COVPageJob* job) { return job->GetId() == last; })) return last;
    }
}

std::string PageText(uint16_t id) {
    std::string text;
    ov::LoadString(id, text);
    return text;
}

uint16_t ReasonText(int result) {
    switch (result) {
    case 1: return 21647;
    case 2: return 21645;
    case 3: return 21646;
    case 4: return 21643;
    case 5: return 21644;
    case 6: return 21649;
    default: return kMsgOtherFailure;
    }
}

std::string Language() {
    COVVelmorApp* app = OVGetApp();
    return app ? app->m_strLanguage : std::string();
}

}  // namespace

COVPageJob::COVPageJob(std::string port, std::string dialString, std::string pagerId, std::string message,
                       CStringArray names, CStringArray values)
    : m_port(std::move(port)), m_dialString(std::move(dialString)), m_pagerId(std::move(pagerId)),
      m_message(std::move(message)), m_names(std::move(names)), m_values(std::move(values)), m_id(NextId()) {
    Queue().push_back(this);
}

COVPageJob::~COVPageJob() {
    // The watch's callback holds a raw pointer to this job, so it goes first.
    m_watch.reset();
    auto& q = Queue();
    q.erase(std::remove(q.begin(), q.end(), this), q.end());
}

std::vector<std::string> COVPageJob::GetArguments(const std::string& language) const {
    return {m_port, m_dialString, m_pagerId, m_message, std::to_string(m_id), language};
}

namespace {
std::string& PagerFolderForTests() {
    static std::string folder;
    return folder;
}
}  // namespace

std::string OVPagerProgram() {
    const std::string& folder = PagerFolderForTests();
    return ov::JoinPath(folder.empty() ? ov::ProgramFolder() : folder, kPagerName);
}

void OVSetPagerFolderForTests(const std::string& folder) { PagerFolderForTests() = folder; }

const std::vector<COVPageJob*>& OVPageJobs() { return Queue(); }

int HasPendingPages() { return Queue().empty() ? 0 : 1; }

void DeleteAllPageJobs() {
    while (!Queue().empty()) delete Queue().front();
}

int EnqueuePage(const std::string& port, const std::string& dialString, const std::string& pagerId,
                const std::string& message, CStringArray names, CStringArray values) {
    auto* job = new COVPageJob(port, dialString, pagerId, message, std::move(names), std::move(values));
    // The constructor has already queued the job, so a size of 1 means nothing was ahead of it.
    // With others ahead, OnPageNotify starts it in its turn.
    if (Queue().size() == 1) return StartPager(job);
    return 1;
}

int StartPager(COVPageJob* job) {
    std::vector<std::string> argv{kPagerName};
    for (std::string& arg : job->GetArguments(Language())) argv.push_back(std::move(arg));
    for (;;) {
        std::string error;
        // On a restart the old watch must go before the process whose descriptor it observes is
        // replaced.
        job->m_watch.reset();
        job->m_process = ov::ChildProcess::Start(OVPagerProgram(), argv, error);
        if (job->m_process) break;
        if (OVShowMessage(kMsgNoPager, {kPagerName}, ovui::MB_RETRYCANCEL | ovui::MB_ICONWARNING) != ovui::IDRETRY) {
            delete job;
            return 0;
        }
    }
    // Only the started program's end reports the page, its exit code the result; the report runs
    // from the loop, after this watch's own call.
    job->m_bEnded = false;
    job->m_watch = std::make_unique<ovui::DescriptorWatch>(job->m_process->descriptor(), [job] {
        if (job->m_bEnded || job->m_process->Running()) return;
        job->m_bEnded = true;
        // A program that ended without an exit code counts as -1, which ReasonText maps to the
        // general failure text.
        job->m_result = job->m_process->exitCode().value_or(-1);
        // The identifier is captured instead of the pointer because the job may be deleted before
        // the loop runs this. The inner return leaves the walk at once, since OnPageNotify can
        // change the queue being walked.
        ov::PostToLoop([id = job->GetId()] {
            for (COVPageJob* queued : Queue())
                if (queued->GetId() == id) return OnPageNotify(queued->m_result, id);
        });
    });
    return 1;
}

void OnPageNotify(int result, int32_t jobId) {
    auto& q = Queue();
    auto it = std::find_if(q.begin(), q.end(), [jobId](const COVPageJob* job) { return job->GetId() == jobId; });
    if (it == q.end()) return;
    COVPageJob* job = *it;
    // Only the end of the program started for the job reports it, with that program's exit code.
    if (!job->m_bEnded || job->m_result != result) return;
    // Clearing the flag makes a second report of the same end fall out at the check above.
    // Emptying m_process marks the job as not running, which the restart loop at the end relies
    // on.
    job->m_bEnded = false;
    job->m_watch.reset();
    job->m_process.reset();
    if (result == 0) {
        OnMessageSent({}, {}, job->m_names, job->m_values);
        delete job;
    } else if (result == 7) {
        delete job;
    } else {
        const std::string text = PageText(kMsgPageFailed) + " \"" + job->m_message + "\" " + PageText(kMsgPageToPager) +
                                 " \"" + job->m_pagerId + "\".\n\n" + PageText(ReasonText(result));
        const bool retry = OVShowText(text, ovui::MB_RETRYCANCEL | ovui::MB_ICONWARNING) == ovui::IDRETRY;
        // The queue may have been emptied while the box was open.
        it = std::find_if(q.begin(), q.end(), [jobId](const COVPageJob* queued) { return queued->GetId() == jobId; });
        if (!retry && it != q.end()) delete *it;
    }
    // The next run: a kept job again, else the next waiting one; a job whose start is given up goes.
    while (!q.empty() && !q.front()->m_process)
        if (StartPager(q.front())) break;
}

std::string OVPageDialString(const std::string& phone, const std::string& areaCode, const std::string& dialPrefix,
                             const std::string& countryCode) {
    std::string number;
    // With area code "650", prefix "9," and country code "1", "6505550100" gives "9,5550100" and
    // "4155550100" gives "9,14155550100". An empty area code leaves the phone whole and adds the
    // country code.
    if (areaCode.empty() || phone.compare(0, areaCode.size(), areaCode) != 0) number = countryCode + phone;
    else number = phone.substr(areaCode.size());
    return dialPrefix + number;
}

std::string OVPackPageParameter(const std::string& phone, const std::string& pagerId, bool alphanumeric,
                                const std::string& message) {
    std::string out;
    // Phone "5550100", id "42", alphanumeric and message "Hi" give "7*55501002*421*12*Hi". The
    // lengths let an item itself contain "*", and an empty item becomes "0*".
    for (const std::string& item : {phone, pagerId, std::string(alphanumeric ? "1" : "0"), message})
        out += std::to_string(item.size()) + "*" + item;
    return out;
}
