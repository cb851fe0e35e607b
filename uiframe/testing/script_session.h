// The fixture of the client model's, the scripts' and the reports' tests: the desk session on
// the sample with fixtures/scripts.rdef (built into build/uiframe/fixtures/scripts.rep and
// scripts.db, the application "Orvane Script Desk"), the Basic engine configured as the test
// engine's library "basicmech.dll", a status bar of two panes, and the recording classes its
// definitions name: the applet COVTestScriptFrame, the report engine COVTestRecordingReport and
// a service that records what it is asked (COVTestRecordingService), each writing to a journal.
#pragma once
#include <string>
#include <vector>

#include "uiframe/applets/frame.h"
#include "uiframe/exchange/report.h"
#include "uiframe/shell/documents.h"
#include "uiframe/testing/desk_session.h"

class COVELIface;
class COVELMechInst;

namespace ovui {
class StatusBar;
}

namespace uiframe::test {

// What the recording classes did, in order: "<applet> ran <method>", "<applet> pre <query>" and
// "post", "report <call> ...", "service <name> <call> ...".
std::vector<std::string>& ScriptJournal();

class ScriptSession : public DeskSession {
protected:
    void SetUp() override;
    void TearDown() override;
    const char* Fixture() const override { return "scripts"; }
    const char* Application() const override { return "Orvane Script Desk"; }
    void Configure(COVProductConfig& config) override;

    // The journal of the Basic engine's peers: what each was asked, one line each.
    static std::string EngineJournal();
    static void ClearEngineJournal();
    // How often the engine was asked for the event since the journal was cleared.
    static int Asked(const std::string& event);
    // A peer of the Basic engine that refuses deletion, as a running script's holds the object;
    // let go at the end of the test.
    void Hold(COVELIface* iface);

    ovui::StatusBar* status = nullptr;

private:
    std::vector<COVELMechInst*> m_held;
};

}  // namespace uiframe::test

// The fixture's applet: it queries its component when asked to show its data, writes values
// through the component, records the methods it runs and the named queries it hears of.
class COVTestScriptFrame : public COVFrame {
    OV_DECLARE_DYNCREATE(COVTestScriptFrame)

public:
    void Populate() override;
    void SetFieldValue(COVFieldItem* item, const char* text, int& ok) override;
    void OnPreExecNamedQuery() override;
    void OnPostExecNamedQuery() override;

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
};

// The report engine that records its calls, every one a success.
class COVTestRecordingReport : public COVReport {
    OV_DECLARE_DYNCREATE(COVTestRecordingReport)

public:
    int Initialize() override;
    uint16_t SaveAs(const char* fileName, EnumReportViewerCommands command) override;
    uint16_t Print() override;
    uint16_t Preview() override;
};

// A service registered under a test's name: it records its start and methods; a method named
// "Refuse" fails with 27243.
class COVTestRecordingService : public COVUIService {
    OV_DECLARE_DYNCREATE(COVTestRecordingService)

public:
    // A new one registered with the model under that name.
    static COVTestRecordingService* Register(const char* name, COVModel* model);
    uint16_t Start(const char* arguments) override;

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
};
