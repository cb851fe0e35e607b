// Submitting a mail: a MIME message built with GMime (UTF-8 body, base64 attachments, encoded
// headers, a Message-ID) sent with libcurl to the profile's SMTP server. The attachments are
// streamed from their files into the message, which is written to a file without a name in the
// private temporary folder and read from there by the upload: no file is held whole in memory.
// TLS with certificate checks for every server but a loopback one; the password comes from a
// file only its owner may use, is never logged and is wiped after the send.
#pragma once
#include <string>
#include <vector>

#include "outside/mapi/settings.h"

namespace ovmapi {

struct Attachment {
    std::string fileName;
    int fd = -1;  // the data: the open file's bytes from its start (-1: none); the caller's to close
};

struct OutgoingMail {
    std::string from;                 // an address, or "Name <address>"
    std::vector<std::string> to;      // each an address, or "Name <address>"
    std::string subject;
    std::string body;
    std::vector<Attachment> attachments;
};

// Writes the message in its wire form (CRLF line ends) to the open file fd; false with error set.
bool WriteMime(const OutgoingMail& mail, int fd, std::string& error);

// The bare address of "Name <address>" or of an address; empty when there is none.
std::string BareAddress(const std::string& text);

// True for a URL whose host is 127.0.0.1, ::1 or localhost.
bool IsLoopbackUrl(const std::string& url);

// Sends mail through the profile's server (smtp:// or smtps://) within timeoutSeconds; false with
// error set (the server's refusal, never the password). Each recipient must be accepted.
bool Submit(const ProfileSettings& profile, const OutgoingMail& mail, std::string& error, long timeoutSeconds = 120);

}  // namespace ovmapi
