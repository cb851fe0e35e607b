// Feeds arbitrary text, as "dockui.ini" in the target's scratch folder, to the synchronisation
// session of our library (outside/dockui/session.cpp: LoadScript, its error lines "key,flag,text"
// among them), then runs a session on it: an action of every kind the script names, set up and
// started, stepped a few times, each question answered, each error read and continued. The
// session answers as the script says: its create status, its setup errors and, while an action
// fails, that kind's error code and error lines (key and flag the numbers before the first two
// commas, the text the rest trimmed; a line with fewer commas is all text); every text is cut to
// its buffer and terminated; the session ends when asked to stop.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/scratch_folder.h"
#include "outside/dockui/session.h"
#include "platform/core/profile.h"
#include "platform/core/text.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// Text copied into a buffer of size bytes (a NUL, then guard bytes): cut to size - 1, terminated.
void CheckCopied(const char* buffer, int size, const std::string& text) {
    if (size <= 0) return;
    const size_t n = std::min(text.size(), size_t(size - 1));
    Check(std::memcmp(buffer, text.data(), n) == 0);
    Check(buffer[n] == '\0');
    Check(static_cast<unsigned char>(buffer[size]) == 0xA5);
}

struct ErrorLine {
    int key = 1, flag = 1;
    std::string text;
};

ErrorLine Parse(const std::string& value) {
    ErrorLine line;
    const size_t first = value.find(',');
    const size_t second = first == std::string::npos ? first : value.find(',', first + 1);
    if (second == std::string::npos) {
        line.text = value;
        return line;
    }
    line.key = std::atoi(value.substr(0, first).c_str());
    line.flag = std::atoi(value.substr(first + 1, second - first - 1).c_str());
    line.text = std::string(ov::Trim(std::string_view(value).substr(second + 1)));
    return line;
}

long Number(const ov::Profile& p, const std::string& section, const std::string& key, long def) {
    const std::string text = p.Get(section, key);
    return text.empty() ? def : std::strtol(text.c_str(), nullptr, 10);
}

void NoCallback(void*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int bufferSize = in.ConsumeIntegralInRange<int>(0, 40);
    const int steps = in.ConsumeIntegralInRange<int>(0, 24);
    const std::string text = in.ConsumeRemainingBytesAsString();
    const std::string folder = ovfuzz::ScratchFolder();
    {
        std::FILE* file = std::fopen((folder + "/dockui.ini").c_str(), "wb");
        Check(file != nullptr);
        Check(std::fwrite(text.data(), 1, text.size(), file) == text.size());
        std::fclose(file);
    }
    const ov::Profile profile = ov::Profile::Parse(text);
    // The session steps on its own thread once a period: only a script asking for steps on
    // demand (a period of 0 or below) is run here, so that what it answers does not depend on
    // the machine's timing.
    const bool onDemand = Number(profile, "Session", "Period", 500) <= 0;

    DCKDockUI* session = dockui::NewSession(dockui::LoadScript(folder), &NoCallback, nullptr);
    Check(session->GetCreateStatus() == int(Number(profile, "Session", "CreateStatus", 0)));
    const char* values[DCKDockUI::kSetupValues] = {"source", "login"};
    const int initialized = session->Initialize(values);
    std::vector<char> buffer(size_t(bufferSize) + 1);
    int index = 0;
    for (; profile.Has("Session", "SetupError" + std::to_string(index + 1)); ++index) {
        std::fill(buffer.begin(), buffer.end(), char(0xA5));
        int key = 0, flag = 0;
        Check(session->GetSetupErrorLine(index, buffer.data(), bufferSize, &key, &flag) == 1);
        CheckCopied(buffer.data(), bufferSize, profile.Get("Session", "SetupError" + std::to_string(index + 1)));
        Check(key == 1 && flag == 1);
    }
    Check(session->GetSetupErrorLine(index, buffer.data(), bufferSize, nullptr, nullptr) == 0);
    Check(initialized == (index ? 1 : 0));

    // An action of each kind the script names, at most a few.
    std::vector<int> kinds;
    for (const std::string& section : profile.Sections())
        if (ov::StartsWithNoCase(section, "Kind ") && kinds.size() < 8) kinds.push_back(std::atoi(section.c_str() + 5));
    for (int kind : kinds) {
        DCKAction* action = nullptr;
        Check(session->CreateAction(kind, &action) == 0 && action);
        if (session->AddAction(action) != 0) session->DeleteAction(action);
    }
    for (DCKAction* a = session->FirstAction(0); a; a = session->NextAction(0, a)) {
        std::fill(buffer.begin(), buffer.end(), char(0xA5));
        a->GetName(buffer.data(), bufferSize);
        if (bufferSize > 0) Check(buffer[std::strlen(buffer.data())] == '\0' && std::strlen(buffer.data()) < size_t(bufferSize));
        long total = 0, remaining = 0;
        a->GetTimeEstimate(&total, &remaining);
        a->GetProgress(&total, &remaining, 0);
    }
    if (!onDemand) {
        session->Start();
        dockui::DeleteSession(session);
        return 0;
    }
    session->Start();
    for (int step = 0; step < steps; ++step) {
        dockui::StepSession(session);
        const char state = session->GetState();
        Check(state == 'C' || state == 'R' || state == 'F' || state == 'I' || state == 'E' || state == 'X');
        DCKAction* current = session->GetCurrentAction();
        // The failing kind's code and lines, as its section gives them (when one section alone
        // names the kind).
        std::vector<std::string> sections;
        if (state == 'E' && current)
            for (const std::string& s : profile.Sections())
                if (ov::StartsWithNoCase(s, "Kind ") && std::atoi(s.c_str() + 5) == current->GetKind()) sections.push_back(s);
        if (state == 'E' && sections.size() == 1) {
            const std::string& section = sections.front();
            const int code = int(Number(profile, section, "ErrorCode", 0));
            Check(session->GetLastErrorCode() == (code ? code : 1));
            int line = 0;
            for (; profile.Has(section, "Error" + std::to_string(line + 1)); ++line) {
                const ErrorLine expected = Parse(profile.Get(section, "Error" + std::to_string(line + 1)));
                std::fill(buffer.begin(), buffer.end(), char(0xA5));
                int key = 0, flag = 0;
                Check(session->GetErrorLine(line, buffer.data(), bufferSize, &key, &flag) == 1);
                CheckCopied(buffer.data(), bufferSize, expected.text);
                Check(key == expected.key && flag == expected.flag);
            }
            Check(session->GetErrorLine(line, buffer.data(), bufferSize, nullptr, nullptr) == 0);
        }
        if (state == 'E') {
            Check(session->Continue() == 0);
        } else if (state == 'I' && current) {
            std::fill(buffer.begin(), buffer.end(), char(0xA5));
            current->GetMessage(buffer.data(), bufferSize);
            current->Confirm(1);
            current->Acknowledge(1);
            current->AnswerInput(1, 0);
        }
    }
    session->Stop(0);
    dockui::StepSession(session);
    const char state = session->GetState();
    Check(session->HasEnded() && (state == 'F' || state == 'X'));
    dockui::DeleteSession(session);
    return 0;
}
