// COVSession: what the next start of the client restores: the saved threads of the history, the
// start-up view bookmark (with the last-view start-up choice) and each list applet's column
// layout. The frame manager makes it at start-up bound to itself and its history, fills it from
// the session file through the model and hands it back to the model at shut-down.
//
// The session file comes from outside: a read that refuses any part of it applies nothing, so
// the session (and its history) stay as they were.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/object.h"

class COVFLColStateArray;
class COVFrameMgr;
class COVPropertySet;
class COVThreadArray;
class COVViewBookmark;

class COVSession : public ov::Object {
    OV_DECLARE_SERIAL(COVSession)
public:
    using ColStateMap = std::map<std::string, std::unique_ptr<COVFLColStateArray>>;

    COVSession();
    // Neither is owned; either may be null.
    COVSession(COVFrameMgr* frameMgr, COVThreadArray* history);
    ~COVSession() override;
    COVSession(const COVSession&) = delete;
    COVSession& operator=(const COVSession&) = delete;

    std::unique_ptr<COVPropertySet> GetAsPropertySet(const char* name) const;
    // False, nothing applied, when a part of the set is refused.
    bool SetAsPropertySet(const COVPropertySet* set);
    // A schema word other than this class's fails the archive; nothing is applied unless all of
    // it reads.
    void Serialize(ov::Archive& archive) override;
    // The archive form on its own (no class tag), and reading it: false, nothing applied, for
    // damaged data or bytes after it.
    std::string ToBytes();
    bool FromBytes(std::string_view bytes, std::string* error = nullptr);

    // The stored columns of a list applet, or null.
    void GetFLColStateArray(const char* appletName, COVFLColStateArray*& array) const;
    // Replaces the columns stored under the name; null forgets them.
    void SetFLColStateArray(const char* appletName, std::unique_ptr<COVFLColStateArray> array);

    COVViewBookmark* GetViewBookmark() const { return m_pViewBookmark.get(); }
    void SetViewBookmark(std::unique_ptr<COVViewBookmark> bookmark);
    const ColStateMap& GetColStateMap() const { return m_colStates; }
    COVThreadArray* GetThreadArray() const { return m_pThreadArray; }
    COVFrameMgr* GetFrameMgr() const { return m_pFrameMgr; }

private:
    // What a read found, applied only once all of it was read.
    struct Loaded;
    void ReadArchive(ov::Archive& archive, Loaded& loaded);
    void Apply(Loaded& loaded);
    void Empty();

    COVFrameMgr* m_pFrameMgr = nullptr;
    COVThreadArray* m_pThreadArray = nullptr;
    std::unique_ptr<COVViewBookmark> m_pViewBookmark;
    ColStateMap m_colStates;
};
