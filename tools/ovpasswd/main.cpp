// ovpasswd: sets a user's password in a database file of the embedded-SQL layer.
//   ovpasswd DATABASE USER
// The password comes from standard input (asked twice without echo at a terminal), never from
// the command line; its salted hash goes into the database's users table.
#include <cstdio>
#include <string>

#include "outside/sqlany/users.h"
#include "platform/core/console.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ovpasswd DATABASE USER  (the password is read from standard input)\n");
        return 2;
    }
    std::string password, again;
    if (!ov::ReadSecretLine("Password: ", password)) {
        std::fprintf(stderr, "ovpasswd: no password given\n");
        return 1;
    }
    if (ov::StandardInputIsTerminal() && (!ov::ReadSecretLine("Password again: ", again) || again != password)) {
        ov::WipeSecret(password);
        ov::WipeSecret(again);
        std::fprintf(stderr, "ovpasswd: the passwords differ\n");
        return 1;
    }
    ov::WipeSecret(again);
    std::string error;
    bool ok = esql::SetUserPassword(argv[1], argv[2], password, esql::HashCost::interactive, error);
    ov::WipeSecret(password);
    if (!ok) {
        std::fprintf(stderr, "ovpasswd: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
