/*
 * Passes text to and from the platform clipboard and gives named formats their numbers.
 * registerFormat fills one table shared by the whole process, formatName reads it back under the
 * same mutex, and mimeType builds on formatName.
 */
#include "platform/ui/clipboard.h"

#include <QApplication>
#include <QClipboard>

#include <cctype>
#include <map>
#include <mutex>
#include <vector>

namespace ovui {
namespace {

struct Formats {
    std::mutex mutex;
    std::map<std::string, uint16_t> byName;  // lower-cased name
    std::vector<std::string> names;          // as first registered, from 0xC000
};

Formats& formats() {
    // Created on first use and never deleted, so it stays usable while other static objects are
    // being destroyed.
    static Formats* f = new Formats;
    return *f;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

void Clipboard::setText(const std::string& text) {
    if (QClipboard* c = QApplication::clipboard()) c->setText(QString::fromStdString(text));
}

std::string Clipboard::getText() {
    QClipboard* c = QApplication::clipboard();
    return c ? c->text().toStdString() : std::string();
}

uint16_t Clipboard::registerFormat(const std::string& name) {
    if (name.empty()) return 0;
    Formats& f = formats();
    std::lock_guard lock(f.mutex);
    const std::string key = lower(name);
    if (auto it = f.byName.find(key); it != f.byName.end()) return it->second;
    // 0x4000 names fill 0xC000 to 0xFFFF; one more would wrap round in 16 bits.
    if (f.names.size() >= 0x4000) return 0;
    const auto n = uint16_t(0xC000 + f.names.size());
    f.names.push_back(name);
    f.byName[key] = n;
    return n;
}

std::string Clipboard::formatName(uint16_t format) {
    Formats& f = formats();
    std::lock_guard lock(f.mutex);
    // The number less 0xC000 is the index, so 0xC002 is the third name registered.
    if (format < 0xC000 || size_t(format - 0xC000) >= f.names.size()) return {};
    return f.names[format - 0xC000];
}

std::string Clipboard::mimeType(uint16_t format) {
    const std::string name = lower(formatName(format));
    if (name.empty()) return {};
    // The system's own data format has its established type.
    if (name == "orvanedata") return "application/x-orvane-data";
    return "application/x-" + name;
}

}  // namespace ovui
