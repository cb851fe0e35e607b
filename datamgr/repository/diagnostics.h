// Diagnostic helpers: a scoped interval timer writing "timing.txt", self-registering object
// counters, profiling hooks and a stack walker writing frame lines to a file.
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/object.h"

class COVInterval {
public:
    explicit COVInterval(const char* format, ...) __attribute__((format(printf, 2, 3)));
    ~COVInterval();
    COVInterval(const COVInterval&) = delete;
    COVInterval& operator=(const COVInterval&) = delete;

    uint32_t elapsed() const;
    void log();

    static int m_level;
    static std::FILE* m_logFile;

private:
    std::chrono::steady_clock::time_point m_start;
    std::string m_label;
};

class COVObjCounter : public ov::Object {
public:
    COVObjCounter(const char* name, int value);
    ~COVObjCounter() override;
    const char* m_name;
    int m_value;
    int m_count1 = 0;
    int m_count2 = 0;
    // Every counter constructed in the process.
    static std::vector<COVObjCounter*>& All();
};

class COVProfileCAP : public ov::Object {
public:
    explicit COVProfileCAP(int start = 1);
    ~COVProfileCAP() override;
    void start() {}
    void stop() {}
    void dump() {}
};

class COVStackWalker : public ov::Object {
public:
    COVStackWalker(const char* path, const char* label, int enable);
    COVStackWalker(const char* path, int maxFrames, int enable);
    ~COVStackWalker() override;
    COVStackWalker(const COVStackWalker&) = delete;
    COVStackWalker& operator=(const COVStackWalker&) = delete;

    int init(const char* path, int enable);
    int enable();
    int disable();
    int isEnabled() const { return m_enableCount == 1; }
    int isValid() const { return m_file != nullptr; }
    int walk(const char* label = nullptr);

    static int m_instanceCount;

private:
    std::string m_path;
    std::FILE* m_file = nullptr;
    int m_enableCount = 0;
    int m_maxFrames = 1000;
    std::string m_label;
    bool m_hasLabel = false;
};
