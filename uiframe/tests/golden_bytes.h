// Golden files beside the tests: annotated hex texts of archive bytes.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/tests/test_paths.h"

// The bytes of an annotated hex text: two hex digits a byte, "quoted" texts as their bytes, and
// comments from # to the end of the line.
inline std::string HexBytes(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '#') {
            i = text.find('\n', i);
            if (i == std::string::npos) break;
        } else if (c == '"') {
            const size_t end = text.find('"', i + 1);
            bytes += text.substr(i + 1, end - i - 1);
            i = end + 1;
        } else if (std::isxdigit(static_cast<unsigned char>(c))) {
            bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
            i += 2;
        } else {
            ++i;
        }
    }
    return bytes;
}

// The bytes of the golden file of that name.
inline std::string Golden(const char* name) {
    std::ifstream file(ov::test::SourceDir() + "/uiframe/tests/golden/" + name);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return HexBytes(text.str());
}
