// orvane-demodata: writes the SQL statements that add the invented demo accounts and contacts to
// a sample database, the same statements at every run.
//   orvane-demodata [--accounts N] [--contacts-each N] > demo.sql
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/demodata/demo_data.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: orvane-demodata [--accounts N] [--contacts-each N]\n"
                 "  writes the SQL that adds N invented accounts (60) with their contacts (3 each)\n");
    return 2;
}

// A whole number from 0 to max, else -1.
int Count(const char* text, int max) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    return *text && end && *end == 0 && n >= 0 && n <= max ? int(n) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    int accounts = 60, contactsEach = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--accounts" && i + 1 < argc) accounts = Count(argv[++i], 384);
        else if (a == "--contacts-each" && i + 1 < argc) contactsEach = Count(argv[++i], 9);
        else return Usage();
        if (accounts < 0 || contactsEach < 0) return Usage();
    }
    const std::string sql = demodata::InsertStatements(demodata::MakeAccounts(accounts, contactsEach));
    return std::fwrite(sql.data(), 1, sql.size(), stdout) == sql.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
