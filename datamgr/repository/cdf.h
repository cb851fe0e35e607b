// COVCdf, the reader (and writer) of the compiled repository file: a compound file whose root
// holds the header streams ("Symbols", "ObjectNames", "Types", "DenormTables", "ExtensionTables",
// "Version", and the optional "Full Compile" and "Last Incr. Compile") and one storage per object
// type with one stream per object, named by the object's number. A record stream is a sequence of
// 16-bit symbol numbers; the reader is a cursor over one record at a time.
//
// Everything read from the file is checked: a damaged header fails Open with 26971, a record read
// past its end or naming a symbol that does not exist fails with 26973 (type, name) and keeps
// failing until the next OpenObj.
//
// The writer keeps the file's content in memory and writes the whole file at Close.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "datamgr/repository/ov_object.h"

namespace ov {
class CompoundFile;
}

inline constexpr uint32_t kCdfVersionInfoSize = 264;
inline constexpr uint32_t kCdfCompileInfoSize = 364;
inline constexpr uint32_t kCdfFormatVersion = 12;

// The "Version" record. Texts are zero-terminated.
struct COVCdfVersionInfo {
    uint32_t m_recordSize = kCdfVersionInfoSize;
    char m_firstText[128] = {};
    char m_versionText[128] = {};
    uint32_t m_formatVersion = kCdfFormatVersion;
};

// A compile record ("Full Compile", "Last Incr. Compile"). Texts are zero-terminated.
struct COVCdfCompileInfo {
    uint32_t m_recordSize = kCdfCompileInfoSize;
    uint32_t m_compileTime = 0;  // seconds since 1 January 1970
    char m_text1[128] = {};
    char m_text2[4] = {};
    char m_text3[32] = {};
    char m_text4[128] = {};
    char m_text5[32] = {};
    char m_text6[32] = {};
};

class COVCdf : public COVObject {
public:
    static constexpr size_t kBufferSize = 32000;

    COVCdf();
    ~COVCdf() override;
    COVCdf(const COVCdf&) = delete;
    COVCdf& operator=(const COVCdf&) = delete;

    // In multi-thread mode, the error object that the calling thread's model keeps for the
    // repository file (through the hook below).
    int GetMTErrorObj(COVObjectBase*& target) override;
    // Installed by the data manager when it runs multi-threaded: the calling thread's error
    // object for the repository file, or null.
    using MTErrorObjHook = COVObjectBase* (*)();
    static void SetMTErrorObjHook(MTErrorObjHook hook);

    // --- Reading ---------------------------------------------------------------------------
    // Opens a file and loads its header streams. readOnly 0 opens it for update (the writer).
    uint16_t Open(const std::string& fileName, int readOnly);
    uint16_t OpenRead(const std::string& fileName) { return Open(fileName, 1); }
    // Closes the open object and opens the named object's record.
    uint16_t OpenObj(const std::string& objName, const std::string& typeName);
    // The next symbol's text.
    uint16_t GetNextProp(std::string& value);
    // The next symbol as yes/no: a non-empty text sets flag to 1 when it begins with "Y" or "y",
    // else 0; an empty text leaves flag unchanged.
    uint16_t GetNextProp(int& flag);
    // The next symbol's leading decimal integer; an empty text leaves value unchanged.
    uint16_t GetNextIntProp(int& value);
    // The next symbol: a child type name or "NULL".
    uint16_t GetNextSubObj(std::string& typeName);
    // Reads the next symbol; 1 when it is "NULL" (0 also when the read fails).
    int GetObjMarker();
    // The text of a symbol; empty for a number that names none.
    std::string GetSymbol(uint16_t number) const;
    uint16_t CloseObj();
    // The whole stream of a (binary) object.
    uint16_t LoadBLOB(const std::string& objName, const std::string& typeName, std::string& bytes);
    // Object names of a type, one per call while non-zero; first != 0 restarts.
    int EnumObjects(int first, const std::string& typeName, std::string& objName);
    // Type names, one per call while non-zero; first != 0 restarts.
    int EnumTypes(int first, std::string& typeName);
    // Replaces tables' content with the denormalised table names.
    void GetDenormTables(CStringArray& tables) const;
    // Adds, per base table, a copy of its extension table names.
    void GetExtensionTables(std::map<std::string, CStringArray>& tables) const;
    // The records stay owned by the reader; null and 0 when absent.
    int GetFullCompileInfo(const COVCdfCompileInfo*& info) const;
    int GetIncrementalCompileInfo(const COVCdfCompileInfo*& info) const;
    // The incremental record when present, else the full one.
    int GetLastCompileInfo(const COVCdfCompileInfo*& info) const;
    int GetVersionInfo(const COVCdfVersionInfo*& info) const;
    int GetFileName(std::string& name) const;
    // Turns flushing on and flushes at once.
    uint16_t EnableFlushing();
    // Closes the file (the writer writes it first); 0, or 26970/26972 from the writer.
    uint16_t Close();

