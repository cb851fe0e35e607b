// COVFrame, the applet base: a form view (template 11450) that shows one business component of
// the current view's business object. The frame manager creates an applet by its class name and
// calls Create, which makes the applet's child frame, document and form, binds the component
// (DeclareFrame) and makes one child window per control (InitializeFrame). Every applet kind of
// the framework and of the plug-ins derives from it, so its virtual operations keep their order.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/udf_applet.h"
#include "platform/core/object.h"
#include "platform/ui/colors.h"
#include "platform/ui/form_view.h"
#include "platform/ui/geometry.h"
#include "platform/ui/system.h"
#include "uiframe/controls/activex_events.h"

namespace ov {
class FileObject;
}
namespace ovui {
class ChildFrame;
class DataExchange;
class DataObject;
class DropTarget;
class Menu;
struct Message;
}  // namespace ovui

class COVAlphaTabBar;
class COVBusComp;
class COVDatum;
class COVDrilldownDef;
class COVDIB;
class COVDrillDownField;
class COVTipWnd;
class COVELAppletImpl;
class COVFieldItem;
class COVFrameBookmark;
class COVAppletHost;
class COVFrameMgr;
class COVFrameNotify;
class COVInternalDragData;
class COVPopup;
class COVUIField;
class COVVelmorDoc;

class COVFrame : public ovui::FormView, public ov::Object, public COVActiveXEvents {
    OV_DECLARE_DYNCREATE(COVFrame)

public:
    // The template of every applet's form, and the form's id in its child frame.
    static constexpr uint16_t kTemplateId = 11450;
    static constexpr uint32_t kFormId = 59648;
    static constexpr unsigned kFirstControlId = 6000;

    COVFrame();
    ~COVFrame() override;

    // The creation context every applet's document comes from (the client's document template).
    static void SetCreateContext(const ovui::CreateContext& context);
    // The accelerator of a caption: the letter after its first "&", in upper case; 0 and key 0
    // otherwise (a second "&", no letter, an empty or null text).
    static int FindAccelKey(const char* caption, unsigned& key);
    static int FindAccelKey(const std::string& caption, unsigned& key) { return FindAccelKey(caption.c_str(), key); }
    static const ovui::CreateContext& GetCreateContext();

