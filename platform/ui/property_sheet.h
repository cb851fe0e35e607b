// Property sheets: a top-level window with a row of tabs, one page under them at a time, and OK
// and Cancel at its bottom right. Pages are child dialogs, each made from a template of its own
// (with WS_CHILD) when the sheet is made; the sheet is as large as the largest page.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/window.h"

namespace ovui {

class PropertySheet;

class PropertyPage : public Dialog {
public:
    PropertyPage(uint16_t templateId, std::string caption);

    const std::string& caption() const { return m_caption; }
    // The sheet the page was added to; null before.
    PropertySheet* sheet() const { return m_sheet; }
    // The sheet's Cancel goes and OK reads as a close button: changes made so far cannot be undone.
    void cancelToClose();

protected:
    // The page becomes the shown one; false keeps it from being shown.
    virtual bool onSetActive() { return true; }
    // The page is to give way to another; false keeps it shown.
    virtual bool onKillActive() { return true; }

private:
    friend class PropertySheet;
    PropertySheet* m_sheet = nullptr;
    std::string m_caption;
};

class PropertySheet : public Window {
public:
    static constexpr int kMargin = 7, kTabHeight = 20, kTabPadding = 12, kButtonWidth = 75, kButtonHeight = 23;
    // The text OK takes after cancelToClose.
    static constexpr const char* kCloseText = "Close";

    // caption: the window's text; firstPage: the page shown at creation (the first when out of range).
    explicit PropertySheet(std::string caption, int firstPage = 0);
    ~PropertySheet() override;

    // Pages stay the caller's; added before create.
    void addPage(PropertyPage* page);
    int getPageCount() const { return int(m_pages.size()); }
    PropertyPage* getPage(int index) const;
    // -1 before creation.
    int getActiveIndex() const { return m_active; }
    PropertyPage* getActivePage() const { return getPage(m_active); }
    // The page shown instead of the current one, when the current gives way and the new one
    // accepts; false otherwise.
    bool setActivePage(int index);

    // The window over owner (which stays enabled), with the given window styles, centred over it;
    // false when a page's template is missing.
    bool create(Window* owner, uint32_t style, uint32_t exStyle = 0);
    // A loop of the sheet's own until endModalLoop; the code it gave. The owner is not disabled:
    // the caller decides what the user may reach meanwhile.
    intptr_t runModalLoop();
    void endModalLoop(int code);
    bool inModalLoop() const { return m_bInLoop; }

    void cancelToClose();
    Window* getDlgItem(uint32_t id) const { return childFromControlId(id); }
    // A tab's rectangle in client coordinates; empty for no such page.
    Rect tabRect(int index) const;
    // Where the pages are placed, client coordinates.
    Rect pageRect() const;

protected:
    // After the pages and the buttons exist and the first page shows.
    virtual bool onInitSheet() { return true; }
    virtual void onOK() { endModalLoop(IDOK); }
    virtual void onCancel() { endModalLoop(IDCANCEL); }
    bool onCommand(uint32_t id, uint32_t code, Window* control) override;
    void onClose() override { onCancel(); }
    bool onEraseBkgnd(Painter& painter) override;
    void onPaint(Painter& painter) override;
    void onLButtonDown(uint32_t flags, Point point) override;

private:
    std::string m_caption;
    int m_firstPage;
    int m_active = -1;
    std::vector<PropertyPage*> m_pages;
    std::vector<int> m_tabWidths;
    Size m_pageSize;
    bool m_bInLoop = false;
    bool m_bEnded = false;
    int m_result = 0;
    std::function<void()> m_quit;
};

}  // namespace ovui
