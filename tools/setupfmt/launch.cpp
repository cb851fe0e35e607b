#include "tools/setupfmt/setupfmt.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/process.h"

namespace {

// The program and the vector it is started with; false (with the error number) for an empty
// vector or a program that is not found.
bool ReadVector(const char* const* argv, std::string& program, std::vector<std::string>& args, int& errorNumber) {
    if (!argv || !argv[0] || !*argv[0]) {
        errorNumber = EINVAL;
        return false;
    }
    for (const char* const* a = argv; *a; ++a) args.emplace_back(*a);
    program = ov::FindProgram(args[0]);
    if (program.empty()) {
        errorNumber = ENOENT;
        return false;
    }
    return true;
}

std::unique_ptr<ov::ChildProcess> Start(const char* const* argv, bool withOutput, int& errorNumber) {
    std::string program, error;
    std::vector<std::string> args;
    if (!ReadVector(argv, program, args, errorNumber)) return nullptr;
    errorNumber = 0;
    auto child = withOutput ? ov::ChildProcess::StartWithOutput(program, args, error, &errorNumber)
                            : ov::ChildProcess::Start(program, args, error, &errorNumber);
    if (!child && errorNumber == 0) errorNumber = EIO;
    return child;
}

bool IsTrailingSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Reads the program's output while it runs, so that a program writing more than the pipe holds
// is never left blocked; keeps the first limit bytes. Once the program has ended, what it left in
// the pipe is read and the wait ends, even when a program it started still holds the pipe open.
int ReadWhileRunning(ov::ChildProcess& child, size_t limit, std::string& kept) {
    std::string chunk;
    auto take = [&] {
        chunk.clear();
        const bool open = child.ReadOutput(chunk);
        if (kept.size() < limit) kept.append(chunk, 0, limit - kept.size());
        return open;
    };
    for (;;) {
        if (child.outputDescriptor() < 0) {
            child.Wait();
            return 0;
        }
        const int ready = ov::WaitReadable({child.outputDescriptor(), child.descriptor()}, std::chrono::hours(24));
        if (ready == -2) return EIO;
        if (ready == 0) {
            take();
        } else if (ready == 1) {
            while (take()) {
                if (chunk.empty()) break;  // nothing more waiting now
            }
            child.Wait();
            return 0;
        }
    }
}

}  // namespace

extern "C" {

int LaunchProcess(const char* const* argv) {
    int errorNumber = 0;
    auto child = Start(argv, false, errorNumber);
    if (!child) return errorNumber;
    child->Wait();
    return 0;
}

int LaunchProc(const char* const* argv) {
    int errorNumber = 0;
    auto child = Start(argv, false, errorNumber);
    if (!child) return errorNumber;
    return child->Wait();
}

int LaunchAndGetOutPut(const char* const* argv, int* exitCode, char* buffer, uint32_t* size) {
    const bool capture = size && *size != 0 && buffer;
    int errorNumber = 0;
    auto child = Start(argv, capture, errorNumber);
    if (!child) return errorNumber;
    if (!capture) {
        const int code = child->Wait();
        if (exitCode) *exitCode = code;
        return 0;
    }
    std::string kept;
    const int result = ReadWhileRunning(*child, *size - 1, kept);
    if (exitCode) *exitCode = child->exitCode().value_or(-1);
    if (result != 0) {
        // The wait failed: the program is ended rather than left behind unread.
        child->Kill();
        buffer[0] = '\0';
        *size = 0;
        return result;
    }
    while (!kept.empty() && IsTrailingSpace(kept.back())) kept.pop_back();
    std::memcpy(buffer, kept.data(), kept.size());
    buffer[kept.size()] = '\0';
    *size = static_cast<uint32_t>(kept.size());
    return 0;
}

}  // extern "C"