    // --- 1 ----------------------------------------------------------------------------------
    virtual void KillFrame();
    virtual int Create(const char* name, ovui::Window* parent, COVFrameMgr* frameMgr);
    // --- 2: notifications (frame_data.cpp) ------------------------------------------------------
    virtual void NotifyBeginLongOp();
    virtual void NotifyBeginNotifys() { m_bInNotifyBracket = 1; }
    virtual void NotifyBeginQuery();
    virtual void NotifyChangeSelection() {}
    virtual void NotifyDeleteRecord(int first, int);
    virtual void NotifyEndLongOp();
    virtual void NotifyEndNotifys() { m_bInNotifyBracket = 0; }
    virtual void NotifyEndQuery();
    virtual void NotifyExecute() {}
    virtual void NotifyGeneric(const char*, const CStringArray&) {}
    virtual void NotifyLongOpProgress(const char* text);
    virtual void NotifyNewData(COVFieldItem* item);
    virtual void NotifyNewData(const char* field);
    virtual void NotifyNewData();
    virtual void NotifyNewFieldList() {}
    virtual void NotifyNewActiveField(const char* field, const char* text);
    virtual void NotifyNewActiveField(COVFieldItem* item, const char* text);
    virtual void NotifyNewActiveRow();
    virtual void NotifyNewQuerySpec(COVFieldItem* item);
    virtual void NotifyNewQuerySpec(const char* field);
    virtual void NotifyNewQuerySpec();
    virtual void NotifyNewRecord(int);
    virtual void NotifyNewRecordData();
    virtual void NotifyNewSelection(int) {}
    virtual void NotifyNoData();
    virtual void NotifyPickRequired(const char* field);
    virtual void NotifyScrollData(int);
    virtual void NotifySelModeChange(int) {}
    virtual void NotifyChangedRow();
    // --- 3 ----------------------------------------------------------------------------------
    virtual int DeclareFrame(COVUdfFrame* def);
    virtual int InitializeFrame();
    virtual void RemoveBusComp(int undoQuery);
    // --- 4: the record and query actions (frame_actions.cpp) --------------------------------------
    virtual void OnActionsAddrecord() {}
    virtual void OnActionsBasedOnLast();
    virtual void OnActionsCalculateTotal() {}
    virtual void OnActionsCancelQuery();
    virtual void OnActionsCancelRecord();
    virtual void OnActionsClear();
    virtual void OnActionsClearScreen();
    virtual void OnActionsDeleteitem();
    virtual void OnActionsDeletelist();
    // The moves answer the component's status, 0xFFFF when nothing was done.
    virtual uint16_t OnActionsFirstrecord();
    virtual uint16_t OnActionsLastrecord();
    virtual void OnActionsNewrecord();
    virtual uint16_t OnActionsNextrecord();
    virtual uint16_t OnActionsNextset();
    virtual void OnActionsPickrecord() {}
    virtual uint16_t OnActionsPreviousrecord();
    virtual uint16_t OnActionsPreviousset();
    virtual void OnActionsRedo();
    virtual void OnActionsRefresh();
    virtual void OnActionsSave() {}
    virtual void OnActionsSortOne(int) {}
    virtual void OnActionsSortDlg() {}
    virtual void OnActionsUndo();
    virtual void OnActionsUpdate() {}
    virtual void NewQuery();
    virtual void RefineQuery();
    virtual void ExecuteQuery();
    // --- 5 ----------------------------------------------------------------------------------
    // The applet's keys (frame_edit.cpp): 1 when the message was consumed.
    virtual int CheckDialogMessage(ovui::Message* msg);
    virtual int IsChart() const { return 0; }
    // Moves and resizes the controls for the applet size (the rectangle the frame manager gives
    // the applet's child frame), keeping the current layout or fitting the definition's.
    virtual void SizeToFit(ovui::Size& size, int keep, int toDefinition);
    // Drill-downs (frame_methods.cpp).
    virtual int CanNavigate(COVDrillDownField* drillDown);
    virtual void ClearDrillDowns();
    virtual int GetDefaultDrillDown(COVDrillDownField*& field);
    virtual int Navigate(COVDrillDownField* drillDown, int async);
    virtual int OnCreatePopup(COVFieldItem*) { return 0; }
    virtual void PrepareContextMenu(ovui::Menu& menu);
    virtual void PrepareDrillDownMenu(ovui::Menu& menu);
    virtual void Populate();
    virtual int PostChangesToBC(int commit);
    virtual int HandleBCWriteError(int&) { return 0; }
    virtual void SetVisible(int visible);
    virtual void ClearFrame();
    virtual int CanSort() { return 0; }
    virtual int CanUpdate(COVFieldItem* item);
    virtual void CanCalculateTotal(int& can, int& on) { can = on = 0; }
    // The focused control and kind, not marked active; a new bookmark when none is given.
    virtual void CreateBookmark(std::unique_ptr<COVFrameBookmark>& bookmark);
    // A bookmark marked active activates the applet and focuses its form control.
    virtual void GotoBookmark(COVFrameBookmark* bookmark);
    virtual void OnPostExecNamedQuery() {}
    virtual void OnPreExecNamedQuery();
    // 0 when the change is refused (a record that cannot be written keeps the applet active).
    virtual int SetFrameActive(int active, COVFrame* other);
    virtual int SetFieldActive(COVFieldItem* item);
    virtual int StoreFieldData(COVFieldItem* item);
    virtual void SetFrameTitle(const char* title);
    virtual void GetFrameTitle(std::string& title);
    virtual void ProcessError();
    virtual void FieldValue(COVFieldItem* item, COVDatum& value, int fromWorkSet);
    virtual void FieldValue(COVFieldItem* item, std::string& value, int fromWorkSet);
    virtual void SetFieldValue(COVFieldItem* item, const char* value, int& ok);
    virtual void SetSearchSpec(COVFieldItem* item, const char* spec, int& ok);
    virtual void GetSearchSpec(COVFieldItem* item, std::string& spec);
    virtual void SizeFrameTitle(ovui::Size& size);
    virtual int ShowItem(int id, int show);
    virtual int ShowItem(const char* controlName, int show);
    virtual int Synchronize(COVFrame* other, int both);
    virtual int EnableItem(int id, int enable);
    virtual int EnableItem(const char* controlName, int enable);
    virtual int CanInvokeMethod(const char* name);
    virtual void UpdateTrackText(int mode);
    virtual void SetTrackText(const char* text);
    virtual void SaveFramePreference() {}
    virtual int SetFirstEditableControlFocus();
    virtual int HasRedo();
    virtual int HasUndo();
    virtual int IsMultiRecSelected() { return 0; }
    // An embedded control's event to the script (its control name, the event, the arguments): 1,
    // or 0 without the control's item or a script object, or when the script failed (shown).
    int EventActiveX(const std::string& event, CStringArray& args, ovui::Window* control) override;
    // The watched property of an embedded control bound to a field, read from the host and stored
    // into the field: 1, or 0 (the error shown).
    int EventActiveXPropChanged(ovui::Window* control) override;
    virtual int AcceptDragObject(const char*, int, ovui::DataObject*, ovui::Point) { return 0; }
    virtual int AcceptDropHere(ovui::Point, ovui::DataObject*) { return 0; }
    // The dragged records into the drag object: names, parents, ids (at most 100; more shows
    // 21713 and answers it).
    virtual uint16_t CollectDragData(COVInternalDragData* data);
    virtual uint16_t DoPasteItem(ov::FileObject*, COVInternalDragData*, ovui::Point, ovui::DataObject*, int) { return 0; }
    virtual void SetDragDescription(const char* text) { m_strDragDescription = text ? text : ""; }
    virtual int CanClear();
    virtual int CanCopy();
    virtual int CanCut();
    virtual int CanPaste();
    virtual int CanPrintAll();

protected:
    // --- 6 ----------------------------------------------------------------------------------
    virtual void DoDataExchange(ovui::DataExchange& dx, COVFieldItem* item);
    // The frame round the client area, in the active or inactive colour.
    virtual void DoPaint(ovui::Painter& painter);
    // The commands of the control windows by item type (frame_edit.cpp); non-zero: handled.
    virtual int OnActiveXCommand(COVFieldItem* item, ovui::Window* control, uint32_t code);
    virtual int OnButtonCommand(COVFieldItem* item, ovui::Window* control, uint32_t code);
    virtual int OnCheckboxCommand(COVFieldItem* item, ovui::Window* control, uint32_t code);
    virtual int OnComboboxCommand(COVFieldItem* item, ovui::Window* control, uint32_t code);
    virtual int OnDateCommand(COVFieldItem* item, ovui::Window* control, uint32_t code);
    virtual int OnDetailCommand(COVFieldItem* item, ovui::Window* control, uint32_t code);
    virtual int OnEditCommand(COVFieldItem* item, ovui::Window* control, uint32_t code);
    virtual int OnImageCommand(COVFieldItem* item, ovui::Window* control, uint32_t code);
    virtual int OnMleCommand(COVFieldItem* item, ovui::Window* control, uint32_t code);
    virtual int OnMultiValueCommand(COVFieldItem* item, ovui::Window* control, uint32_t code);
    virtual int OnNumberCommand(COVFieldItem* item, ovui::Window* control, uint32_t code);
    virtual int OnPickListCommand(COVFieldItem* item, ovui::Window* control, uint32_t code);
    // The alpha tab bar's quick query (ids 11000-11099 and 11350); 0: not a tab of the bar.
    virtual int OnAlphaTabBarCommand(COVFieldItem* item, unsigned id);
    virtual int OnRadioButtonCommand(COVFieldItem* item, ovui::Window* control, uint32_t code);

public:
    // The record buffer's size for the applet's height (list applets keep one).
    virtual void CalculateAndSetWorkSetSize() {}
    virtual void CheckToggleField();

protected:
    // The table of methods (frame_methods.cpp).
    virtual uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result);
    // The window of one field item (types without a window give null); a subclass may replace
    // the windows of chosen kinds. Null for a window that could not be made.
    virtual ovui::Window* CreateItemWindow(COVFieldItem& item, uint32_t exStyle, bool& failed);

