/*
 * Turns an OutgoingMail into MIME text with GMime and hands it to an SMTP server with libcurl.
 * Submit drives the rest: it checks the URL, the header texts and the addresses first, so a mail
 * refused there leaves no file and opens no connection. WriteMime then builds the message and
 * writes it to a temporary descriptor, which Submit rewinds and ReadUpload feeds to curl. Small
 * owner types hold the GMime objects, the descriptor and the recipient list, so that an early
 * return frees them.
 */
#include "outside/mapi/submit.h"

#include <curl/curl.h>
#include <gmime/gmime.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "platform/core/console.h"
#include "platform/core/file.h"
#include "platform/core/temp_file.h"

namespace ovmapi {
namespace {

// The static is set up once, even when threads arrive together. BareAddress and WriteMime both
// call this, as either may be the first to use GMime.
void InitGMime() {
    static const bool done = [] {
        g_mime_init();
        return true;
    }();
    (void)done;
}

template <typename T>
struct GUnref {
    void operator()(T* p) const {
        if (p) g_object_unref(p);
    }
};
template <typename T>
using GPtr = std::unique_ptr<T, GUnref<T>>;

// Text that does not parse adds nothing and reports nothing; Submit checks the addresses
// beforehand. The message's own list takes references to the entries, so the parsed list is
// released here.
void AddAddresses(GMimeMessage* message, GMimeAddressType type, const std::string& text) {
    InternetAddressList* parsed = internet_address_list_parse(nullptr, text.c_str());
    if (!parsed) return;
    internet_address_list_append(g_mime_message_get_addresses(message, type), parsed);
    g_object_unref(parsed);
}

GMimeObject* TextPart(const std::string& body) {
    // The text stays UTF-8 (setting the text would pick the narrowest character set), quoted
    // printable for servers that take 7-bit mail only.
    GMimeTextPart* part = g_mime_text_part_new_with_subtype("plain");
    g_mime_text_part_set_charset(part, "utf-8");
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(body.data(), body.size()));
    // DEFAULT says that these bytes are not encoded yet; the part's own encoding, set below, is
    // applied when the message is written.
    GPtr<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(GMIME_PART(part), content.get());
    g_mime_part_set_content_encoding(GMIME_PART(part), GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    return GMIME_OBJECT(part);
}

// The part reads its file (a descriptor of its own over the same file, from its start) only
// while the message is written, a piece at a time. Null when the file cannot be had.
GMimeObject* AttachmentPart(const Attachment& a) {
    // A GMime file stream closes its descriptor when it goes, so it gets a duplicate and the
    // caller's stays open. Both share one file offset, which reading the part moves.
    const int fd = a.fd >= 0 ? dup(a.fd) : -1;
    if (a.fd >= 0 && fd < 0) return nullptr;
    GMimePart* part = g_mime_part_new_with_type("application", "octet-stream");
    g_mime_part_set_filename(part, a.fileName.c_str());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    // Bounds 0 and -1 run from the first byte to the file's end. Without a descriptor the part is
    // empty but keeps its name.
    GPtr<GMimeStream> stream(fd >= 0 ? g_mime_stream_fs_new_with_bounds(fd, 0, -1) : g_mime_stream_mem_new());
    GPtr<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.get());
    return GMIME_OBJECT(part);
}

// The domain of the sender's address, else this machine's name, for the message's id.
std::string IdDomain(const std::string& from) {
    const std::string address = BareAddress(from);
    // The last @ counts, since a quoted local part may hold one too: "a@b"@example.test gives
    // example.test.
    const size_t at = address.rfind('@');
    std::string domain = at == std::string::npos ? std::string() : address.substr(at + 1);
    if (domain.empty()) domain = ov::ComputerName();
    return domain.empty() ? std::string("localhost") : domain;
}

struct Upload {
    int fd;
    bool failed = false;
};

// Curl calls this until it returns 0, which read gives at the end of the file; a short read is
// fine. A read error aborts, so curl_easy_perform fails instead of ending a cut-off message as if
// it were whole.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    const ssize_t n = read(up->fd, buffer, size * count);
    if (n < 0) {
        up->failed = true;
        return CURL_READFUNC_ABORT;
    }
    return size_t(n);
}

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

struct CurlList {
    curl_slist* list = nullptr;
    ~CurlList() { curl_slist_free_all(list); }
    void Add(const std::string& s) { list = curl_slist_append(list, s.c_str()); }
};

}  // namespace

std::string BareAddress(const std::string& text) {
    InitGMime();
    GPtr<InternetAddressList> list(internet_address_list_parse(nullptr, text.c_str()));
    if (!list || internet_address_list_length(list.get()) != 1) return {};
    InternetAddress* a = internet_address_list_get_address(list.get(), 0);
    if (!INTERNET_ADDRESS_IS_MAILBOX(a)) return {};
    const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a));
    return addr ? addr : "";
}

