// The classes that connect the applets to the window layer's documents: the applet document
// (its accelerator table and the applet cycling keys), the document template the client
// registers, a menu holder, and the base of the services that need the user interface.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "objmgr/model/service.h"
#include "platform/core/object.h"
#include "platform/ui/accel.h"
#include "platform/ui/document.h"

namespace ovui {
class Menu;
}
class COVFrameMgr;
class COVMenuTree;

class COVVelmorDoc : public ovui::Document, public ov::Object {
    OV_DECLARE_DYNCREATE(COVVelmorDoc)

public:
    static constexpr uint16_t kCtrlF4 = 15300, kCtrlTab = 15315, kCtrlShiftTab = 15316;
    static constexpr size_t kMaxAccelEntries = 256;

    // Loads the resources' table "VELDOC_ACCEL_TBL".
    COVVelmorDoc();
    ~COVVelmorDoc() override;

    void Init(COVFrameMgr* frameMgr) { m_pFrameMgr = frameMgr; }
    COVFrameMgr* GetFrameMgr() const { return m_pFrameMgr; }
    // Alt + the character (upper case) giving command, in a new table; 0 when the table gives
    // nothing to copy or is full.
    int AddAltAccelerator(unsigned character, unsigned command);
    const ovui::AccelTable* GetDefaultAccel() const { return &m_accel; }
    const ovui::AccelTable* defaultAccelerator() const override { return &m_accel; }
    // Whether the table is the document's own (built by it) rather than the resources'.
    int IsOwnTable() const { return m_bOwnTable; }
    // Nothing is ever saved through the document.
    bool saveModified() override { return true; }
    void Serialize(ov::Archive&) override {}

protected:
    bool handleCmdMsg(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) override;

private:
    void OnCtrlTab(int backwards);
    COVFrameMgr* m_pFrameMgr = nullptr;
    ovui::AccelTable m_accel;
    int m_bOwnTable = 0;
};

// The template of the applets' documents; it never closes them on its own.
class COVDocTemplate : public ovui::DocTemplate {
public:
    COVDocTemplate(uint32_t menuId, DocumentFactory document, FrameFactory frame, ViewFactory view);
    void closeAllDocuments(bool endSession) override;
};

// A menu held like a handle: copies share it, and a copied menu shares its source's submenus.
class COVMenu {
public:
    COVMenu() = default;
    explicit COVMenu(std::shared_ptr<ovui::Menu> menu) : m_menu(std::move(menu)) {}
    // From the resources; 0 when none holds it.
    int LoadMenu(uint16_t id);
    // Appends every item of source; a pop-up item shares the source's submenu.
    void CopyMenu(const ovui::Menu& source);
    // Empty pop-ups and stray separators removed, recursively.
    void CleanupMenu();
    const std::shared_ptr<ovui::Menu>& GetMenu() const { return m_menu; }
    // A popup menu when none is held yet.
    ovui::Menu& Get();

private:
    std::shared_ptr<ovui::Menu> m_menu;
};

// The menu of a built method menu: commands, pop-ups and separators in order; null for none.
std::shared_ptr<ovui::Menu> OVMenuFromTree(const COVMenuTree* tree);

class COVUIService : public COVService {
    OV_DECLARE_DYNCREATE(COVUIService)

public:
    COVUIService() = default;
    void SetFrameMgr(COVFrameMgr* frameMgr) { m_pFrameMgr = frameMgr; }
    COVFrameMgr* GetFrameMgr() const { return m_pFrameMgr; }

protected:
    ~COVUIService() override = default;

private:
    COVFrameMgr* m_pFrameMgr = nullptr;
};
