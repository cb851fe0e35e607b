// Version texts of the installed pieces: two dotted versions ordered, one tested against an
// optional range, and one looked up on this machine by a locate method (where the piece is) and a
// version method (how its version is read). Null texts count as empty. Paths given with
// backslashes are read with the platform's separator.
#pragma once
#include <string>

// Always 1; *outcome (when given) is 1 when first is lower than second, -1 when higher, 0 when
// equal. Segments between "." compare as numbers, then by a suffix at the same place; an empty
// text is never the higher one.
int CompareVersions(const char* first, const char* second, int* outcome);
// Always 1; outcome -1 below the range, 0 inside, 1 above. Empty bounds are open.
int CheckVersionInRange(const char* minimum, const char* maximum, const char* version, int& outcome);
// Locates the piece, reads its version into found (kept as given when no version method reads
// one) and tests it against the range: 1 with the range's outcome; 0 with outcome -1 when the
// lookup failed.
int CheckVersionByMethod(const char* locateMethod, const char* locateInfo, const char* versionMethod,
                         const char* versionInfo, const char* minimum, const char* maximum, std::string& found,
                         int& outcome, const char* language, const char* dbVersion, const char* cfgFile);