bool WriteMime(const OutgoingMail& mail, int fd, std::string& error) {
    InitGMime();
    GPtr<GMimeMessage> message(g_mime_message_new(TRUE));
    AddAddresses(message.get(), GMIME_ADDRESS_TYPE_FROM, mail.from);
    for (const std::string& to : mail.to) AddAddresses(message.get(), GMIME_ADDRESS_TYPE_TO, to);
    g_mime_message_set_subject(message.get(), mail.subject.c_str(), "utf-8");
    if (GDateTime* t = g_date_time_new_now_local()) {
        g_mime_message_set_date(message.get(), t);
        g_date_time_unref(t);
    }
    char* id = g_mime_utils_generate_message_id(IdDomain(mail.from).c_str());
    g_mime_message_set_message_id(message.get(), id);
    g_free(id);
    if (mail.attachments.empty()) {
        GPtr<GMimeObject> text(TextPart(mail.body));
        g_mime_message_set_mime_part(message.get(), text.get());
    } else {
        GPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        GPtr<GMimeObject> text(TextPart(mail.body));
        g_mime_multipart_add(mixed.get(), text.get());
        for (const Attachment& a : mail.attachments) {
            GPtr<GMimeObject> part(AttachmentPart(a));
            if (!part) {
                error = "the attachment " + a.fileName + " cannot be read";
                return false;
            }
            g_mime_multipart_add(mixed.get(), part.get());
        }
        g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed.get()));
    }
    // The output stream closes its descriptor too; the duplicate leaves fd open for Submit to read
    // the message back.
    const int out = dup(fd);
    if (out < 0) {
        error = "the message cannot be written";
        return false;
    }
    GPtr<GMimeStream> stream(g_mime_stream_fs_new(out));
    GMimeFormatOptions* options = g_mime_format_options_clone(nullptr);
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    const ssize_t written = g_mime_object_write_to_stream(GMIME_OBJECT(message.get()), options, stream.get());
    g_mime_format_options_free(options);
    if (written < 0 || g_mime_stream_flush(stream.get()) != 0) {
        error = "the message cannot be written";
        return false;
    }
    return true;
}

bool IsLoopbackUrl(const std::string& url) {
    CURLU* h = curl_url();
    bool loopback = false;
    if (curl_url_set(h, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* host = nullptr;
        if (curl_url_get(h, CURLUPART_HOST, &host, 0) == CURLUE_OK && host) {
            std::string name = host;
            loopback = name == "127.0.0.1" || name == "[::1]" || name == "localhost";
            curl_free(host);
        }
    }
    curl_url_cleanup(h);
    return loopback;
}

bool Submit(const ProfileSettings& profile, const OutgoingMail& mail, std::string& error, long timeoutSeconds) {
    const std::string& url = profile.smtpUrl;
    if (url.rfind("smtp://", 0) != 0 && url.rfind("smtps://", 0) != 0) {
        error = "no SMTP server set for the profile";
        return false;
    }
    // A line break in a header text would start a header of its own.
    auto broken = [](const std::string& t) { return t.find_first_of("\r\n") != std::string::npos; };
    bool injected = broken(mail.from) || broken(mail.subject);
    for (const std::string& to : mail.to) injected = injected || broken(to);
    for (const Attachment& a : mail.attachments) injected = injected || broken(a.fileName);
    if (injected) {
        error = "a header text holds a line break";
        return false;
    }
    std::string from = BareAddress(mail.from);
    if (from.empty()) {
        error = "no sender address";
        return false;
    }
    CurlList rcpt;
    for (const std::string& to : mail.to) {
        std::string bare = BareAddress(to);
        if (bare.empty()) {
            error = "not an address: " + to;
            return false;
        }
        rcpt.Add("<" + bare + ">");
    }
    if (!rcpt.list) {
        error = "no recipients";
        return false;
    }
    std::string password;
    if (!profile.passwordFile.empty() && !ov::ReadSecretFile(profile.passwordFile, password, error)) return false;

    // The message goes to a file of its own first; the upload reads it from there.
    Descriptor wire{ov::CreateAnonymousFile(error)};
    if (wire.fd < 0 || !WriteMime(mail, wire.fd, error)) {
        ov::WipeSecret(password);
        return false;
    }
    // WriteMime wrote through a duplicate that shares this offset, which now stands at the end.
    // The first seek gives the size, the second goes back to the start; without it the upload
    // would read nothing.
    const off_t wireSize = lseek(wire.fd, 0, SEEK_END);
    if (wireSize < 0 || lseek(wire.fd, 0, SEEK_SET) != 0) {
        ov::WipeSecret(password);
        error = "the message cannot be read back";
        return false;
    }
    Upload upload{wire.fd};
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Curl copies string options, so this temporary may go at once. The recipient list below is
    // not copied and must live until the transfer ends.
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + from + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt.list);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(wireSize));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeoutSeconds);
    if (!IsLoopbackUrl(url)) {
        // Every server but a loopback one speaks TLS with its certificate checked.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        // CURLUSESSL_ALL above makes a server without STARTTLS an error, not a fall back to plain
        // text. This option checks the certificate's chain, the next one, with 2, that it names
        // the host.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    }
    if (!profile.user.empty()) curl_easy_setopt(curl, CURLOPT_USERNAME, profile.user.c_str());
    if (!password.empty()) curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());

    CURLcode result = curl_easy_perform(curl);
    long code = 0;
    // The last reply code received, 0 when the server sent none; a refused recipient can thus add
    // " (550)" to the error.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    curl_easy_cleanup(curl);
    // Wiped before the result is looked at, so that success and failure both pass here.
    ov::WipeSecret(password);
    if (result != CURLE_OK) {
        error = std::string("the mail server refused the mail: ") + curl_easy_strerror(result);
        if (code) error += " (" + std::to_string(code) + ")";
        return false;
    }
    return true;
}

}  // namespace ovmapi
