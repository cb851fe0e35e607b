// The journal a worker keeps of what it was told: one line per record, its fields separated by
// tabs, each field escaped so that it holds no tab, line end or control byte. Every line is
// handed to the system as soon as it is written, so that a worker killed a moment later leaves
// it behind whole.
//
//   S <worker> <first op>                        a session logged on, going on from that op
//   B <op> <kind> <what> <time>                  an operation begins (time: the machine's
//                                                monotonic clock in microseconds)
//   P <op> <call> <nth>                          a fault planned for the op's nth call of that kind
//   F <op> <call> <nth>                          the planned fault fired
//   K <op>                                       the worker stopped in the middle of a write, to be killed
//   Q <op> <component> <search> <sort>           a query
//   N <op> <component> <step> [<what>]...        a move or a step of an edit (write, undo, move, ...)
//   V <op> <component> <field> <text> <status> <shown>
//                                                a value set, its status and what the record shows
//   T <op> <component> <id> <seen> [<ext seen>]  a record tried, its modification number as read
//                                                ("new" for a new record), an account's extension
//                                                row's too (empty without one)
//   C <op> <component> <id> <mod> [<ext mod>]    the numbers a record shows after its refused
//                                                write read it again
//   O <op> <component> <step> <status> <message> the outcome of a step that writes
//   H <op> Contact <id> <account>                a contact shown (or made) under that account
//   W <op> <component> <id> <I|U|D|A|a> <seen> <after> [[+]<field>=<value>]...
//                                                a change the op was told is written (A an
//                                                association, a the replaced one's removal); "+"
//                                                marks the values it changed
//   R <op> <component> <id> <field>=<value>      a value the op set that was refused or undone
//   M <op> <status> <message>                    a move after a refused write
//   U <op> <status> <message>                    giving up what an op left pending failed
//   X <op> <text>                                a fault the worker saw itself
//   E <op> <status> <message> <time>             the operation ended with that status
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace soak {

// "%", tab, line ends and other control bytes as %XX; everything else as it is.
std::string Escape(std::string_view text);
std::string Unescape(std::string_view text);

// The fields of a journal line, unescaped.
std::vector<std::string> SplitLine(std::string_view line);
// A line of those fields, escaped, without its line end.
std::string JoinLine(const std::vector<std::string>& fields);

class JournalWriter {
public:
    JournalWriter() = default;
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Opens the file to append to; false with error.
    bool Open(const std::string& path, std::string& error);
    // Writes one line and hands it to the system.
    void Write(const std::vector<std::string>& fields);

private:
    std::FILE* m_file = nullptr;
};

// One line of a worker's journal as read back.
struct JournalLine {
    int worker = 0;
    int number = 0;  // line number in its file, from 1
    std::vector<std::string> fields;
    std::string text;  // the line as it stands in the file
};

// Every whole line of the file (a last line without its end, left by a kill, is dropped).
bool ReadJournal(const std::string& path, int worker, std::vector<JournalLine>& lines, std::string& error);

}  // namespace soak
