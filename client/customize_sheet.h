// The toolbar customisation sheet of command 15391: its own loop over the live toolbars, on
// which the user drags buttons (moved, or copied with Ctrl) while the rest of the main window is
// disabled; pages for the toolbars (visibility, Reset), the commands (a palette by category) and
// the options (large buttons, tool tips, shortcut keys). Closing after a change stores the
// toolbars' layouts in the "Toolbars" preferences.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/ui/list_box.h"
#include "platform/ui/property_sheet.h"

class COVCommandEntry;
class COVCustomizeSheet;
class COVMainWindow;
class COVToolBar;
class COVToolBarBtn;

class COVToolbarsPage : public ovui::PropertyPage {
public:
    static constexpr uint16_t kTemplate = 15029, kCaption = 20892;
    static constexpr uint32_t kToolbarList = 15520, kReset = 15519;
    explicit COVToolbarsPage(COVCustomizeSheet* sheet);
    // The toolbars' repository definitions again (a toolbar without one keeps its buttons).
    virtual void OnReset();
    // The toolbar's visibility toggled (a double click on its line).
    void ToggleToolbar(int index);

protected:
    bool onInitDialog() override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;

private:
    COVCustomizeSheet* m_pSheet;
};

class COVCommandsPage;

// The commands page's palette: a press takes an entry, which the pointer drags onto a toolbar.
class COVCommandIconList : public ovui::ListBox {
public:
    explicit COVCommandIconList(COVCommandsPage* page) : m_pPage(page) {}
    int m_nDragItem = -1;

protected:
    void onLButtonDown(uint32_t flags, ovui::Point point) override;
    void onMouseMove(uint32_t flags, ovui::Point point) override;
    void onLButtonUp(uint32_t flags, ovui::Point point) override;
    void onCaptureChanged(ovui::Window* newCapture) override;

private:
    COVCommandsPage* m_pPage;
    int m_bCapture = 0;
};

class COVCommandsPage : public ovui::PropertyPage {
public:
    static constexpr uint16_t kTemplate = 15027, kCaption = 20890, kAllCommands = 22670, kNoCategory = 22671;
    static constexpr uint32_t kCategoryList = 15515, kPalette = 15516;
    explicit COVCommandsPage(COVCustomizeSheet* sheet);
    ~COVCommandsPage() override;
    // The palette filled with the registry entries of the selected category.
    void FillPalette();
    COVCommandIconList* GetPalette() const { return m_pPalette; }
    // The palette's drag: the entry follows the toolbar under the point; the drop inserts it
    // (a separator for an entry without an id); a cancel leaves every toolbar as it is.
    void DragTo(COVCommandEntry* entry, ovui::Point screen);
    void DropEntry();
    void CancelDrag();

protected:
    bool onInitDialog() override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;

private:
    COVCustomizeSheet* m_pSheet;
    COVCommandIconList* m_pPalette = nullptr;  // a child window, deleted with it
    COVCommandEntry* m_pDragEntry = nullptr;
    COVToolBar* m_pTargetBar = nullptr;
    int m_nTargetIndex = -1;
};

class COVToolbarOptionsPage : public ovui::PropertyPage {
public:
    static constexpr uint16_t kTemplate = 15028, kCaption = 20891;
    static constexpr uint32_t kLargeButtons = 15518, kShowToolTips = 15521, kShowShortcuts = 15517;
    explicit COVToolbarOptionsPage(COVCustomizeSheet* sheet);

protected:
    bool onInitDialog() override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;

private:
    COVCustomizeSheet* m_pSheet;
};

class COVCustomizeSheet : public ovui::PropertySheet {
public:
    static constexpr uint16_t kCaption = 20889;
    // The page active when the sheet last closed in this process.
    static inline int s_nLastPage = 0;

    COVCustomizeSheet(COVMainWindow* mainWindow, int firstPage = s_nLastPage);
    ~COVCustomizeSheet() override;

    // Shows the sheet and runs its loop: 1 when it was closed normally.
    int RunCustomize();
    // A change to the toolbars: the changed flag set and Reset enabled.
    void MarkChanged();
    void ClearChanged();
    int IsChanged() const { return m_bChanged; }
    int IsCustomizeCommands() const { return m_bCustomizeCommands; }
    COVMainWindow* GetMainWindow() const { return m_pMainWindow; }
    // The toolbar under a screen point, the insertion mark and the cursor follow it (target and
    // index: the sheet's drag's, or the palette's).
    void TrackTarget(ovui::Point screen);
    static void TrackTarget(ovui::Point screen, COVToolBar*& target, int& index);
    // The windows the sheet disabled while it runs.
    const std::vector<ovui::Window*>& DisabledWindows() const { return m_disabled; }

    // The drag's state.
    COVToolBar* m_pSourceBar = nullptr;
    COVToolBarBtn* m_pDragButton = nullptr;
    int m_bCopy = 0;
    COVToolBar* m_pTargetBar = nullptr;
    int m_nTargetIndex = -1;
    int m_bCapture = 0;

protected:
    bool onInitSheet() override;
    void onOK() override { Close(); }
    void onCancel() override { Close(); }
    intptr_t onMessage(const ovui::Message& msg) override;
    void onMouseMove(uint32_t flags, ovui::Point point) override;
    void onLButtonUp(uint32_t flags, ovui::Point point) override;
    void onCaptureChanged(ovui::Window* newCapture) override;

private:
    // The layouts stored when something changed, the page remembered, the loop ended.
    void Close();
    void Drop();
    void ClearDrag();
    void ReleaseCapture();
    intptr_t BeginDrag(uintptr_t keys, COVToolBarBtn* button);

    COVMainWindow* m_pMainWindow;
    int m_bCustomizeCommands = 1;
    int m_bChanged = 0;
    std::vector<ovui::Window*> m_disabled;
    COVToolbarsPage m_toolbarsPage;
    COVCommandsPage m_commandsPage;
    COVToolbarOptionsPage m_optionsPage;
};
