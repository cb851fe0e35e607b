/*
 * Launches the configurator program for a model run, waits in the loop until it is done and keeps
 * the lines it returns. Starting and verifying both go through EnterOLEServerMode, which differs
 * between them by one argument. During the wait, automation calls add lines and end the run
 * through StopConfigurator. If the result was accepted, the returned lines are then compared with
 * the sent lines held by the COVModelConfig. ClearItems has to come before each run, since
 * EnterOLEServerMode doesn't empty the returned lines itself.
 */
#include "objmgr/configurator/cio.h"

#include "platform/core/file.h"
#include "platform/core/process.h"
#include "platform/core/run_loop.h"

bool COVCIO::s_bWaiting = false;

// The configuration is held by plain pointer and must outlive the link.
COVCIO::COVCIO(COVModelConfig* config) : m_pModelConfig(config) {
    m_newNext = m_newLast = m_newLines.end();
    COVCIO::ClearItems();
}

// Defined here because the unique pointers need the complete ChildProcess and LoopSignal types,
// which the header only declares.
COVCIO::~COVCIO() = default;

void COVCIO::ClearItems() {
    m_bInProgress = 0;
    m_nStatus = 0;
    m_process.reset();
    DeleteNewModelLines();
}

// Matches lines by row ID and takes each matched sent line out, so those left over were deleted.
// With rows 1, 2 and 3 sent, and row 1 with a new quantity, row 2 as it was and a line without an
// ID returned, the result is changed, unchanged, new, and row 3 appended as deleted. A returned ID
// that was never sent keeps its status.
void COVCIO::CompareAndUpdateNewModelLines() {
    COVModelLine* sent = nullptr;
    for (auto& line : m_newLines) {
        if (line->GetRowId().empty()) {
            line->SetLineStatus(OVCFG_LINE_NEW);
            continue;
        }
        for (int more = m_pModelConfig->EnumOldModelLines(1, sent); more;
             more = m_pModelConfig->EnumOldModelLines(0, sent)) {
            if (sent->GetRowId() != line->GetRowId()) continue;
            bool changed = sent->GetProductQuantity() != line->GetProductQuantity() ||
                           sent->GetProductName() != line->GetProductName() ||
                           sent->GetProductConfigInfo() != line->GetProductConfigInfo();
            line->SetLineStatus(changed ? OVCFG_LINE_CHANGED : OVCFG_LINE_UNCHANGED);
            // This destroys the line that sent points to, so the loop must be left at once.
            m_pModelConfig->RemoveOldModelLineItem();
            break;
        }
    }
    // Each pass starts from the front again and removes one line, so the loop ends when the sent
    // list is empty.
    while (m_pModelConfig->EnumOldModelLines(1, sent)) {
        std::unique_ptr<COVModelLine> left = m_pModelConfig->RemoveOldModelLineItem();
        left->SetLineStatus(OVCFG_LINE_DELETED);
        m_newLines.push_back(std::move(left));
    }
}

int COVCIO::EnumNewModelLines(int first, COVModelLine*& line) {
    return OVEnumModelLines(m_newLines, first, m_newLast, m_newNext, line);
}

uint16_t COVCIO::ExportModelInformation(const char*) { return 0; }

size_t COVCIO::GetNewLinesCount() const { return m_newLines.size(); }

uint16_t COVCIO::GetStatus() const { return m_nStatus; }

int COVCIO::OLEAutomationInProgress() const { return m_bInProgress; }

uint16_t COVCIO::StartConfigurator() { return EnterOLEServerMode(0); }

uint16_t COVCIO::VerifyConfiguration() { return EnterOLEServerMode(1); }

int COVCIO::StopConfigurator(int accepted) {
    // Stored before the signal is raised, because EnterOLEServerMode reads it as soon as the wait
    // returns.
    m_bAccepted = accepted;
    return m_doneSignal && m_doneSignal->Raise() ? 1 : 0;
}

// Needs both the signal and a started process; without a process the status stays at wait failed.
// The signal is dropped at the end, so a later StopConfigurator returns 0.
uint16_t COVCIO::WaitForOLEClientDoneEvent() {
    if (!m_doneSignal || !m_doneSignal->valid()) return OVMSG_CFG_BUSY;
    uint16_t status = OVMSG_CFG_WAIT_FAILED;
    if (m_process) {
        // The signal first: a program that signalled and ended before the wait looked is done.
        switch (ov::WaitInLoop({m_doneSignal->descriptor(), m_process->descriptor()})) {
        case 0: status = 0; break;
        case 1: status = OVMSG_CFG_ENDED; break;
        default: break;
        }
    }
    m_doneSignal.reset();
    return status;
}

