#include "platform/core/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Standard input is a pipe holding bytes for the life of the object.
class PipedInput {
public:
    explicit PipedInput(const std::string& bytes) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fds[1]);
        m_saved = dup(STDIN_FILENO);
        dup2(fds[0], STDIN_FILENO);
        close(fds[0]);
        clearerr(stdin);
    }
    ~PipedInput() {
        dup2(m_saved, STDIN_FILENO);
        close(m_saved);
        clearerr(stdin);
    }
    PipedInput(const PipedInput&) = delete;
    PipedInput& operator=(const PipedInput&) = delete;

    // What the next reads of the descriptor give, to the end.
    static std::string Rest() {
        std::string rest;
        char buffer[64];
        for (ssize_t n; (n = read(STDIN_FILENO, buffer, sizeof buffer)) > 0;) rest.append(buffer, static_cast<size_t>(n));
        return rest;
    }

private:
    int m_saved = -1;
};

// The secret line is read from the descriptor itself: the rest of the input stays there for the
// next reader, and no buffer of standard input's stream ever holds the secret.
TEST(SecretLineTest, ReadsOneLineAndLeavesTheRestWhereItWas) {
    struct Case {
        const char* input;
        bool read;  // a line was there
        const char* line;
        const char* rest;
    };
    const Case cases[] = {
        {"tide-7 gull\nnext line\nand more", true, "tide-7 gull", "next line\nand more"},
        {"tide-7 gull\r\nnext", true, "tide-7 gull", "next"},  // a CR before the line end goes too
        {"tide-7 gull", true, "tide-7 gull", ""},              // the end of the input ends the line
        {"\nnext", true, "", "next"},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        PipedInput input(c.input);
        std::string line = "earlier text";
        EXPECT_EQ(ov::ReadSecretLine("Password: ", line), c.read);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(PipedInput::Rest(), c.rest);
#ifdef __GLIBC__
        if (stdin->_IO_buf_base) {
            const std::string_view buffered(stdin->_IO_buf_base, static_cast<size_t>(stdin->_IO_buf_end - stdin->_IO_buf_base));
            EXPECT_EQ(buffered.find("gull"), std::string_view::npos) << "standard input's buffer holds the secret";
        }
#endif
    }
    // A longer secret than the first room of the text still comes whole.
    const std::string longer(5000, 'k');
    PipedInput input(longer + "\nrest");
    std::string line;
    EXPECT_TRUE(ov::ReadSecretLine("Password: ", line));
    EXPECT_EQ(line, longer);
    EXPECT_EQ(PipedInput::Rest(), "rest");
}

// Every byte of the text's room is overwritten, also those a longer value left behind.
TEST(SecretLineTest, AWipedTextLeavesNothingInItsRoom) {
    std::string secret = "a secret longer than the text's own room";
    secret.resize(6);
    ov::WipeSecret(secret);
    EXPECT_TRUE(secret.empty());
    const std::string_view room(secret.data(), secret.capacity());
    EXPECT_EQ(room.find_first_not_of('\0'), std::string_view::npos);
}

}  // namespace
