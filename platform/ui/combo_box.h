// The combo box control ("ComboBox"): an editable drop-down (CBS_DROPDOWN) or a drop-down list
// (CBS_DROPDOWNLIST). Its height given at creation or in a move is the closed box plus the dropped
// list; windowRect() is the closed box. CBN_ notifications come in the platform's order.
#pragma once
#include <memory>

#include "platform/ui/window.h"

namespace ovui {

inline constexpr uint32_t CBS_DROPDOWN = 0x2, CBS_DROPDOWNLIST = 0x3, CBS_OWNERDRAWFIXED = 0x10,
                          CBS_AUTOHSCROLL = 0x40, CBS_SORT = 0x100, CBS_HASSTRINGS = 0x200;
inline constexpr uint32_t CBN_SELCHANGE = 1, CBN_SETFOCUS = 3, CBN_KILLFOCUS = 4, CBN_EDITCHANGE = 5,
                          CBN_DROPDOWN = 7, CBN_CLOSEUP = 8, CBN_SELENDOK = 9, CBN_SELENDCANCEL = 10;
inline constexpr int CB_ERR = -1;

class ComboBox : public Window {
public:
    ComboBox();
    ~ComboBox() override;
    bool create(uint32_t style, const Rect& rect, Window* parent, uint32_t controlId);
    bool isControl() const override { return true; }
    std::string text() const override;
    void setText(const std::string& text) override;

    int addString(const std::string& text);  // sorted without case under CBS_SORT
    int insertString(int index, const std::string& text);
    int deleteString(int index);
    void resetContent();
    int getCount() const;
    int findStringExact(int startAfter, const std::string& text) const;
    int selectString(int startAfter, const std::string& prefix);
    int getCurSel() const;
    int setCurSel(int index);  // notifies nothing
    std::string getLBText(int index) const;
    void setItemData(int index, uintptr_t data);
    uintptr_t getItemData(int index) const;
    // -1: the closed field (the closed box becomes h + 6 high), 0: the list's rows.
    void setItemHeight(int which, int height);
    int getItemHeight(int which) const;
    void limitText(int count);
    void showDropDown(bool show);
    bool getDroppedState() const;
    void setDroppedWidth(int width);
    // The dropped list's width: the width set, at least the closed box's.
    int getDroppedWidth() const;
    Rect getDroppedControlRect() const;  // on the screen, the closed box and its list

    // The platform's widget hands its events here.
    struct Impl;
    Impl& combo() { return *m_combo; }

    // True when the window paints its closed box itself (its erase and paint handlers): the
    // platform's field then paints nothing of its own over it.
    virtual bool paintsClosedBox() const { return false; }

protected:
    void onWindowPosChanging(Rect& rect) override;
    void onSetFocus(Window* old) override;
    void onKillFocus(Window* next) override;
    // Arrows and characters are the box's own inside a dialog, as the system's combo box answers.
    intptr_t onGetDlgCode() override;

private:
    std::unique_ptr<Impl> m_combo;
};

}  // namespace ovui
