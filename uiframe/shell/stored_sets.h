// Reading and writing the property-set forms that bookmarks, the session and the history keep.
// Those sets come back from files and drag objects, so an indexed array's "size" is only an
// upper bound: nothing is sized by it, and only the subsets present under the names 0 .. size - 1
// are read, in index order; other names and gaps are skipped.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/archive.h"
#include "platform/core/object.h"

class COVPropertySet;

// A property's leading decimal number; 0 when the property is missing, has none or it does not
// fit an int.
int OVSetDecimal(const COVPropertySet& set, const char* key);
// A property's text, empty when it is missing.
std::string OVSetText(const COVPropertySet& set, const char* key);
void OVAddDecimal(COVPropertySet& set, const char* key, long long value);

// The subsets of an indexed array set, by index.
std::vector<const COVPropertySet*> OVIndexedSubsets(const COVPropertySet& array);
// A new indexed array set named name: "size" is set, the caller adds subsets named by position.
std::unique_ptr<COVPropertySet> OVIndexedArray(const char* name, size_t size);

// --- Archive forms ---------------------------------------------------------------------------

// A count, then each object class-tagged.
template <typename T>
void OVWriteObjects(ov::Archive& ar, const std::vector<std::unique_ptr<T>>& objects) {
    ar.WriteCount(objects.size());
    for (const auto& object : objects) ar.WriteObject(object.get());
}

// A count bounded by the bytes left, then as many new objects of class T or a class derived
// from it; a null object or one read before fails the archive.
template <typename T>
std::vector<std::unique_ptr<T>> OVReadObjects(ov::Archive& ar) {
    constexpr size_t kMinObjectBytes = 2;  // a reference to a class read before
    std::vector<std::unique_ptr<T>> objects;
    const size_t count = ar.ReadBoundedCount(kMinObjectBytes);
    for (size_t i = 0; i < count && ar.ok(); ++i) {
        std::unique_ptr<ov::Object> read(ar.ReadNewObject(OV_RUNTIME_CLASS(T)));
        if (ar.ok()) objects.emplace_back(static_cast<T*>(read.release()));
    }
    return objects;
}

// The object's class-tagged archive form.
std::string OVObjectToBytes(const ov::Object& object);

// The one class-tagged object of outside bytes, of class T or derived from it; null with the
// reason in error for another class, damaged data or bytes after the object.
template <typename T>
std::unique_ptr<T> OVObjectFromBytes(std::string_view bytes, std::string* error) {
    ov::Archive ar(bytes);
    std::unique_ptr<ov::Object> read(ar.ReadNewObject(OV_RUNTIME_CLASS(T)));
    if (ar.ok() && ar.remaining()) ar.Fail("bytes after the object");
    if (!ar.ok()) {
        if (error) *error = ar.error();
        return nullptr;
    }
    return std::unique_ptr<T>(static_cast<T*>(read.release()));
}
