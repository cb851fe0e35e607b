#include "datamgr/repository/text_file.h"

OV_IMPLEMENT_DYNCREATE(COVTextFile, COVObject)

COVTextLine::COVTextLine(int skipLeading, int trimTrailing) { Init(skipLeading, trimTrailing); }

COVTextLine::COVTextLine(const COVTextLine& other) = default;
COVTextLine& COVTextLine::operator=(const COVTextLine& other) = default;

void COVTextLine::Init(int skipLeading, int trimTrailing) {
    m_skipLeading = skipLeading;
    m_trimTrailing = trimTrailing;
    m_text.clear();
    m_text.reserve(200);
    m_endOfText = std::string::npos;
}

COVTextLine& COVTextLine::operator+=(unsigned char c) {
    if (m_text.empty() && m_skipLeading && (c == 0 || c == 9 || c == 10 || c == 13 || c == 32)) return *this;
    if (m_text.size() >= kMaxLength) return *this;
    m_text.push_back(static_cast<char>(c));
    if (c > 32) m_endOfText = m_text.size();
    return *this;
}

COVTextLine& COVTextLine::operator+=(char32_t c) {
    if (c < 0x80) return *this += static_cast<unsigned char>(c);
    unsigned char bytes[4];
    int n;
    if (c < 0x800) {
        bytes[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        n = 2;
    } else if (c < 0x10000) {
        bytes[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        n = 3;
    } else {
        bytes[0] = static_cast<unsigned char>(0xF0 | ((c >> 18) & 0x07));
        n = 4;
    }
    for (int i = 1; i < n; ++i) bytes[i] = static_cast<unsigned char>(0x80 | ((c >> (6 * (n - 1 - i))) & 0x3F));
    for (int i = 0; i < n; ++i) *this += bytes[i];
    return *this;
}

const char* COVTextLine::Finish() {
    if (m_trimTrailing && m_endOfText != std::string::npos) m_text.resize(m_endOfText);
    return m_text.c_str();
}

int COVTextLine::IsComment() const { return !m_text.empty() && m_text[0] == '/'; }
int COVTextLine::IsEmpty() const { return m_text.empty() || m_text[0] == '\0'; }

COVTextFile::COVTextFile() = default;
COVTextFile::~COVTextFile() { Close(); }

int COVTextFile::Open(const char* path) {
    Close();
    m_pushBack = false;
    m_position = 0;
    if (!path) return 0;
    m_file = std::fopen(path, "rb");
    if (!m_file) return 0;
    std::fseek(m_file, 0, SEEK_END);
    long size = std::ftell(m_file);
    std::fseek(m_file, 0, SEEK_SET);
    m_length = size > 0 ? static_cast<uint32_t>(size) : 0;
    if (!m_buffer) m_buffer = std::make_unique<unsigned char[]>(kBufferSize + 1);
    m_open = true;
    return 1;
}

void COVTextFile::Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    m_open = false;
    m_buffer.reset();
    m_length = m_position = 0;
    m_index = m_fill = 0;
    m_pushBack = false;
    m_line.Init(1, 1);
}

int COVTextFile::LoadBuffer() {
    if (!m_open || m_position >= m_length) return 0;
    if (std::fseek(m_file, static_cast<long>(m_position), SEEK_SET) != 0) return 0;
    size_t n = std::fread(m_buffer.get(), 1, kBufferSize, m_file);
    if (n == 0) return 0;
    m_index = 0;
    m_fill = n;
    m_position += static_cast<uint32_t>(n);
    return 1;
}

int COVTextFile::GetNext(unsigned char& c) {
    if (BufferIsEmpty() && !LoadBuffer()) return 0;
    c = m_buffer[m_index++];
    return 1;
}

int COVTextFile::GetNext(char32_t& c) {
    unsigned char b;
    if (!GetNext(b)) return 0;
    int extra = (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : 0;
    char32_t value = extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : extra == 3 ? (b & 0x07) : b;
    for (int i = 0; i < extra; ++i) {
        unsigned char t;
        if (!GetNext(t)) return 0;  // the end fell inside a character
        value = (value << 6) | (t & 0x3F);
    }
    c = value;
    return 1;
}

const char* COVTextFile::GetNextLine() {
    if (m_pushBack) {
        m_pushBack = false;
        return m_line.Finish();
    }
    for (;;) {
        m_line.Init(1, 1);
        unsigned char c = 0;
        bool got = false;
        while ((got = GetNext(c)) && (c == '\r' || c == '\n')) {
        }
        if (!got) return nullptr;
        bool atEnd = false;
        for (;;) {
            if (c == '\r' || c == '\n') break;
            m_line += c;
            if (!GetNext(c)) {
                atEnd = true;
                break;
            }
        }
        if (atEnd && m_line.IsEmpty()) return nullptr;
        const char* text = m_line.Finish();
        if (m_line.IsComment() || m_line.IsEmpty()) {
            if (atEnd) return nullptr;
            continue;
        }
        return text;
    }
}
