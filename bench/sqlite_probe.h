// The benchmarks' hooks into SQLite, the same for every connection of the process (the engine's,
// opened by its layer, and the baselines'): a page cache that can be made to hold a whole
// database whatever size a connection asks for, and the steps of statements counted by their
// text on every open connection.
#pragma once
#include <string>
#include <vector>

namespace bench {

// Puts both hooks in place; call it before SQLite's first use. False when SQLite refused one.
bool InstallSqliteProbe();

// Every page cache, open or opened later, holds at least pages pages (0: the size its
// connection asks, SQLite's default unless the connection changed it).
void HoldPages(int pages);
int HeldPages();
// The pages a cache needs to hold the file at path whole, with room to spare.
int PagesToHold(const std::string& path);

// The virtual-machine steps the statements of these texts have taken on every open connection
// since the last call, each statement's count set back to 0.
long long TakeStatementSteps(const std::vector<std::string>& texts);

// Every open connection reads the results of the statements of these texts that take no
// parameter, to their end, so that its page cache holds their pages again: a write through any
// connection empties the caches of the others. Answers the connections read through.
int ReadThroughEveryConnection(const std::vector<std::string>& texts);

}  // namespace bench
