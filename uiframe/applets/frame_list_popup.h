// The list applets inside popups: COVFrameListPopup, a list on the component its popup host hands
// it, with a quick query row (a column combo box and a search box) and OK and Cancel; and its
// kinds: COVFrameListPick picks a row of a pick list into the owner's field, COVFrameListMvg edits
// a multi-value group, COVFrameListAssoc associates the selected rows with the owner's group.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "uiframe/applets/frame_list.h"

class COVPopup;

class COVFrameListPopup : public COVFrameList {
    OV_DECLARE_DYNCREATE(COVFrameListPopup)

public:
    COVFrameListPopup();
    explicit COVFrameListPopup(COVPopup* host);
    ~COVFrameListPopup() override;

    using COVFrame::Create;
    // --- In slot order ------------------------------------------------------------------------
    // The applet of the named definition on the given component; readOnlyColumns makes every
    // column read-only when the definition's text 11 is set. 0 with the failure shown.
    virtual int Create(COVBusComp* busComp, ovui::Window* parent, int readOnlyColumns, int, std::string& appletName, int,
                       COVFrameMgr* frameMgr);
    virtual void OnCancel();
    virtual void OnOK();
    virtual void OnQueryExecute();

    int InitializeFrame() override;
    void OnActionsCancelRecord() override;
    void OnActionsNewrecord() override;
    int CheckDialogMessage(ovui::Message* msg) override;
    int PostChangesToBC(int commit) override;
    int SetFrameActive(int active, COVFrame* other) override;
    int SetFieldActive(COVFieldItem* item) override;
    int CanInvokeMethod(const char* name) override;

    COVPopup* GetHost() const;
    void SetHost(COVPopup* host);
    const std::string& GetPopupTitle() const { return m_strPopupTitle; }
    int IsSingleColumn() const { return m_bSingleColumn; }
    void SetAssocPopup(int on) { m_bAssocPopup = on; }
    int IsAssocPopup() const { return m_bAssocPopup; }
    // The quick query's search text and chosen caption, as the controls last gave them.
    const std::string& GetSearchText() const { return m_strSearch; }
    const std::string& GetChosenCaption() const { return m_strChosen; }

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
    void DoDataExchange(ovui::DataExchange& dx, COVFieldItem* item) override;
    // The query's column: the only one, or the one whose caption is chosen.
    COVFieldItem* QueryColumn() const;
    // The controls' values read back (search text and chosen caption).
    void ReadQueryControls();
    void SetCloseCaption(const std::string& caption);
    // OK's end: the host closable and the owner activated later, or a close posted.
    void CloseHost();

    int m_bAssocPopup = 0;
    std::string m_strPopupTitle;
    ovui::WindowId m_nHostId = 0;
    std::string m_strSearch, m_strChosen;
    // What the last query ran with.
    std::string m_strQueriedSearch, m_strQueriedCaption;
    int m_bSwitchCloseCaption = 1;
    COVFieldItem* m_pSearchItem = nullptr;
    COVFieldItem* m_pComboItem = nullptr;
    COVFieldItem* m_pCloseItem = nullptr;
    std::string m_strCloseCaption;
    int m_bSingleColumn = 0;
    int m_bReadOnlyColumns = 0;
};

class COVFrameListPick : public COVFrameListPopup {
    OV_DECLARE_DYNCREATE(COVFrameListPick)

public:
    COVFrameListPick() = default;
    explicit COVFrameListPick(COVPopup* host) : COVFrameListPopup(host) {}

    void OnCancel() override;
    void OnOK() override;
    void OnQueryExecute() override;
    int DeclareFrame(COVUdfFrame* def) override;
    void OnActionsCancelRecord() override;
    void OnActionsNewrecord() override;
    void OnActionsPickrecord() override;
    int SetFrameActive(int active, COVFrame* other) override;
    int CanInvokeMethod(const char* name) override;
    int OnDoubleClick() override;
    int CanDblClick() override { return 1; }
    int CanPickRecord();
    int IsNewRecordPending() const { return m_bNewRecordPending; }

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;

private:
    // The owner's active field can take the pick (or there is none); else 21585 is shown.
    bool OwnerFieldUpdatable(bool show);
    int m_bNewRecordPending = 0;
    // The one column of the default pick applet.
    std::unique_ptr<COVUdfField> m_defaultPickColumn;
};

class COVFrameListAssoc : public COVFrameListPopup {
    OV_DECLARE_DYNCREATE(COVFrameListAssoc)

public:
    COVFrameListAssoc() = default;
    COVFrameListAssoc(COVPopup* host, int association) : COVFrameListPopup(host), m_nAssociation(association) {}

    void OnOK() override;
    void OnActionsAddrecord() override;
    void OnActionsNewrecord() override;
    int CanInvokeMethod(const char* name) override;
    int OnDoubleClick() override;
    int CanDblClick() override { return 1; }
    int CanAddRecord();

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;

private:
    int m_nAssociation = 0;
};

class COVFrameListMvg : public COVFrameListPopup {
    OV_DECLARE_DYNCREATE(COVFrameListMvg)

public:
    COVFrameListMvg() { m_bSwitchCloseCaption = 0; }
    explicit COVFrameListMvg(COVPopup* host) : COVFrameListPopup(host) { m_bSwitchCloseCaption = 0; }

    int DeclareFrame(COVUdfFrame* def) override;

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
};