public:
    // --- 7: on the child frame that holds the applet ---------------------------------------------
    int ShowWindow(int cmd);
    void UpdateWindow();
    void MoveWindow(const ovui::Rect& rect, int repaint);
    void MoveWindow(int x, int y, int cx, int cy, int repaint);
    COVVelmorDoc* GetDocument() const;

    // --- Plain operations ---------------------------------------------------------------------
    void AddField(COVUdfField* def);
    COVFieldItem* GetFieldItem(ovui::Window* window) const;
    COVFieldItem* GetFieldItem(unsigned id) const;
    COVFieldItem* GetFieldItem(const char* controlName) const;
    ovui::Window* GetFieldItemWnd(COVFieldItem* item) const;
    ovui::Window* GetFieldItemWnd(const char* controlName) const;
    int EnumFieldItems(int restart, COVFieldItem*& item);
    unsigned GetNextControlId() { return m_nNextControlId++; }
    ovui::Color GetBackgroundColor() const { return m_bkColor; }
    int IsFrameActive() const { return m_bActive; }
    COVELAppletImpl* GetELImpl() const { return m_pELImpl; }
    void SetELImpl(COVELAppletImpl* impl);
    // Every event may have a handler again, and every control asks its script object again.
    void ELMechChanged();
    const std::string& GetLocalString(uint16_t id) const;
    int IsLocalString(const char* text, uint16_t id) const;
    int EnumUserProps(int restart, std::string& name, std::string& value, size_t& position);
    uint16_t SetupScript();
    void SetupHideViews();
    void ChooseGoodFonts();
    // Logs each button or static text wider than its window to the label check log.
    void CheckFrameTextSize(const char* logName);
    // An accelerator command (11369-11395, the letter + 11304): the first push button whose
    // accelerator it is runs its method; without one, a warning beep.
    void OnAccelKey(unsigned id);
    static constexpr uintptr_t kToolTipTimer = 334;
    static constexpr uint32_t kToolTipDelay = 500, kToolTipShown = 5000;
    // The tip being shown, or null.
    COVTipWnd* GetToolTipWnd() const { return m_pToolTipWnd; }
    unsigned GetToolTipId() const { return m_nToolTipId; }

    // --- Display and editing (frame_data.cpp, frame_edit.cpp) ---------------------------------------
    void GetTrackText(std::string& text) const { text = m_strTrackText; }
    // Whether the active field editor's text was changed by the user.
    int IsCurrentFieldModified();
    void SelectCurrentField();
    // A typed text of the item written: its criterion in query mode, else its stored form once
    // the query ran (21550 for a text that does not read, the item shown again). 1: stored.
    int StoreText(COVFieldItem* item, const std::string& text);
    // save 1 keeps the active editor's typed text, 0 puts it back.
    int StoreRedoData(int save);
    void DeleteDynUIField();
    // After the floating editor went: a grid uncovers the cell it floated over.
    virtual void FloatingEditorClosed() {}
    void DeletePopup();
    void PopupActiveField();
    // The field editor of an item: the floating editor for a list column, else its own window.
    COVUIField* GetUIField(COVFieldItem* item) const;
    COVFieldItem* GetActiveFieldItem() const { return m_pActiveItem; }
    COVUIField* GetFloatingEditor() const { return m_pFloatingEditor; }
    void SetFloatingEditor(COVUIField* editor) { m_pFloatingEditor = editor; }
    COVPopup* GetPopup() const { return m_pPopup; }
    void SetPopup(COVPopup* popup) { m_pPopup = popup; }
    uint16_t GetRegistration() const { return m_nRegistration; }
    int IsPickPopupSuppressed() const { return m_bPickPopupSuppressed; }
    void SuppressPickPopup(int on) { m_bPickPopupSuppressed = on; }
    int GetClearUndoOnActivation() const { return m_bClearUndoOnActivation; }
    int IsInQueryMode() const;

    // What deactivation decides: whether the record is written and whether the undo list goes.
    struct DeactivationFacts {
        bool other = false;           // an applet becomes active
        bool otherHasBusComp = false;
        bool otherIsChart = false;
        bool sameBusComp = false;
        bool pendingDelete = false;   // this component's delete waits for its write
        int otherKind = 0;            // the other component's kind (0-3)
        bool otherIsMyUndo = false;   // the other component is this one's undo component
        bool iAmOthersUndo = false;   // this component is the other's undo component
        bool popupHostsOtherWithoutCommit = false;
    };
    static void DeactivationRule(const DeactivationFacts& facts, int& commit, int& clearUndo);
    // The record scroll bar: its range for row r of n (the range member too), and where a thumb
    // released at p within that member goes.
    static void TrackRange(long r, long n, int exact, int& member, int& low, int& high);
    enum class ThumbMove { First, Last, NextSet, Previous, Row };
    static ThumbMove ThumbTarget(int p, int range, int exact);
    // The position text of row r of n (exact or not): r counts from 1, or from the end below 0.
    std::string PositionText(long r, long n, int exact) const;

    // --- Methods, menus and drill-downs (frame_methods.cpp) ----------------------------------------
    uint16_t InvokeMethod(const char* name, CStringArray& args, std::string& result);
    uint16_t InvokeMethod(const char* name);
    int LookupMenuMethod(unsigned commandId, std::string& method);
    // A method of the applet menu: its arguments are the applet's user property "<method> Menu
    // Arguments" (comma-separated, none without it); a packed list it returns is shown to the user.
    uint16_t InvokeMenuMethod(const std::string& method);
    void RunCallScript(const char* a, const char* b, const char* c, const char* d);
    int EnumDrillDowns(int restart, COVDrillDownField*& field);
    int GetDrillDown(const char* name, COVDrillDownField*& field);
    int GetDrillDownBySequence(int n, COVDrillDownField*& field);
    int HookupDrillDowns(COVUdfFrame* def, const std::vector<COVFieldItem*>& items);
    // A list's drill-downs: those the base found no hot field for among the controls are bound
    // again to the list's own items (its columns or rows).
    int RebindDrillDowns(COVUdfFrame* def, const std::vector<COVFieldItem*>& items);
    // A list's bar (its scroll bar or alphabet tabs) as a form item of type and control name.
    COVFieldItem* AddBarItem(int type, const char* name);
    static constexpr unsigned kFirstDrillDownId = 11100, kLastDrillDownId = 11149;

    // The new-record command: the association popup when the component takes associations,
    // else OnActionsNewrecord.
    void NewRecord(int arg);
    // The availability tests of the record and query actions (frame_actions.cpp).
    int CanNewAndBOL(int newRecord, int allowAssociation);
    int CanDeleteRecord();
    int CanDrillDownDefault();
    int CanExecuteQuery();
    int CanFileImport();
    int CanGotoFirstRecord();
    int CanHelpAboutRecord();
    int CanInvertSelection();
    int CanMergeRecords();
    int CanNewQuery();
    int CanRedo();
    int CanSelectAll();
    int CanShowSortDialog();
    int CanUndo();
    int CanUpdateRecords();
    // Whether the record's edits can be cancelled, and the menu text that says how (22151-22154).
    int CanCancelRecordEdits(unsigned* textId);
    // The quick query of a tab of the bar on the field: a prefix, a range or a set of letters, each
    // a search literal; "~" before LIKE for a field that ignores case. Empty for an unknown tab or
    // letters the search language cannot carry.
    static std::string AlphaTabSearch(const COVAlphaTabBar& bar, unsigned id, const std::string& field, bool ignoreCase);
    // --- Script events and the drag-and-drop hooks (frame_script.cpp) ----------------------------
    // Each answers 1 when the operation may go on and 0 when the script stops it; a script error
    // is shown. An event the script has no handler for is not raised again until ELMechChanged.
    int EventGotFocus();
    int EventLostFocus();
    int EventPreInvoke(const std::string& method, CStringArray& args);
    int EventInvoke(const std::string& method, CStringArray& args);
    static constexpr int kEventGotFocus = 1, kEventLostFocus = 2, kEventPreInvoke = 4, kEventInvoke = 8;
    int GetScriptEventMask() const { return m_nScriptEventMask; }
    // Whether records may be dragged out of this applet (on at construction).
    void RegisterDragSource(int on) { m_bDragSourceOn = on; }
    int IsDragSource() const { return m_bDragSourceOn; }
    // The applet's drop target for the window, registered once (later calls answer 1).
    int RegisterDropTarget(ovui::Window* window);
    void RevokeDropTarget();
    int IsDropTargetRegistered() const { return m_bDropTargetRegistered; }
    // 1 when the name is the wanted one or the wanted one is the main drag object's name;
    // otherwise the name's part after its first "." must be the wanted one.
    static int IsDragObject(const char* name, const char* wanted);
    // The drop target's side: the drop is accepted when one dropped item's object type is
    // accepted; then copy while it is, nothing otherwise.
    uint32_t OnDragEnter(ovui::DataObject* data, uint32_t keyState, ovui::Point point);
    int HasValidDragData(ovui::DataObject* data, int index, ovui::Point point);
    virtual uint32_t OnDragOver(uint32_t keyState, ovui::Point point);
    virtual void OnDragLeave() {}
    // Each dropped item in order: one from another connection shows 25741 and stops the drop,
    // as does an item that cannot be read or pasted. Copy when an item was offered to the paste.
    uint32_t OnDrop(ovui::DataObject* data, uint32_t effect, ovui::Point point);
    // The frame manager's drag object written: 1, or 0 (nothing written) for a raw drag file or
    // a write that failed.
    int StoreDragData(std::string& out);
    // The frame manager's drag object read from the file when the item is a drag object: 1, or 0
    // (the object emptied) when it cannot be read.
    int LoadDragData(ovui::DataObject* data, int index, ov::FileObject* file);
    const std::string& GetDragText() const { return m_strDragText; }
    const std::string& GetDragName() const { return m_strDragName; }
    int GetAttachBookmark() const { return m_bAttachBookmark; }
    int IsDropAccepted() const { return m_bDropAccepted; }
    void SetDropHighlight(int on) { m_bDropHighlight = on; }
    void SetRawDragFile(int raw) { m_bRawDragFile = raw; }
    int IsRawDragFile() const { return m_bRawDragFile; }
    const std::string& GetDragDescription() const { return m_strDragDescription; }
    const std::string& GetMainDragObjName() const { return m_strMainDragObject; }
    void SetMainDragObjName(const char* name) { m_strMainDragObject = name ? name : ""; }
    const std::string& GetSubDragObjName() const { return m_strSubDragObject; }
    void SetSubDragObjName(const char* name) { m_strSubDragObject = name ? name : ""; }
    void SetDragText(const char* text) { m_strDragText = text ? text : ""; }
    void SetDragName(const char* name) { m_strDragName = name ? name : ""; }
    void SetAttachBookmark(int on) { m_bAttachBookmark = on; }

    // Read by the frame manager and the sizing.
    const std::string& GetName() const { return m_strName; }
    COVBusComp* GetBusComp() const { return m_pBusComp; }
    COVFrameMgr* GetFrameMgr() const { return m_pFrameMgr; }
    // The same manager as the services an applet asks of it (applet_host.h); null without one.
    COVAppletHost* GetAppletHost() const;
    ovui::ChildFrame* GetChildFrame() const { return m_pChildFrame; }
    const std::vector<COVFieldItem*>& GetFieldItems() const { return m_fieldItems; }
    COVFrameNotify* GetNotify() const { return m_pNotify; }
    int GetBackgroundMode() const { return m_nBkMode; }
    int IsVisible() const { return m_bVisible; }
    int IsAttachedHost() const { return m_bAttachedHost; }
    void SetBaseFrame(COVFrame* base) { m_pBaseFrame = base; }
    COVFrame* GetBaseFrame() const { return m_pBaseFrame; }
    const std::shared_ptr<ovui::Menu>& GetAppletMenu() const { return m_pAppletMenu; }
    const std::string& GetAppletMenuTitle() const { return m_strAppletMenuTitle; }

    // Public members the frame manager sets.
    OVRect m_rectSector;
    int m_nWidthShare = 0;

