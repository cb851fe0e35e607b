// The product version for display, read from the version block of the language version file
// "verrespack.<LANG>" in the program folder; nothing of the version is compiled in here.
// Each function returns a text of its own static buffer, overwritten by its next call; they are
// not meant for concurrent callers. A null or empty language stands for "ENU".
#pragma once

extern "C" {
// The ENU file's version text ("<product version> "), and for another language the part of that
// language's text from its first blank on. A file that cannot be read gives "Missing <file name>".
const char* VersionString(const char* language);
// VersionString's result cut at its first blank: the bare version number.
const char* VersionOnlyString(const char* language);
// The version text of the given language's file alone.
const char* VersionStringLang(const char* language);
}
