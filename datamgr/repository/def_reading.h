// Helpers shared by the definitions store's loaders (def_store_*.cpp) and the readers of the
// data-side definitions: message numbers, value readers, child lists, and the load that registers
// a definition under the name it was asked by.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "common/object_base.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/repository/repo_layout.h"

class COVCdf;

namespace defread {

// Status of a failure that has no message number.
inline constexpr uint16_t kNoMessage = 0xFFFF;
// A child the record does not take, or a child without its end marker.
inline constexpr uint16_t kBadChild = 27407;
// No object of that type and name (type, name).
inline constexpr uint16_t kNoObject = 26973;

// The layout of a type the data side reads (the table always has it).
const repo::TypeLayout& Layout(const char* typeName);

// True when text is not empty and equals the text of message id, ignoring case.
bool IsWord(const std::string& text, uint16_t id);

// A word (message id) and the code it stands for.
template <class Code>
struct WordCode {
    uint16_t id;
    Code code;
};
// The code of the first word that text is (see IsWord); false when it is none of them.
template <class Code, size_t N>
bool ParseWord(const std::string& text, const WordCode<Code> (&words)[N], Code& code) {
    for (const WordCode<Code>& w : words) {
        if (IsWord(text, w.id)) {
            code = w.code;
            return true;
        }
    }
    return false;
}
// A business component's extension type: 1 or 2 for its words, 0 for any other text.
int ExtensionTypeCode(const std::string& text);

// A visibility word of a view, drilldown or report: an OV_VIS_* code, OV_VIS_NOT_GIVEN for
// any other text.
int16_t VisibilityCode(const std::string& text);
// A slot number: the whole text (trimmed) a decimal number from 1 to limit, else 0.
long SlotNumber(std::string_view text, long limit);

// Every object name of a type in the reader's order, read before any of them is opened (opening
// one moves the reader); none without a reader.
CStringArray ObjectNamesOf(COVCdf* cdf, const std::string& type);

// --- Data-side readers --------------------------------------------------------------------------

// Reads record's values at the reader's position; 0, or the reader's status with its messages
// copied onto errors.
uint16_t ReadValues(COVCdf& cdf, COVObjectBase& errors, repo::Record& record);
// Reads the next symbol into text (a child type, or "NULL"); 0 or the reader's status as above.
uint16_t ReadSymbol(COVCdf& cdf, COVObjectBase& errors, std::string& text);
// Reads the "NULL" that closes a child's own (empty) child list: 0, the reader's status, or
// number with parameters for another symbol.
uint16_t ReadEndMarker(COVCdf& cdf, COVObjectBase& errors, uint16_t number, const CStringArray& parameters = {});

// Reads a child list whose children are all of childType, each through read(); another type
// fails with number and parameters. 0 at the closing "NULL".
template <class ReadFn>
uint16_t ReadChildren(COVCdf& cdf, COVObjectBase& errors, const char* childType, uint16_t number,
                      const CStringArray& parameters, ReadFn&& read) {
    for (;;) {
        std::string child;
        if (uint16_t status = ReadSymbol(cdf, errors, child)) return status;
        if (child == "NULL") return 0;
        if (child != childType) return errors.Fail(number, parameters);
        if (uint16_t status = read()) return status;
    }
}

// --- The store's lookups and loaders ------------------------------------------------------------

// A lookup's outcome on the store: the error stack cleared on success, else left with the
// loader's messages; returns status.
uint16_t Outcome(COVObjectBase& store, uint16_t status);

// Adds a load notice (GetLoadNotices) when the record of typeName asked for by name calls itself own.
void NoteOwnName(COVDefStore& store, const char* typeName, const std::string& name, const std::string& own);

// Whether a load notes a record whose own name differs from the name it was asked by.
enum class OwnName { Noted, Ignored };

// Loads the object name of type typeName under the repository-file lock: reads its record, lets
// build fill a new definition from it (and read its children), and registers the definition under
// the name asked for, so that the next lookup by that name finds it. def is the registered one.
template <class T, class BuildFn>
uint16_t LoadNamedDef(COVDefStore& store, COVDefMap<T>& map, const std::string& name, const char* typeName,
                      T*& def, OwnName ownName, BuildFn&& build) {
    def = nullptr;
    COVMTLock fileLock(store.RepositoryLock());
    if (uint16_t status = store.OpenObj(name, typeName)) return status;
    repo::Record rec(COVDefStore::LayoutOf(typeName));
    if (uint16_t status = store.ReadRecord(rec)) return status;
    auto made = std::make_unique<T>();
    if (uint16_t status = build(std::as_const(rec), *made)) return status;
    if (ownName == OwnName::Noted) NoteOwnName(store, typeName, name, rec.Name());
    def = map.Insert(name, std::move(made));
    store.ClearErrorMsg();
    return 0;
}

// Reads a child list whose children are all of childType, each through read(); another type
// fails with kBadChild and badChild. 0 at the closing "NULL".
template <class ReadFn>
uint16_t ReadChildren(COVDefStore& store, const char* childType, const CStringArray& badChild, ReadFn&& read) {
    std::string child;
    for (;;) {
        if (uint16_t status = store.NextChild(child)) return status;
        if (child == "NULL") return 0;
        if (child != childType) return store.Fail(kBadChild, badChild);
        if (uint16_t status = read()) return status;
    }
}

// Reads a child of typeName that has no children: its record, use(record), then its end marker;
// without one, kBadChild with noEnd.
template <class UseFn>
uint16_t ReadLeafRecord(COVDefStore& store, std::string_view typeName, const CStringArray& noEnd, UseFn&& use) {
    repo::Record rec(COVDefStore::LayoutOf(typeName));
    if (uint16_t status = store.ReadRecord(rec)) return status;
    use(std::as_const(rec));
    if (!store.ReadEndMarker()) return store.Fail(kBadChild, noEnd);
    return 0;
}

// ReadChildren of children that have no children, each read by ReadLeafRecord.
template <class UseFn>
uint16_t ReadLeafChildren(COVDefStore& store, const char* childType, const CStringArray& badChild,
                          const CStringArray& noEnd, UseFn&& use) {
    return ReadChildren(store, childType, badChild, [&] { return ReadLeafRecord(store, childType, noEnd, use); });
}

}  // namespace defread
