// Binary values: a byte buffer with one read/write position. The canonical text carries the bytes
// in Base64 after the prefix "-b64-", packed in the PKWARE implode format when that makes them
// shorter:
//   -b64-0--                    no bytes
//   -b64-<n>-<base64>-          n bytes as they are
//   -b64-PK<d>-<n>-<base64>-    n packed bytes, dictionary of d KiB
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "common/datum.h"

inline constexpr uint16_t OVMSG_BLOB_BAD_ARGS = 26876;   // Write without bytes
inline constexpr uint16_t OVMSG_BLOB_MALFORMED = 26877;  // unreadable text, or unpacking failed
inline constexpr uint16_t OVMSG_BLOB_NO_MEMORY = 26878;  // Write could not grow the buffer
inline constexpr uint16_t OVMSG_BLOB_SHORT = 26879;      // text cut off or fewer bytes than declared

class COVBLOB : public COVDatum {
    OV_DECLARE_DYNCREATE(COVBLOB)
public:
    // Unpacking a packed text stops beyond this many bytes unless a field limit is set.
    static constexpr int32_t kDefaultUnpackLimit = 64 * 1024 * 1024;

    COVBLOB();
    // Takes a copy of other's bytes in a buffer of exactly their length, position 0.
    COVBLOB(const COVBLOB& other);
    ~COVBLOB() override;

    // From a COVBLOB (a copy of its bytes) or a COVString (its text parsed); else 27312.
    uint16_t Assign(const COVDatum& other) override;
    int CanAssign(const COVDatum& other) const override;
    // The same as Assign: binary values carry no display format.
    uint16_t Copy(const COVDatum& other) override;
    // The canonical text; "???" when packing fails.
    void GetAsString(std::string& text) const override;
    // Parses the canonical text; on failure the value holds no bytes.
    uint16_t SetAsString(const char* text) override;

    // Writes count bytes at the position; a write at position 0 starts the value afresh, a later
    // one cuts the value behind the written bytes.
    uint16_t Write(const void* buffer, int count);
    // Copies up to count bytes from the position and advances it; the number copied.
    int Read(void* buffer, int count);
    void Rewind() { m_nPosition = 0; }

    int GetDataLength() const { return m_nLength; }
    // The bytes, still owned by the value; null when it has none.
    const uint8_t* GetDataPointer() const { return m_pData.get(); }
    int GetCapacity() const { return m_nCapacity; }
    int GetPosition() const { return m_nPosition; }

    // The most bytes a packed text may unpack to, such as the length limit of the field the value
    // is read for; 0 or less restores kDefaultUnpackLimit.
    void SetUnpackLimit(int32_t bytes);
    int32_t GetUnpackLimit() const { return m_nUnpackLimit; }

private:
    void FreeData();
    // Takes a copy of other's bytes; false when it has none or the copy cannot be allocated.
    bool CopyBytes(const COVBLOB& other);
    uint16_t ParseFail(uint16_t number);

    std::unique_ptr<uint8_t[]> m_pData;
    int32_t m_nCapacity = 0;
    int32_t m_nLength = 0;
    int32_t m_nPosition = 0;
    int32_t m_nUnpackLimit = kDefaultUnpackLimit;
};
