// The parser of the search-specification language: reads the lexer's tokens and builds the
// query's node tree with the query's completion operations. Binding, from strongest: terms
// (literals, a negative number, bare words joined into one name, field references, calls, named
// values written Name ()); "*" and "/"; "+" and "-" (left-associative); comparisons (which do
// not chain); NOT; AND; OR (left-associative). All parser state lives in one call.
#pragma once
#include <cstddef>

class COVQuery;
class COVQueryLexer;
class COVQueryNode;

// Nesting deeper than this many pending parser entries fails as a syntax error.
inline constexpr int kQueryParserStackLimit = 100;
// Trees deeper than this fail as a syntax error, so that walking a tree cannot exhaust the stack
// (also in an unoptimised, instrumented build, whose frames are several times larger).
inline constexpr int kQueryTreeDepthLimit = 1000;

// Parses the whole text of lexer into query. 0 with root set (a node waiting in the query's
// pending nodes); 1 after a syntax error, a nesting too deep, or a failed completion, whose
// message is then on the query's error stack.
int ParseSearchSpec(COVQuery& query, COVQueryLexer& lexer, COVQueryNode*& root);