bool COVCIO::WaitUntilProcessTerminates() {
    if (!m_process || !m_process->Running()) return false;
    m_process->Wait();
    return true;
}

void COVCIO::AddNewModelLine(COVModelLine& line) { m_newLines.push_back(std::make_unique<COVModelLine>(line)); }

void COVCIO::DeleteNewModelLines() {
    m_newLines.clear();
    m_newNext = m_newLast = m_newLines.end();
}

bool COVCIO::DoesFileExist(const char* file) { return file && ov::FileExists(file) && !ov::IsDirectory(file); }

bool COVCIO::LaunchConfiguratorApp(const std::string& program, const std::vector<std::string>& argv,
                                   std::string& error) {
    m_process = ov::ChildProcess::Start(program, argv, error);
    return m_process != nullptr;
}

int COVCIO::GetProcessId() const { return m_process ? m_process->pid() : 0; }

uint16_t COVCIO::EnterOLEServerMode(int verify) {
    const COVModelInfo* info = m_pModelConfig->GetModelInfo();
    const std::string program = info ? info->GetConfigExeFileName() : std::string();
    const std::string model = info ? info->GetConfigModelFileName() : std::string();
    // The first entry takes the place of argv[0], so the model file is the program's first real
    // argument.
    std::vector<std::string> argv{"DummyArg", model};
    if (verify) argv.emplace_back("/Verify");
    // Starts with one separator between each two arguments. A 20-character model with /Verify
    // gives 2 + 8 + 20 + 7 = 37; the program path is not counted.
    size_t lineLength = argv.size() - 1;
    for (const std::string& arg : argv) lineLength += arg.size();

    // Set for the whole run, so that COVModelConfig::Run refuses to start this link again from a
    // call served during the wait.
    m_bInProgress = 1;
    m_bAccepted = 0;
    std::string refusal;
    uint16_t refused = m_pModelConfig->GetPathRefusal(refusal);
    if (!refused && lineLength > COVModelConfig::kMaxCommandLine) {
        refused = OVMSG_CFG_LINE_TOO_LONG;
        COVObject::ovwsprintf(refused, CStringArray{program, std::to_string(COVModelConfig::kMaxCommandLine)},
                              refusal);
    }

    uint16_t status = 0;
    std::string error;
    if (s_bWaiting) {
        // One wait at a time, refused before anything is launched.
        status = OVMSG_CFG_BUSY;
    } else if (refused) {
        m_pModelConfig->AddErrorMsg(refused, refusal.c_str(), 0);
        status = OVMSG_CFG_LAUNCH;
    } else {
        // Made before the launch, so the program never holds it.
        m_doneSignal = std::make_unique<ov::LoopSignal>();
        if (!m_doneSignal->valid()) {
            status = OVMSG_CFG_BUSY;
        } else if (!LaunchConfiguratorApp(program, argv, error)) {
            status = OVMSG_CFG_LAUNCH;
        } else {
            // Raised only around the wait itself; being static, it holds off the other links as
            // well.
            s_bWaiting = true;
            status = WaitForOLEClientDoneEvent();
            s_bWaiting = false;
            if (status == 0 && !m_bAccepted) {
                status = OVMSG_CFG_NOT_ACCEPTED;
            } else if (status == OVMSG_CFG_ENDED) {
                // A program that ended without signalling has failed only if an automation client
                // was in use. Otherwise ending is its normal way to finish, and the status becomes
                // 0.
                if (COVModelConfig::IsOLEClientUsingCIO())
                    m_pModelConfig->AddErrorMsg(OVMSG_CFG_ENDED, program.c_str(), nullptr, 0);
                else
                    status = 0;
            }
        }
        m_doneSignal.reset();
    }
    if (status == OVMSG_CFG_LAUNCH) m_pModelConfig->AddErrorMsg(OVMSG_CFG_LAUNCH, program.c_str(), nullptr, 0);
    m_bInProgress = 0;

    COVModelLine* first = nullptr;
    // Only the first line is tested: lines that already came back with a status are left as they
    // are.
    if (m_bAccepted && EnumNewModelLines(1, first) && first->GetLineStatus() == OVCFG_LINE_UNCLASSIFIED)
        CompareAndUpdateNewModelLines();
    return status;
}
