// Structured-storage compound files (version 3: 512-byte sectors, 64-byte mini sectors, streams
// below 4096 bytes in the mini stream).
//
// CompoundFile reads one. Open checks the header, loads the FAT (through the header's DIFAT and
// any DIFAT sectors), the root's directory entry and the mini stream's sector list, and checks
// that the mini FAT's sectors are in the file; the mini FAT is read as chains reach it. The other
// directory entries are read as lookups reach them, each checked on the way: every id in range,
// naming a storage or stream, reached from one storage only and once in a walk (a cycle or a
// shared subtree fails the lookup). A damaged file gives an error text, never a crash or a hang;
// allocations never exceed what the file can hold. After a successful Open:
//   Root()                   id of the root storage
//   Find(storage, name, e)   the direct child whose name equals name exactly (UTF-8, case-sensitive)
//   Children(storage)        the direct children in the sibling tree's order
//   ReadStream(id, ...)      a whole stream, or a range of it; damage in the stream's chain is an error
// Names are UTF-8 here and UTF-16 in the file; an unpaired surrogate in a file's name reads as
// U+FFFD. A file opened from a path is opened read-only and read on demand (mapped read-only
// where it can be, the long runs of the header streams and the FAT read where they lie, the
// FAT's pages mapped at once rather than by a fault for each few); the reader's const operations
// may be called from several threads at once.
//
// CompoundFileWriter builds a tree of storages and streams in memory and writes it as a valid
// version 3 file: sibling trees are red-black search trees in the format's name order, CLSIDs,
// state bits and timestamps are zero, and the same tree always gives the same bytes (whatever the
// order its children were added in).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

class CompoundFile {
public:
    struct Entry {
        std::string name;
        bool isStorage = false;
        uint64_t size = 0;  // bytes of a stream; 0 for a storage
        uint32_t id = 0;
    };

    // Opens a file read-only (other writers are not locked out; the file must not change while open).
    [[nodiscard]] static std::unique_ptr<CompoundFile> Open(const std::string& path, std::string& error);
    // Reads a file held in memory.
    [[nodiscard]] static std::unique_ptr<CompoundFile> OpenBytes(std::string bytes, std::string& error);

    ~CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    uint32_t Root() const { return 0; }

    // The direct child of storage named exactly name; false when there is none or storage is not a storage.
    bool Find(uint32_t storage, std::string_view name, Entry& out) const;
    // Find, with what was wrong when the storage's directory is damaged (else error is empty).
    bool Find(uint32_t storage, std::string_view name, Entry& out, std::string& error) const;
    // The direct children of storage (empty when storage is not a storage or its directory is damaged).
    std::vector<Entry> Children(uint32_t storage) const;
    // Children; false with the error when the storage's directory is damaged.
    bool Children(uint32_t storage, std::vector<Entry>& out, std::string& error) const;

    // The whole content of stream id.
    [[nodiscard]] bool ReadStream(uint32_t id, std::string& bytes, std::string& error) const;
    // Up to count bytes of stream id from offset (fewer at the end, none at or past it).
    [[nodiscard]] bool ReadStream(uint32_t id, uint64_t offset, size_t count, std::string& bytes,
                                  std::string& error) const;
    // The whole content of stream id as view: where the file is held in memory (opened from bytes,
    // or mapped) and the stream's sectors follow one another, its bytes in place, valid while this
    // reader lives; else copied into holder. The same checks and errors as ReadStream.
    [[nodiscard]] bool ReadStream(uint32_t id, std::string_view& view, std::string& holder, std::string& error) const;
    // Bytes of a view in place that the caller is about to read through: where the file is mapped,
    // their pages are mapped at once (far cheaper than a fault for each few). Only a hint.
    void WillRead(std::string_view bytes) const;

