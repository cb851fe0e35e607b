// The submit library's entries, looked up by name by the mail library at its first submit.
#include "outside/mapi/submit.h"

extern "C" {

bool OVMapiSubmitMail(const ovmapi::ProfileSettings* profile, const ovmapi::OutgoingMail* mail, std::string* error) {
    if (!profile || !mail || !error) return false;
    return ovmapi::Submit(*profile, *mail, *error);
}

void OVMapiBareAddress(const std::string* text, std::string* address) {
    if (text && address) *address = ovmapi::BareAddress(*text);
}

}  // extern "C"