protected:
    bool handleCmdMsg(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) override;
    void onDestroy() override;
    void onNcDestroy() override;
    // Context help: the applet's help id + 0x20000, else the view's or its screen's + 0x10000,
    // else 0x20000.
    uint32_t GetHelpContext() const;
    uint32_t onHelpHitTest(ovui::Point point) override;
    bool onCommandHelp() override;
    // Activated: the frame manager hears that this applet has the focus.
    void onActivateView(bool activate, ovui::View* view, ovui::View* other) override;
    void onSetFocus(ovui::Window* old) override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    void doDataExchange(ovui::DataExchange& dx) override;
    bool preTranslateMessage(ovui::Message& msg) override;
    void onContextMenu(ovui::Window* window, ovui::Point screenPoint) override;
    void onVScroll(uint32_t code, int pos, ovui::Window* bar) override;
    // The exchange of values into the windows and a repaint.
    void ExchangeAndRepaint(COVFieldItem* only);
    bool onEraseBkgnd(ovui::Painter& painter) override;
    ovui::ColorSpec onCtlColor(ovui::Window* child, int ctlType) override;
    void onPaint(ovui::Painter& painter) override;
    void onDrawItem(uint32_t controlId, ovui::DrawItem& item) override;
    // Owner drawing of a button's text without its prefix character.
    void OnDrawItemInverse(ovui::Window* window, ovui::Painter& dc, const ovui::Rect& rect, const std::string& text);
    void OnDrawItemBevel(ovui::Window* window, ovui::Painter& dc, const ovui::Rect& rect, const std::string& text);
    void OnDrawItemWhite(ovui::Window* window, ovui::Painter& dc, const ovui::Rect& rect, const std::string& text);
    void OnDrawItemLabel(ovui::Window* window, ovui::Painter& dc, const ovui::Rect& rect, const std::string& text);
    ovui::Window* GetTitleWnd() const;
    intptr_t onMessage(const ovui::Message& msg) override;
    void onTimer(uintptr_t id) override;
    // The frame manager's idle message: the pending toggle check, then the tips.
    long OnIdle(long count);
    // The tip text of a control: a push button's tip, else the item's status text.
    bool onToolTipText(const ovui::ToolHit& hit, std::string& text) override;

