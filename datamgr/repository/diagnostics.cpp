#include "datamgr/repository/diagnostics.h"

#include <algorithm>
#include <cstdarg>

#include "platform/core/stack.h"
#include "platform/core/text.h"

int COVInterval::m_level = 0;
std::FILE* COVInterval::m_logFile = nullptr;

namespace {
void WriteTimingLine(const std::string& line) {
    if (!COVInterval::m_logFile) COVInterval::m_logFile = std::fopen("timing.txt", "w");
    if (!COVInterval::m_logFile) return;
    std::fprintf(COVInterval::m_logFile, "%s\n", line.c_str());
    std::fflush(COVInterval::m_logFile);
}
}  // namespace

COVInterval::COVInterval(const char* format, ...) {
    std::string text = "unlabeled";
    if (format) {
        va_list args;
        va_start(args, format);
        text = ov::FormatV(format, args);
        va_end(args);
    }
    m_label = std::string(static_cast<size_t>(2 * m_level), ' ') + text;
    if (m_label.size() > 99) m_label.resize(99);
    ++m_level;
    m_start = std::chrono::steady_clock::now();
    WriteTimingLine(ov::Format("%-40s: enter", m_label.c_str()));
}

COVInterval::~COVInterval() {
    log();
    --m_level;
}

uint32_t COVInterval::elapsed() const {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start);
    return static_cast<uint32_t>(ms.count());
}

void COVInterval::log() {
    WriteTimingLine(ov::Format("%-40s: %ld msec.", m_label.c_str(), static_cast<long>(elapsed())));
}

std::vector<COVObjCounter*>& COVObjCounter::All() {
    static std::vector<COVObjCounter*> all;
    return all;
}

COVObjCounter::COVObjCounter(const char* name, int value) : m_name(name), m_value(value) { All().push_back(this); }

COVObjCounter::~COVObjCounter() = default;

COVProfileCAP::COVProfileCAP(int startNow) {
    if (startNow) start();
    else stop();
}

COVProfileCAP::~COVProfileCAP() {
    stop();
    dump();
}

int COVStackWalker::m_instanceCount = 0;

COVStackWalker::COVStackWalker(const char* path, const char* label, int enableNow) {
    init(path, enableNow);
    if (label) {
        m_label = label;
        m_hasLabel = true;
    }
}

COVStackWalker::COVStackWalker(const char* path, int maxFrames, int enableNow) {
    init(path, enableNow);
    if (maxFrames > 0) m_maxFrames = maxFrames;
}

COVStackWalker::~COVStackWalker() {
    if (m_file) std::fclose(m_file);
    --m_instanceCount;
}

int COVStackWalker::init(const char* path, int enableNow) {
    m_path = path ? path : "";
    m_file = nullptr;
    m_maxFrames = 1000;
    m_enableCount = 0;
    m_hasLabel = false;
    if (enableNow) enable();
    if (m_instanceCount++ == 0 && m_file)
        std::fputs("Stack walking feature is available only in a DEBUG build\n", m_file);
    return 1;
}

int COVStackWalker::enable() {
    if (m_enableCount == 0 && !m_file && !m_path.empty()) m_file = std::fopen(m_path.c_str(), "w");
    ++m_enableCount;
    return 1;
}

int COVStackWalker::disable() {
    if (!m_file) return 0;
    if (m_enableCount > 0) --m_enableCount;
    if (m_enableCount == 0) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    return 1;
}

int COVStackWalker::walk(const char* label) {
    if (!m_file || m_enableCount != 1) return 0;
    const char* text = label ? label : (m_hasLabel ? m_label.c_str() : nullptr);
    int frames = std::min(ov::StackDepth(), m_maxFrames);
    for (int i = 1; i < frames; ++i) {
        if (i == 1 && text) std::fprintf(m_file, "%s(%s),", "<nosymbols>", text);
        else std::fprintf(m_file, "%s,", "<nosymbols>");
    }
    std::fputs("\n", m_file);
    std::fflush(m_file);
    return 1;
}
