// Line-by-line reading of text files: leading blanks dropped, trailing blanks cut, empty lines and
// lines whose first non-blank character is "/" skipped; CR, LF or both end a line.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "datamgr/repository/ov_object.h"

class COVTextLine {
public:
    // Bytes a line keeps; the rest of a longer line is dropped.
    static constexpr size_t kMaxLength = size_t(1) << 20;

    explicit COVTextLine(int skipLeading = 1, int trimTrailing = 1);
    COVTextLine(const COVTextLine& other);
    COVTextLine& operator=(const COVTextLine& other);

    void Init(int skipLeading, int trimTrailing);
    COVTextLine& operator+=(unsigned char c);
    // Appends a code point as UTF-8, each byte under the rules of the byte form.
    COVTextLine& operator+=(char32_t c);
    const char* Finish();
    int IsComment() const;
    int IsEmpty() const;
    operator const char*() const { return m_text.c_str(); }
    size_t GetLength() const { return m_text.size(); }

private:
    std::string m_text;
    size_t m_endOfText = std::string::npos;  // length just after the last byte above blank
    int m_trimTrailing = 1;
    int m_skipLeading = 1;
};

class COVTextFile : public COVObject {
    OV_DECLARE_DYNCREATE(COVTextFile)
public:
    COVTextFile();
    ~COVTextFile() override;

    int Open(const char* path);
    void Close();
    int GetNext(unsigned char& c);
    // The next code point of UTF-8 text (a stray byte is returned as itself); 0 at the end.
    int GetNext(char32_t& c);
    // The next line, or null at the end of the file.
    const char* GetNextLine();
    const char* GetCurrentLine() { return m_line.Finish(); }
    void UnGetLine() { m_pushBack = true; }
    uint32_t GetLength() const { return m_length; }
    uint32_t GetPosition() const { return m_position; }

protected:
    int LoadBuffer();
    bool BufferIsEmpty() const { return m_index >= m_fill; }

private:
    static constexpr size_t kBufferSize = 3000;
    COVTextLine m_line;
    std::FILE* m_file = nullptr;
    bool m_open = false;
    uint32_t m_length = 0;
    uint32_t m_position = 0;
    bool m_pushBack = false;
    std::unique_ptr<unsigned char[]> m_buffer;
    size_t m_index = 0;
    size_t m_fill = 0;
};
