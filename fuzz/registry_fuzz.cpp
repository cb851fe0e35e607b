// Feeds arbitrary text to the registry file reader (a registry of its own, bound to no file: the
// process-wide registry and the user's file are never touched), walks the key tree it gives, then
// makes a few changes the data picks. Every key listed exists and every value listed reads; a
// value set reads back as set, a key deleted is gone, a read-only key keeps its values and stays;
// and the file text written for the tree reads back to a tree that writes the same text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/registry.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

constexpr const char* kRoots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};

// Every key path of the tree, parents first.
void Walk(const ov::Registry& registry, const std::string& key, std::vector<std::string>& keys) {
    Check(registry.KeyExists(key));
    keys.push_back(key);
    for (const std::string& name : registry.ValueNames(key)) {
        std::string value;
        Check(registry.GetValue(key, name, value));
    }
    for (const std::string& sub : registry.SubKeys(key)) Walk(registry, key + "\\" + sub, keys);
}

std::vector<std::string> AllKeys(const ov::Registry& registry) {
    std::vector<std::string> keys;
    for (const char* root : kRoots) Walk(registry, root, keys);
    return keys;
}

void TextIsStable(const ov::Registry& registry) {
    const std::string text = registry.Text();
    ov::Registry again;
    again.LoadText(text);
    Check(again.Text() == text);
}

std::string PickKey(FuzzedDataProvider& in, const std::vector<std::string>& keys) {
    std::string key = keys[in.ConsumeIntegralInRange<size_t>(0, keys.size() - 1)];
    if (in.ConsumeBool()) key += "\\" + in.ConsumeRandomLengthString(16);
    return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    ov::Registry registry;
    registry.LoadText(in.ConsumeRandomLengthString(size));
    Check(registry.Path().empty());
    (void)AllKeys(registry);
    TextIsStable(registry);

    for (int step = 0; step < 16 && in.remaining_bytes() > 0; ++step) {
        const std::vector<std::string> keys = AllKeys(registry);
        const std::string key = in.ConsumeBool() ? PickKey(in, keys) : in.ConsumeRandomLengthString(48);
        switch (in.ConsumeIntegralInRange(0, 3)) {
            case 0: {
                const std::string name = in.ConsumeRandomLengthString(16);
                const std::string value = in.ConsumeRandomLengthString(32);
                std::string got;
                if (registry.SetValue(key, name, value)) Check(registry.GetValue(key, name, got) && got == value);
                break;
            }
            case 1: {
                const std::vector<std::string> names = registry.ValueNames(key);
                if (!names.empty()) {
                    const std::string& name = names[in.ConsumeIntegralInRange<size_t>(0, names.size() - 1)];
                    std::string got;
                    // A read-only key keeps its values.
                    const bool kept = registry.IsReadOnly(key);
                    Check(registry.DeleteValue(key, name) != kept && registry.GetValue(key, name, got) == kept);
                }
                break;
            }
            case 2:
                if (registry.CreateKey(key)) Check(registry.KeyExists(key));
                break;
            default: {
                const bool readOnly = registry.IsReadOnly(key);
                if (registry.DeleteKey(key)) Check(!readOnly && !registry.KeyExists(key));
                else if (readOnly) Check(registry.KeyExists(key));
                break;
            }
        }
        TextIsStable(registry);
    }
    return 0;
}
