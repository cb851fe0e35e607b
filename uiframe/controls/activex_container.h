// COVActiveXContainer: a child window that hosts one embedded control. It makes the control
// inside itself from a binary value (the 16-byte class id, then the compound-file image of the
// control's saved state, if any) or from the user's choice in the insert-control prompt, saves
// it back into such a value, describes its properties, methods and events by name (COVEventInfo)
// and reads, writes and calls them with texts. The control's events and the change of one
// watched property go to the applet that is its parent. Every call into the control is guarded:
// whatever the control throws counts as a failure. Messages 20494 to 20505 are shown through the
// frame manager when there is one.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/object_base.h"
#include "platform/core/object.h"
#include "platform/core/variant.h"
#include "platform/ui/dialog.h"
#include "platform/ui/embedded_control.h"
#include "platform/ui/window.h"

namespace ov {
class CompoundFileWriter;
}

class COVBLOB;
class COVActiveXEvents;
class COVFrameServices;

// One member of a control: a property, a method or an event.
class COVEventInfo : public COVObjectBase {
public:
    static constexpr int kReadOnly = 1, kWriteOnly = 2;

    // names: the member's own name first, then its parameters'; paramTypes for functions.
    COVEventInfo(long dispId, const CStringArray& names, int type, const std::vector<uint16_t>* paramTypes);

    long m_lDispId;
    std::string m_strName;
    int m_nType;      // a property's type; a method's or event's return type
    int m_nFlags = 0;
    int m_nCount;     // parameters, or predefined values of a property that has them
    CStringArray m_astrNames;            // parameter names, or the predefined values' names
    std::vector<uint16_t> m_aTypes;      // parameter types
    std::vector<ov::Variant> m_aValues;  // predefined values, in the order of their names
};

class COVActiveXContainer : public ovui::Window, public ov::Object, private ovui::ControlSink {
    OV_DECLARE_DYNCREATE(COVActiveXContainer)

public:
    // The control's own window's id inside the host.
    static constexpr uint32_t kControlId = 1;

    COVActiveXContainer();
    ~COVActiveXContainer() override;

    // The host window and its control: 1, or 0 (reported) with the object left to the caller.
    int Create(COVFrameServices* mgr, uint32_t style, const ovui::Rect* rect, ovui::Window* parent, uint32_t id,
               COVBLOB* state, int keep);
    // The control saved into value: 1; 0 for a null value, a control without an object, or a
    // storage that cannot be made (nothing written then).
    int GetBlob(COVBLOB* value);
    const std::string& GetClassName();
    // The control's automation interface, null without one.
    ovui::EmbeddedControl* GetIDispatch();
    int RegisterNotifyPropChanged(const std::string* property);
    int ShowPropSheet(const std::string* title);

    // The automation model: 1 or 0.
    int GetPropList(CStringArray* names);
    int GetMethodList(CStringArray* names);
    int GetEventList(CStringArray* names);
    int GetPropAttrs(const std::string* name);
    int GetPropValueList(const std::string* name, CStringArray* values);
    int GetMethodArgs(const std::string* name, CStringArray* names, CStringArray* types);
    int GetEventArgs(const std::string* name, CStringArray* names, CStringArray* types);
    int GetProp(const std::string* name, std::string* value);
    int SetProp(const std::string* name, const std::string* value);
    int CallMethod(const std::string* name, const CStringArray* args);

    const ovui::ClassId& GetClassId() const { return m_clsid; }
    ovui::EmbeddedControl* GetControl() const { return m_pControl.get(); }
    COVActiveXEvents* GetApplet() const { return m_pFrame; }

    // The text of a value and the value of a text, as the model converts them.
    static bool TextFromValue(const ov::Variant& value, std::string& text);
    static ov::Variant ValueFromText(const std::string& text, int type);
    static const char* TypeName(int type);

    // Makes the storage GetBlob saves into (a test replaces it); null when none can be made.
    static std::unique_ptr<ov::CompoundFileWriter> (*sm_pfnNewStorage)();

protected:
    void onSize(int cx, int cy) override;
    void onDestroy() override;
    void onNcDestroy() override;

private:
    bool controlEvent(long dispId, const std::vector<ov::Variant>& args) override;
    bool controlPropChanged(long dispId) override;

    bool CreateControl(const std::string* image);
    void FreeCtrl();
    int ReadTypeInfo();
    void Report(uint16_t number, const CStringArray& parameters = {});
    // The member named name (any case) of the list; reported with missing when there is none.
    COVEventInfo* Find(std::vector<std::unique_ptr<COVEventInfo>>& list, const std::string* name, uint16_t missing);
    int GetArgs(std::vector<std::unique_ptr<COVEventInfo>>& list, const std::string* name, uint16_t missing,
                CStringArray* names, CStringArray* types);
    static int ListNames(const std::vector<std::unique_ptr<COVEventInfo>>& list, CStringArray* names);
    // A guarded call into the control: -1 for what it throws.
    int32_t Invoke(long dispId, ovui::InvokeKind kind, const std::vector<ov::Variant>& args, ov::Variant* result,
                   unsigned& argErr);

    std::vector<std::unique_ptr<COVEventInfo>> m_aEvents, m_aMethods, m_aProps;
    std::string m_strClassName;
    int m_bKeepObject = 0;
    ovui::ClassId m_clsid{};
    ovui::EmbeddedControl* m_pDispatch = nullptr;
    std::unique_ptr<ovui::EmbeddedControl> m_pControl;
    std::unique_ptr<ovui::EmbeddedControl> m_pGone;  // released while the window goes
    bool m_bDestroying = false;
    COVFrameServices* m_pFrameMgr = nullptr;
    COVActiveXEvents* m_pFrame = nullptr;
    int m_bWatching = 0;
    long m_lWatchedId = 0;
};

// The insert-control prompt: the registered controls by name; OK or a double click gives the
// chosen one's class id.
inline constexpr uint16_t OVDLG_INSERT_CONTROL = 11481;
inline constexpr uint32_t OVIDC_INSERT_CONTROL_LIST = 11761;

class COVInsertControlDlg : public ovui::Dialog {
public:
    explicit COVInsertControlDlg(ovui::Window* parent = nullptr);
    ~COVInsertControlDlg() override;

    const ovui::ClassId& GetClassId() const { return m_clsid; }

protected:
    bool onInitDialog() override;
    void onOK() override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;

private:
    struct Shown {
        std::string name;
        ovui::ClassId clsid;
    };
    std::vector<Shown> m_shown;
    ovui::ClassId m_clsid{};
};
