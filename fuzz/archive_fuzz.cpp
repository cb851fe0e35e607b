// Feeds arbitrary bytes to the archive reader and the property sets read from it. The first byte
// picks how the rest is read:
//   even  a property set (COVPropertySet::FromBytes): a set that fails to load holds nothing; one
//         that loads must write bytes that load to the same content and write the same bytes;
//   odd   a run of archive reads steered by the data itself: each step reads a byte naming the
//         next read (string, count, integers, double, bytes, class tag, object); objects read are
//         freed once each, however often the archive refers to them. Once the archive fails,
//         every read gives zeros and empty values.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/property_set.h"
#include "platform/core/archive.h"
#include "platform/core/object.h"

namespace {

void PropertySetRoundTrip(std::string_view bytes) {
    COVPropertySet set;
    if (!set.FromBytes(bytes)) {
        if (set.GetPropertyCount() || set.GetSubsetCount()) __builtin_trap();
        return;
    }
    const std::string written = set.ToBytes();
    COVPropertySet again("stale");
    again.AddProperty("stale", "x");
    if (!again.FromBytes(written) || !again.SameContent(set) || again.ToBytes() != written) __builtin_trap();
    COVPropertySet copy(set);
    copy.Merge(set);
    if (!copy.SameContent(set)) __builtin_trap();
}

void SteeredReads(std::string_view bytes) {
    ov::Archive ar(bytes);
    std::vector<std::unique_ptr<ov::Object>> owned;
    std::set<const ov::Object*> seen;
    while (ar.ok() && ar.remaining() > 0) {
        const uint8_t step = ar.ReadByte();
        switch (step % 9) {
            case 0: (void)ar.ReadString(); break;
            case 1: (void)ar.ReadCount(); break;
            case 2: (void)ar.ReadWord(); break;
            case 3: (void)ar.ReadDWord(); break;
            case 4: (void)ar.ReadDouble(); break;
            case 5: {
                char buffer[64];
                (void)ar.ReadBytes(buffer, step % sizeof buffer);
                break;
            }
            case 6: {
                unsigned schema = 0;
                (void)ar.ReadClass(step & 0x80 ? OV_RUNTIME_CLASS(COVPropertySet) : nullptr, &schema);
                break;
            }
            default: {
                ov::Object* obj = ar.ReadObject(step & 0x80 ? OV_RUNTIME_CLASS(COVPropertySet) : nullptr);
                if (obj && seen.insert(obj).second) owned.emplace_back(obj);
                if (obj && !ar.ok()) __builtin_trap();
                break;
            }
        }
    }
    if (!ar.ok()) {
        if (ar.remaining() != 0 || ar.ReadDWord() != 0 || !ar.ReadString().empty() || ar.ReadCount() != 0 ||
            ar.ReadObject() != nullptr || ar.ok())
            __builtin_trap();
    }
    for (const auto& obj : owned) {
        if (auto* set = dynamic_cast<COVPropertySet*>(obj.get())) PropertySetRoundTrip(set->ToBytes());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0)
        PropertySetRoundTrip(bytes);
    else
        SteeredReads(bytes);
    return 0;
}
