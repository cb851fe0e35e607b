// COVReport, the base of every report engine: it binds the report to the current view's business
// object (with a bookmark to come back to) or to one of its own, readies the report's business
// components and the fields its definition names, has the main component export the data into
// the report data source, puts the view back, and starts the definition's preview program.
// Engines in plug-in libraries derive from it and use its members directly, so the members and
// the virtual operations keep their order. COVReportNotify shows the export's progress in the
// status bar.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/object_base.h"
#include "objmgr/buscomp/bus_comp_notify.h"
#include "platform/core/object.h"

class COVBOBookmark;
class COVBusComp;
class COVBusObj;
class COVFrameMgr;
class COVModel;
class COVReportDef;
class COVSubReportDef;

// The report's messages: a field the component lacks, the observer refused, the preview that
// could not start for want of memory or processes, or for another reason.
inline constexpr uint16_t OVMSG_REPORT_NO_FIELD = 27366, OVMSG_REPORT_NO_PROGRESS = 21488,
                          OVMSG_REPORT_NO_RESOURCES = 21549, OVMSG_REPORT_NOT_STARTED = 21497;

// The output of SaveAs.
enum EnumReportViewerCommands : int { OV_REPORT_DEFAULT = 2, OV_REPORT_HTML = 3, OV_REPORT_RTF = 4 };

class COVReportNotify : public COVBusCompNotify {
public:
    explicit COVReportNotify(COVFrameMgr* frameMgr) : m_pFrameMgr(frameMgr) {}
    // The text in status pane 0; a progress raised while the bar is being updated is dropped.
    void NotifyLongOpProgress(const char* text) override;

    int m_bBusy = 0;
    COVFrameMgr* m_pFrameMgr;
};

class COVReport : public ov::Object {
    OV_DECLARE_DYNCREATE(COVReport)

public:
    COVReport();
    // Deletes the component map (not releasing what it holds) and the bookmark, and the observer
    // after unregistering it when it is still registered.
    ~COVReport() override;
    COVReport(const COVReport&) = delete;
    COVReport& operator=(const COVReport&) = delete;

    virtual uint16_t ActivateRptFields(COVBusComp* busComp, CStringArray& fields, int& activated);
    virtual uint16_t ActivateSubRptFields(COVSubReportDef* subReport);
    // 0 without a definition. A definition without a data source takes the configuration's
    // report data source.
    virtual int Create(COVReportDef* definition, COVFrameMgr* frameMgr);
    // The export's status (shown already), after the view or the report's own object is put back.
    virtual uint16_t ExportData();
    // 1 when the data can be exported; 0 after a failure, shown, with what was set up put back.
    virtual int Initialize();
    // Starts the definition's command line; always 0 (a failure is shown).
    virtual uint16_t Preview();
    virtual uint16_t Print();
    virtual uint16_t SaveAs(const char* fileName, EnumReportViewerCommands command);
    virtual uint16_t SendReport(const char* text);
    // Closes the model's open export connection to the definition's data source.
    virtual void UnlockDataSource();
    virtual uint16_t CreateBookmark();
    virtual uint16_t RestoreBookmark();

    void ClearStatusMessage();

protected:
    // The sub-reports' components' notifications off (disable 1) or on, depth first; a component
    // the map lacks ends the walk. 0.
    uint16_t GetSubReportBCs(std::vector<std::unique_ptr<COVSubReportDef>>& subReports, int disable);

    // Members in their order.
    int m_bActivated = 0;
    int m_bStartMinimized = 0;
    uint16_t m_nRegistration = 0;
    std::unique_ptr<std::map<std::string, COVBusComp*>> m_pBusCompMap;
    std::unique_ptr<COVBOBookmark> m_pBookmark;
    COVBusComp* m_pBusComp = nullptr;
    COVBusObj* m_pBusObj = nullptr;
    COVFrameMgr* m_pFrameMgr = nullptr;
    std::unique_ptr<COVReportNotify> m_pNotify;
    COVModel* m_pModel = nullptr;
    COVReportDef* m_pReportDef = nullptr;
    std::string m_strCurrentRecordId;

private:
    // Initialize's failure: shown (the frame manager's own error, else the source's) and what
    // was set up put back. 0.
    int Fail(COVObjectBase* source);
    // The preview's argument vector, its program resolved in the program folder; false when
    // the program is not a plain name or path of that folder, or is no program there.
    static bool PreviewArguments(const std::string& commandLine, std::vector<std::string>& argv);
    bool m_bRegistered = false;
};
