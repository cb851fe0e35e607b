// Test helper: a received message read back with GMime (subject, To, Message-ID, body text,
// attachments).
#pragma once
#include <gmime/gmime.h>

#include <string>
#include <utility>
#include <vector>

namespace ovmapi::testing {

// The parts of a received message, read back with GMime.
struct Parsed {
    std::string subject, to, body, messageId;
    // Each entry pairs a file name with its decoded content, in the order of the parts in the
    // message.
    std::vector<std::pair<std::string, std::string>> files;
};

// Writing the wrapper to a stream undoes the transfer encoding, so a base64 attachment comes back
// as its original bytes.
inline std::string StreamBytes(GMimeDataWrapper* wrapper) {
    GMimeStream* mem = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(wrapper, mem);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem));
    // The explicit length keeps NUL bytes in the content. The copy must come before the unref,
    // because the byte array belongs to the stream.
    std::string out(reinterpret_cast<const char*>(bytes->data), bytes->len);
    g_object_unref(mem);
    return out;
}

// Gives back an empty Parsed when GMime cannot build a message from data.
inline Parsed Parse(const std::string& data) {
    g_mime_init();
    Parsed p;
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(data.data(), data.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    if (!message) return p;
    p.subject = g_mime_message_get_subject(message);
    if (const char* id = g_mime_message_get_message_id(message)) p.messageId = id;
    char* to = internet_address_list_to_string(g_mime_message_get_to(message), nullptr, FALSE);
    p.to = to;
    g_free(to);
    GMimeObject* top = g_mime_message_get_mime_part(message);
    // A text part without a file name adds to the body, so several such parts run together. A text
    // part that has a file name counts as an attachment.
    auto take = [&p](GMimeObject* part) {
        if (GMIME_IS_TEXT_PART(part) && !g_mime_part_get_filename(GMIME_PART(part))) {
            char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
            // The wire's line ends are CRLF.
            for (const char* c = text; *c; ++c)
                if (*c != '\r') p.body += *c;
            g_free(text);
        } else if (GMIME_IS_PART(part)) {
            p.files.emplace_back(g_mime_part_get_filename(GMIME_PART(part)),
                                 StreamBytes(g_mime_part_get_content(GMIME_PART(part))));
        }
    };
    // Only the direct children of a multipart are visited. A message with a single part has no
    // children, so its top object is taken itself.
    if (GMIME_IS_MULTIPART(top))
        for (int i = 0; i < g_mime_multipart_get_count(GMIME_MULTIPART(top)); ++i)
            take(g_mime_multipart_get_part(GMIME_MULTIPART(top), i));
    else
        take(top);
    g_object_unref(message);
    g_object_unref(parser);
    g_object_unref(stream);
    return p;
}

}  // namespace ovmapi::testing