public:
    static constexpr size_t kTipTextMax = 79;
    // text cut to kTipTextMax bytes, never inside a character.
    static std::string CutTipText(const std::string& text);
    // The title line's fit: the horizontal move of each window (0 off the title's rows) when the
    // title needs the width needed within the applet width, and the title's new rectangle.
    static std::vector<int> FitTitleLine(const ovui::Rect& title, int needed, const std::vector<ovui::Rect>& windows,
                                         int width, bool rtl, ovui::Rect& newTitle);

protected:

    // Members in their order.
    int m_bCommitParentOnPopup = 1;
    unsigned m_nNextControlId = kFirstControlId;
    COVFrameMgr* m_pFrameMgr = nullptr;
    COVFieldItem* m_pActiveItem = nullptr;
    COVFieldItem* m_pExchangeItem = nullptr;
    int m_bExchangeAll = 1;
    COVBusComp* m_pBusComp = nullptr;
    std::string m_strName;
    std::string m_strDefText2;
    std::string m_strNewRecordApplet;
    std::string m_strSpare;
    COVPopup* m_pPopup = nullptr;
    COVUIField* m_pFloatingEditor = nullptr;
    int m_bNoDelete = 0, m_bNoQuery = 0, m_bNoNavigation = 0, m_bNoInsert = 0, m_bNoMerge = 0;
    int m_bNoSelection = 0, m_bNoUpdate = 0, m_bNoNewQuery = 0;
    int m_bPickPopupSuppressed = 0;
    int m_bAttachedHost = 0;
    int m_bSynchronizePending = 0;
    COVFieldItem* m_pRedoItem = nullptr;
    std::shared_ptr<ovui::Menu> m_pAppletMenu;
    std::string m_strAppletMenuTitle;
    int m_bDragSourceOn = 1;
    std::string m_strDragText, m_strDragName;
    int m_bAttachBookmark = 1;
    int m_nBkMode = 0;
    ovui::Color m_bkColor = ovui::Color::rgb(255, 255, 255);
    std::vector<COVDrillDownField*> m_drillDowns;
    size_t m_nDrillDownCursor = 0;
    int m_bToggleCheckPending = 0;
    int m_bInNotifyBracket = 0;
    int m_bScrolling = 0;
    int m_bClearUndoOnActivation = 1;
    int m_bDrawActiveFrame = 1;
    int m_bActive = 0;
    int m_bInDataExchange = 0;
    int m_bVisible = 0;
    int m_bStoring = 0;
    std::vector<COVFieldItem*> m_fieldItems;
    size_t m_nFieldItemCursor = 0;
    COVFrameNotify* m_pNotify = nullptr;
    uint16_t m_nRegistration = 0;
    COVAlphaTabBar* m_pAlphaTabBar = nullptr;
    std::unique_ptr<COVDIB> m_pBkPicture;
    COVFieldItem* m_pScrollBarItem = nullptr;
    COVFieldItem* m_pTitleItem = nullptr;
    void* m_pSpare = nullptr;
    unsigned m_nStatusTextId = 0;
    int16_t m_nNewRecordPosition = 0;
    std::string m_strRedoText;
    int m_nScrollRange = 0;
    std::string m_strTrackText;
    std::string m_strMainDragObject = "OrvaneDragObject";
    std::string m_strSubDragObject = "Bookmark";
    std::string m_strDragDescription;
    std::unique_ptr<ovui::WaitCursor> m_pSavedCursor;
    COVELAppletImpl* m_pELImpl = nullptr;
    int m_nScriptEventMask = 0;
    int m_nAppletMenuPos = 0;
    unsigned m_nToolTipId = 0;
    COVTipWnd* m_pToolTipWnd = nullptr;
    uintptr_t m_nToolTipTimer = 0;
    std::unique_ptr<ovui::DropTarget> m_pDropTarget;
    int m_bDropTargetRegistered = 0;
    int m_bDropAccepted = 0;
    int m_bDropHighlight = 0;
    int m_bRawDragFile = 0;

private:
    // The script event of that mask bit through the script object.
    template <class Raise>
    int RaiseScriptEvent(int bit, Raise raise);
    ovui::Window* m_pDropWindow = nullptr;
    uintptr_t m_nDropWindowId = 0;
    // A field's text in the current record (or the work-set row); an error is shown.
    void FieldText(const std::string& field, std::string& value, int fromWorkSet);
    // The tips on the idle pass and the timer.
    void TrackToolTip();
    void ToolTipTimer();
    void DestroyToolTip();
    bool m_bAppletMenuShown = false;
    bool m_bInitializing = false;
    std::vector<COVDrillDownField*> m_drillDownWay;
    void Destroyed();
    void DrawLabelText(ovui::Window* window, ovui::Painter& dc, const ovui::Rect& rect, const std::string& text);
    ovui::Brush m_ctlBrush;
    bool m_bHasCtlBrush = false;
    ovui::ChildFrame* m_pChildFrame = nullptr;  // made by Create, else null
    COVFrame* m_pBaseFrame = nullptr;           // of a dynamic toggle group
    bool m_bGone = false;
};