    // Implementation details, declared here so that the reader can hold them.
    class Source;  // where the file's bytes come from
    struct Node;   // one directory entry as read
    struct Nodes;  // the entries read so far
    struct MiniFat;  // the mini FAT, read sector by sector as chains reach it

private:
    CompoundFile();
    bool Load(std::string& error);
    bool LoadFat(std::string& error);
    Node* ReadNode(uint32_t id, std::string& error) const;
    const Node* ReachNode(uint32_t id, uint32_t storage, std::string& error) const;
    template <typename Visit>
    bool WalkChildren(const Node& parent, uint32_t storage, Visit&& visit, std::string& error) const;
    bool ReadSector(uint32_t sector, uint32_t offset, size_t n, char* dst) const;
    bool ReadIds(const std::vector<uint32_t>& sectors, size_t first, size_t count, uint32_t limit, uint32_t* ids,
                 uint32_t& bad) const;
    bool StreamChain(const Node& node, std::vector<uint32_t>& chain, bool& mini, std::string& error) const;
    bool ReadRange(const Node& node, uint64_t offset, size_t count, std::string& bytes, std::string& error) const;
    const Node* StreamNode(uint32_t id, std::string& error) const;
    const Node* StorageNode(uint32_t id) const;
    static Entry MakeEntry(uint32_t id, const Node& n);

    std::unique_ptr<Source> m_source;
    uint32_t m_sectorLimit = 0;          // sector numbers below this are in the file and in the FAT
    const uint32_t* m_fat = nullptr;     // m_fatSize entries: in the file's memory, or m_fatCopy's
    size_t m_fatSize = 0;
    std::vector<uint32_t> m_fatCopy;
    std::unique_ptr<MiniFat> m_miniFat;
    // A chain of count sectors: first + i while they follow one another (as writers lay them out),
    // else listed.
    struct Sectors {
        uint32_t first = 0;
        size_t count = 0;
        std::vector<uint32_t> listed;
        uint32_t operator[](size_t i) const { return listed.empty() ? static_cast<uint32_t>(first + i) : listed[i]; }
    };
    bool FollowSectors(uint32_t start, size_t want, Sectors& out, std::string& error) const;

    Sectors m_miniStream;                // sectors of the root entry's chain
    uint32_t m_miniSectorCount = 0;      // 64-byte sectors the mini stream holds
    Sectors m_directory;                 // the directory's sectors
    uint32_t m_entryCount = 0;           // entries the directory holds
    std::unique_ptr<Nodes> m_nodes;
};

class CompoundFileWriter {
public:
    CompoundFileWriter();
    ~CompoundFileWriter();
    CompoundFileWriter(const CompoundFileWriter&) = delete;
    CompoundFileWriter& operator=(const CompoundFileWriter&) = delete;

    // The root storage's id for the Add operations (the writer's own ids, not the file's).
    uint32_t Root() const { return 0; }

    // Adds a storage under parent and returns its id. Names are 1 to 31 UTF-16 units of valid UTF-8
    // without '/', '\', ':' or '!', unique in their storage under the format's rule (which ignores case).
    [[nodiscard]] std::optional<uint32_t> AddStorage(uint32_t parent, std::string_view name, std::string& error);
    // Adds a stream holding bytes (at most 2 GB) under parent.
    [[nodiscard]] bool AddStream(uint32_t parent, std::string_view name, std::string bytes, std::string& error);

    // The file's bytes.
    [[nodiscard]] bool ToBytes(std::string& out, std::string& error) const;
    // Writes the file (through a temporary file and a rename).
    [[nodiscard]] bool Save(const std::string& path, std::string& error) const;

    struct Item;

private:
    bool CheckNewChild(uint32_t parent, std::string_view name, std::u16string& wide, std::string& error) const;
    std::vector<Item> m_items;
};

// <0, 0, >0 as two names compare in the format's order: fewer UTF-16 units first, then unit by unit
// after folding to upper case. Names that are not valid UTF-8 order after all others.
int CompareCompoundNames(std::string_view a, std::string_view b);

}  // namespace ov