    bool IsOpen() const { return m_bFileOpen != 0; }
    // True when the open object has no symbol left.
    bool AtObjEnd();
    // The version record's format version; 0 when there is none.
    uint32_t GetFormatVersion() const;
    int GetSymbolCount() const { return m_nSymbolCount; }
    // What was wrong with the file when the last failure came from its content (for tools).
    const std::string& GetDetail() const { return m_detail; }

    // Milliseconds for the flush timing (a steady clock unless replaced, e.g. by a test).
    using TickSource = std::function<uint32_t()>;
    void SetTickSource(TickSource ticks);
    // How often the file and a type storage were opened (a flush keeps the file open and
    // releases the type storage).
    unsigned GetRootOpenCount() const { return m_rootOpens; }
    unsigned GetTypeStorageOpenCount() const { return m_typeOpens; }

    // --- Writing ---------------------------------------------------------------------------
    // A new file with the symbol "NULL", a version record and, when given, the full compile record
    // (size field 0 or 364). The file is written at Close.
    uint16_t Create(const std::string& fileName, const COVCdfCompileInfo* fullCompile,
                    const std::string& versionText, const std::string& firstText);
    // Opens an existing file for update and sets the version record's texts.
    uint16_t OpenUpdate(const std::string& fileName, const std::string& versionText,
                        const std::string& firstText);
    // Opens an existing file for update and sets the incremental compile record.
    uint16_t OpenCompile(const std::string& fileName, const COVCdfCompileInfo* incrementalCompile);
    // Closes the open object and starts the record of an object (replacing one of that name).
    uint16_t CreateObj(const std::string& objName, const std::string& typeName);
    // Appends one symbol (a property value, or "NULL" to end a child list).
    uint16_t WriteProp(const std::string& text);
    // Appends the symbol of a child's type name.
    uint16_t CreateSubObj(const std::string& typeName);
    uint16_t WriteBLOB(const std::string& objName, const std::string& typeName, std::string_view bytes);
    uint16_t DeleteBLOB(const std::string& objName, const std::string& typeName);
    void AddDenormTable(const std::string& table);
    void AddExtensionTable(const std::string& baseTable, const std::string& extensionTable);

private:
    uint16_t OpenRoot();
    uint16_t LoadHeaders();
    uint16_t LoadSymbols(std::string_view bytes);
    uint16_t LoadRecords();
    uint16_t LoadModel();
    uint16_t FlushStorage();
    uint16_t NextSymbol(uint16_t& number);
    uint16_t FailObj();
    bool ReadObjChunk(size_t count, std::string& chunk);
    bool ReadRootStream(const char* name, bool& present, std::string& bytes);
    bool ReadRootStream(const char* name, bool& present, std::string_view& view, std::string& holder, bool inPlace);
    void FlushWriteBuffer();
    uint16_t WriteFile();
    uint32_t ObjectNumber(const std::string& objName);
    // The number of a known object name; false when it has none.
    bool FindObjectNumber(std::string_view objName, uint32_t& number) const;
    void IndexObjectNames();
    void IndexObjectName(uint32_t number);
    void ClearNames();  // the object names and their index
    uint16_t EnterSymbol(const std::string& text, uint16_t& number);
    void Reset();

