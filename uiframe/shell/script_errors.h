// While a view is built or a drill-down runs on behalf of a script, the errors the frame manager
// would show go back to the script instead of a dialog: the collector is the frame manager's
// error handler for its lifetime (the one before is put back after).
#pragma once
#include <cstdint>
#include <string>

#include "uiframe/shell/frame_mgr.h"

class COVScriptErrorCollector {
public:
    explicit COVScriptErrorCollector(COVFrameMgr* frameMgr);
    ~COVScriptErrorCollector();
    COVScriptErrorCollector(const COVScriptErrorCollector&) = delete;
    COVScriptErrorCollector& operator=(const COVScriptErrorCollector&) = delete;

    // The first error shown as one message on target: its first message's number, the texts of
    // all its messages one per line. 1, or 0 when nothing was shown.
    int Deliver(COVObjectBase& target) const;
    uint16_t GetCode() const { return m_nCode; }
    const std::string& GetText() const { return m_strText; }

private:
    static void Collect(COVObjectBase* shown, void* self);

    COVFrameMgr* m_pFrameMgr;
    COVFrameMgr::ErrorHandler m_pfnPrevious = nullptr;
    void* m_pPreviousData = nullptr;
    uint16_t m_nCode = 0;
    std::string m_strText;
};
