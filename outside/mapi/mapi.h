// The mail library's interface, as the senders call it: loaded by name ("MAPI32.DLL"), every
// entry looked up by name. The simple entries hand a mail to the user's own mail program.
#pragma once
#include <cstdint>

extern "C" {

// Result codes of the simple entries.
enum : unsigned long {
    kMapiSuccess = 0,
    kMapiUserAbort = 1,
    kMapiFailure = 2,
    kMapiLoginFailure = 3,
    kMapiAttachmentNotFound = 11,
    kMapiInvalidSession = 19,
};

// Flags of the simple entries.
enum : unsigned long {
    kMapiLogonUi = 0x1,
    kMapiNewSession = 0x2,
    kMapiDialog = 0x8,
};

// Recipient classes.
enum : unsigned long { kMapiOrig = 0, kMapiTo = 1, kMapiCc = 2, kMapiBcc = 3 };

struct OVMapiRecipient {
    unsigned long reserved;
    unsigned long recipClass;
    char* name;
    char* address;
    unsigned long entryIdSize;
    void* entryId;
};

struct OVMapiFile {
    unsigned long reserved;
    unsigned long flags;
    unsigned long position;
    char* pathName;
    char* fileName;
    void* fileType;
};

struct OVMapiMessage {
    unsigned long reserved;
    char* subject;
    char* noteText;
    char* messageType;
    char* dateReceived;
    char* conversationId;
    unsigned long flags;
    OVMapiRecipient* originator;
    unsigned long recipCount;
    OVMapiRecipient* recips;
    unsigned long fileCount;
    OVMapiFile* files;
};

using OVMapiLogonFn = unsigned long (*)(unsigned long uiParam, const char* profile, const char* password,
                                        unsigned long flags, unsigned long reserved, unsigned long* session);
using OVMapiLogoffFn = unsigned long (*)(unsigned long session, unsigned long uiParam, unsigned long flags,
                                         unsigned long reserved);
using OVMapiSendMailFn = unsigned long (*)(unsigned long session, unsigned long uiParam, OVMapiMessage* message,
                                           unsigned long flags, unsigned long reserved);

}  // extern "C"
