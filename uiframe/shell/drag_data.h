// The drag object: which view, applet, business object and component dragged records came from,
// their row ids, a description and the chain of parent records. It travels as the object data of
// bookmark files, so its reader takes outside bytes: every count and string is bounded by the
// bytes left, only parent records are taken by class tag, and an object that fails to read is
// emptied.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/file_object.h"
#include "platform/core/object.h"

class COVFrame;
class COVFrameMgr;

class COVParentInfo : public ov::Object {
    OV_DECLARE_SERIAL(COVParentInfo)
public:
    COVParentInfo() = default;
    COVParentInfo(std::string busComp, std::string rowId)
        : m_strBusComp(std::move(busComp)), m_strRowId(std::move(rowId)) {}
    ~COVParentInfo() override;
    void Serialize(ov::Archive& archive) override;

    std::string m_strBusComp;
    std::string m_strRowId;
};

class COVInternalDragData : public ov::Object {
    OV_DECLARE_SERIAL(COVInternalDragData)
public:
    static constexpr uint16_t kVersion = 1;
    COVInternalDragData();
    ~COVInternalDragData() override;

    // Record count 0, the names and the description "Undefined", no ids, no parents flag; the
    // business object's name and the parent list stay.
    void Empty();
    void FreeParentInfo();
    // Writing empties the parent list once it is stored. Reading takes schema 0 (no parents) or
    // 1; anything it refuses fails the archive and leaves the object emptied, with no parents.
    void Serialize(ov::Archive& archive) override;
    // The archive form, and a read of outside bytes: false (the object emptied) when the bytes
    // are refused; bytes after the object are left for the caller.
    std::string ToBytes();
    bool FromBytes(std::string_view bytes, size_t* used = nullptr);
    // FromBytes of the file's bytes from its position (at most 16 MB), the file moved back there.
    bool FromFile(ov::FileObject& file);

    // The default file name of the applet's bookmark file: message 22529 over the current view's
    // thread title (cut at its first character not allowed in a file name) and thread field
    // value; else string 25022, a blank and the applet's component name.
    static void SetDragObjFileName(COVFrameMgr* frameMgr, COVFrame* applet, int, std::string& out);

    int32_t m_nRecordCount = 0;
    std::string m_strViewName;
    std::string m_strAppletName;
    std::string m_strBusObjName;
    std::string m_strBusCompName;
    std::vector<std::string> m_rowIds;
    std::string m_strDescription;
    int32_t m_bHasParents = 0;
    std::vector<std::unique_ptr<COVParentInfo>> m_parents;  // nearest first
    uint16_t m_nVersion = kVersion;
};