    // Fields in the order the design gives them.
    int m_bFlushEnabled = 1;
    int m_bObjOpen = 0;
    int m_bFileOpen = 0;
    int m_bObjReadMode = 1;
    int m_bReadOnly = 1;
    uint16_t m_bufPos = 0;
    std::string m_fileName;
    std::string m_currentType;
    std::set<std::string> m_denormTables;
    std::string m_enumObjType;            // EnumObjects position: the type and the last number
    uint32_t m_enumObjLast = 0;
    bool m_enumObjStarted = false;
    std::string m_enumTypeLast;           // EnumTypes position
    bool m_enumTypeStarted = false;
    std::map<std::string, CStringArray> m_extensionTables;
    uint32_t m_lastFlushTime = 0;
    int m_bufFill = 0;
    int m_openedSinceFlush = 0;
    int m_nSymbolCount = 0;
    std::string m_objectNameBytes;                // the "ObjectNames" stream when not viewed in the file
    std::deque<std::string> m_addedNames;         // names given since Open
    // The object names by number: the offset of the name's text in the names stream (the byte
    // before it its length), or kOtherName + its index in m_otherNames (a name of 255 bytes or
    // more, or one given since Open: views of the names stream or of m_addedNames).
    static constexpr uint32_t kOtherName = 0x80000000;
    std::string_view m_nameStream;
    std::vector<uint32_t> m_nameRefs;
    std::vector<std::string_view> m_otherNames;
    std::string_view ObjectName(uint32_t number) const {
        const uint32_t ref = m_nameRefs[number];
        if (ref & kOtherName) return m_otherNames[ref & ~kOtherName];
        const char* text = m_nameStream.data() + ref;
        return {text, static_cast<unsigned char>(text[-1])};
    }
    std::vector<uint32_t> m_nameSlots;  // open addressing: number + 1 and hash bits, 0 empty; at most 2/3 full
    std::unique_ptr<uint8_t[]> m_pBuffer;
    std::unique_ptr<COVCdfCompileInfo> m_pFullCompile;
    std::unique_ptr<COVCdfCompileInfo> m_pIncrCompile;
    std::unique_ptr<ov::CompoundFile> m_root;
    std::string m_symbolTexts;            // the "Symbols" stream when not viewed in the file
    std::string_view m_symbolStream;      // the "Symbols" stream
    const char* m_symbolTable = nullptr;  // its offsets of the texts from the text area (after the size)
    // Symbol number's text in the stream (number below the count).
    std::string_view StreamSymbol(uint16_t number) const {
        uint32_t offset;
        std::memcpy(&offset, m_symbolTable + 4 * size_t(number), sizeof offset);
        if constexpr (std::endian::native == std::endian::big) offset = __builtin_bswap32(offset);
        return m_symbolStream.data() + 4 + offset;
    }
    // Symbol number's text (number below the count), from the list or the stream.
    std::string_view SymbolText(uint16_t number) const {
        return m_bReadOnly ? StreamSymbol(number) : std::string_view(m_symbolList[number]);
    }
    std::unique_ptr<COVCdfVersionInfo> m_pVersion;
    CStringArray m_symbolList;            // update mode
    std::unordered_map<std::string, uint16_t> m_symbolNumbers;  // update mode
    std::map<std::string, std::vector<uint32_t>> m_types;  // object numbers in ascending order

    // The open object.
    std::string m_objName;
    uint32_t m_objStream = 0;             // id in the compound file (read-only mode)
    uint64_t m_objOffset = 0;             // bytes of the stream already in the buffer
    uint64_t m_objSize = 0;
    uint16_t m_objStatus = 0;             // sticky failure of the open object
    uint32_t m_typeStorage = 0;
    bool m_typeOpen = false;

    // Update mode: every type storage's streams, and other root streams kept as they are.
    std::map<std::string, std::map<std::string, std::string>> m_storages;
    std::map<std::string, std::string> m_otherStreams;
    std::string* m_pModelStream = nullptr;  // the open object's bytes (update mode)
    std::string m_detail;

    TickSource m_ticks;
    unsigned m_rootOpens = 0;
    unsigned m_typeOpens = 0;
};

// Reads the version text of a repository file into buffer like strncpy with length; returns
// length, or -1 when the file cannot be opened or has no version record.
extern "C" int GetQMFInfo(const char* fileName, char* buffer, int length);
