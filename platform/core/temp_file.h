// The process's private folder for temporary files, and files made there exclusively.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace ov {

// This process's folder for temporary files: "orvane-temp-<pid>" in XDG_RUNTIME_DIR (a folder of
// the user's own), else "orvane/temp-<pid>" in the user's cache folder ($XDG_CACHE_HOME or
// ~/.cache, made with its parents). Made with mode 0700 when missing; refused with error unless
// it is a real folder, not a link, owned by the user and with mode 0700. Never in a shared folder.
std::optional<std::string> PrivateTempFolder(std::string& error);
// This process's folder removed with what it holds, in both places it may be (nothing where it
// was never made); false with error when something stays.
bool RemovePrivateTempFolder(std::string& error);
// The folders left by processes of the user that are gone (a crash leaves its folder) removed,
// in both places; a folder of a process still running, or not the user's own, stays. The count
// removed.
int ClearStaleTempFolders();

// True for a name a new file may take: a plain file name (library.h) without a leading "." or
// "-" and without DEL.
bool IsPlainNewFileName(std::string_view name);
// name cut to such a name: its last path part ("/" or "\\"), control characters dropped, leading
// dots, dashes and blanks dropped, at most 255 bytes (never inside a UTF-8 character); fallback
// when nothing is left.
std::string PlainFileName(std::string_view name, std::string_view fallback = "file");

// Creates the new file name in folder (O_CREAT | O_EXCL | O_NOFOLLOW, mode 0600), open for binary
// writing. Fails with error for a name that is not a plain new name or when anything, a link included, stands
// at the name. The caller closes the stream.
std::FILE* CreateExclusiveFile(const std::string& folder, std::string_view name, std::string& error);

// A new file without a name in this process's private temporary folder, open for reading and
// writing (mode 0600): nobody else can open it, and it goes with its last descriptor. The
// descriptor, which the caller closes, or -1 with error set.
int CreateAnonymousFile(std::string& error);

}  // namespace ov
