// COVUdfLoader, the client's application model: the object manager's model with the user
// interface attached. It answers the application methods that menus, toolbar buttons, scripts
// and the client invoke by name, hands the frame manager to the services that have a user
// interface, warms the definition caches and answers the scripts' user-interface requests
// (udf_loader.cpp, udf_loader_scripts.cpp).
#pragma once
#include <cstdint>
#include <string>

#include "objmgr/model/model.h"

class COVBitmapDef;
class COVDIB;
class COVFrameMgr;

class COVUdfLoader : public COVModel {
public:
    explicit COVUdfLoader(COVFrameMgr* frameMgr = nullptr) : m_pFrameMgr(frameMgr) {}
    COVFrameMgr* GetFrameMgr() const { return m_pFrameMgr; }
    void SetFrameMgr(COVFrameMgr* frameMgr) { m_pFrameMgr = frameMgr; }

    // The view menu list is forgotten with the session: the next menus number from 16300 again.
    // The status is also the model's error.
    uint16_t DisConnect() override;
    uint16_t Load(COVProductConfig* config) override;

    // --- Script requests (udf_loader_scripts.cpp): each answers the external number, the
    // internal one with its text on the model's error stack; 27051 without a frame manager.
    uint16_t ELActiveApplet(COVELAppletIface*& applet) override;
    uint16_t ELActiveControl(COVELControlIface*& control) override;
    uint16_t ELActiveBusObject(COVELBusObjIface*& busObj) override;
    uint16_t ELActiveBusComp(COVELBusCompIface*& busComp) override;
    uint16_t ELActiveViewName(std::string& name) override;
    // Among every applet made for the current view, hidden toggle partners included.
    uint16_t ELFindApplet(const std::string& name, COVELAppletIface*& applet) override;
    // No deliverable installs a telephony service object: null and 0.
    uint16_t ELGetCTIService(COVELCTIServiceIface*& service) override;
    uint16_t ELGetName(std::string& name) override;
    // Only a view the user may open (else 27057, as for an unknown view). Built at once, the
    // errors of the build come back to the script, not to a dialog: the first message's number,
    // every message's text one per line.
    uint16_t ELGotoView(const std::string& view, COVELBusObjIface* busObj, int async) override;
    uint16_t ELGotoApplet(COVELAppletIface* applet) override;
    // The input box with the main window disabled meanwhile; Cancel gives "".
    uint16_t ELInputBox(const std::string& prompt, const std::string& title, const std::string& initial, int x, int y,
                        std::string& result) override;
    // The type goes through the safe reading of box types; the text is plain text.
    uint16_t ELMsgBox(const std::string& text, unsigned int type, const std::string& title,
                      unsigned int& answer) override;
    uint16_t ELShowStatus(const std::string& text) override;

    // The service, given the frame manager when it has a user interface; the status is also
    // the model's error. No class of that name: 27022 with the name.
    uint16_t GetService(const char* name, COVService*& service) override;
    // The interface's error stack shown through the frame manager's error display.
    void ProcessError(COVELIface* iface) override;

    // Whether an application method is available now.
    virtual int CanInvokeMethod(const char* name);

    // The definitions of the configuration's preload views, their applets and the SQL
    // definitions of those applets' components loaded into the caches; errors are ignored.
    void PreloadViews();
    // The bitmap made into a picture the caller owns; null without data or when it does not load.
    COVDIB* CreateDIB(COVBitmapDef* bitmap);

    // The one argument text of "RunReport" and the service methods split into items: commas
    // separate, a double quote starts or ends a quoted part (commas in it are plain), two double
    // quotes in a quoted part stand for one, and the last item is always there, even empty.
    static CStringArray SplitArguments(const std::string& text);

    // The views behind the Screens menu's command ids: 16300 + n is entry n. The menus append to
    // it; a view shown at several places is in it once for each.
    CStringArray m_viewMenuList;

    // The output of "RunReport" when none is given, in the client's temporary folder.
    static constexpr const char* kDefaultReportFile = "OrvaneReport.orx";

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;

private:
    // The application methods (udf_loader.cpp): each with its availability test.
    struct AppMethod;
    static const AppMethod* FindMethod(const char* name);
    // The status set on the model's error stack (0 clears it) and its external number.
    uint16_t Finish(uint16_t status, const char* parameter = nullptr, COVObjectBase* source = nullptr);
    uint16_t RunReport(const CStringArray& args);
    uint16_t ServiceInvokeMethod(const CStringArray& args, std::string& result);
    uint16_t ServiceSetBusComp(const CStringArray& args);
    uint16_t ServiceStart(const CStringArray& args);
    uint16_t Reconnect(const CStringArray& args);
    void StartPimSync(const char* argument, int onlyAtStartup);

    COVFrameMgr* m_pFrameMgr;
};
