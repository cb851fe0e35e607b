// Feeds arbitrary bytes, as the personal address book "pab.txt" in the target's configuration
// folder, to the mail library's address book (outside/mapi/extended.cpp, from its sources): a
// line per property, "entry id TAB tag in hex TAB value" with \\, \t, \n and \r escaped. The book
// is read and written back whenever it changes (here by deleting no entry, then by a new entry
// the data gives): every line with two tabs is one property, the book written holds one line a
// property, each with its tag in eight hex digits, and the book written reads and writes back
// to the same bytes. A new entry adds its properties and keeps the others.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/scratch_folder.h"
#include "outside/mapi/mapix.h"

extern "C" {
ovmapi::HResult MAPIInitialize(void*);
ovmapi::HResult MAPILogonEx(uint64_t, const char*, const char*, uint32_t, ovmapi::Session**);
void MAPIUninitialize();
}

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

std::string Folder() { return ovfuzz::ScratchFolder() + "/config/orvane"; }

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    Check(static_cast<bool>(out));
}

// The personal address book's container, opened once through a session on a profile of the
// target's own configuration folder; released when the process ends.
struct Opened {
    ovmapi::Session* session = nullptr;
    ovmapi::AddrBook* book = nullptr;
    ovmapi::Container* container = nullptr;
    Opened() {
        std::filesystem::create_directories(Folder());
        setenv("XDG_CONFIG_HOME", (ovfuzz::ScratchFolder() + "/config").c_str(), 1);
        Write(Folder() + "/mapi.ini", "[MAIL]\nMAPI=1\nDefaultProfile=Office\n[Office]\nSender=orla@example.test\n");
        Check(MAPIInitialize(nullptr) == ovmapi::kOk);
        Check(MAPILogonEx(0, nullptr, nullptr, ovmapi::kLogonUi | ovmapi::kUseDefault, &session) == ovmapi::kOk);
        Check(session->OpenAddressBook(0, ovmapi::Iid::Unknown, ovmapi::kAbNoDialog, &book) == ovmapi::kOk);
        std::string pab;
        book->GetPAB(pab);
        ovmapi::Unknown* u = nullptr;
        Check(book->OpenEntry(pab, ovmapi::Iid::Container, ovmapi::kModify, nullptr, &u) == ovmapi::kOk);
        container = static_cast<ovmapi::Container*>(u);
    }
    ~Opened() {
        container->Release();
        book->Release();
        session->Release();
        MAPIUninitialize();
    }
};

ovmapi::Container* Book() {
    static Opened opened;
    return opened.container;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

size_t PropertyLines(const std::string& text) {
    size_t count = 0;
    for (const std::string& line : SplitLines(text)) {
        const size_t a = line.find('\t');
        if (a != std::string::npos && line.find('\t', a + 1) != std::string::npos) ++count;
    }
    return count;
}

// The book as the library writes it: a line a property, three fields, the tag in hex.
void CheckWritten(const std::string& text) {
    Check(text.empty() || text.back() == '\n');
    for (const std::string& line : SplitLines(text)) {
        if (line.empty()) continue;
        const size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
        Check(b == a + 9 && line.find('\t', b + 1) == std::string::npos && line.find('\r') == std::string::npos);
        for (size_t i = a + 1; i < b; ++i) Check(std::isxdigit(static_cast<unsigned char>(line[i])));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const bool addEntry = in.ConsumeBool();
    const std::string name = in.ConsumeRandomLengthString(32);
    const std::string address = in.ConsumeRandomLengthString(32);
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    ovmapi::Container* book = Book();
    const std::string path = Folder() + "/pab.txt";
    Write(path, bytes);

    Check(book->DeleteEntries({}, 0) == ovmapi::kOk);
    const std::string written = Read(path);
    CheckWritten(written);
    Check(PropertyLines(written) == PropertyLines(bytes));
    Check(book->DeleteEntries({}, 0) == ovmapi::kOk);
    Check(Read(path) == written);

    if (addEntry) {
        ovmapi::Prop* entry = nullptr;
        Check(book->CreateEntry("OVT:Fax", 0, &entry) == ovmapi::kOk && entry);
        entry->SetProps({ovmapi::PropValue{ovmapi::kPrDisplayName, 0, 0, name},
                         ovmapi::PropValue{ovmapi::kPrEmailAddress, 0, 0, address}});
        Check(entry->SaveChanges(ovmapi::kKeepOpenReadOnly) == ovmapi::kOk);
        std::vector<ovmapi::PropValue> id;
        Check(entry->GetProps({ovmapi::kPrEntryId}, id) == ovmapi::kOk && id.size() == 1);
        entry->Release();
        const std::string added = Read(path);
        CheckWritten(added);
        // The new entry's address type, name, address and id.
        Check(PropertyLines(added) >= PropertyLines(written) + 4);
        Check(book->DeleteEntries({id[0].s}, 0) == ovmapi::kOk);
        Check(Read(path) == written);
    }
    return 0;
}
