// The list box control ("ListBox"): rows of text with item data, single or extended selection;
// LBN_ notifications for the user's changes only, and only with LBS_NOTIFY.
#pragma once
#include <memory>
#include <vector>

#include "platform/ui/window.h"

namespace ovui {

inline constexpr uint32_t LBS_NOTIFY = 0x1, LBS_SORT = 0x2, LBS_NOINTEGRALHEIGHT = 0x100,
                          LBS_EXTENDEDSEL = 0x800;
inline constexpr uint32_t LBN_SELCHANGE = 1, LBN_DBLCLK = 2;
inline constexpr int LB_ERR = -1;

class ListBox : public Window {
public:
    ListBox();
    ~ListBox() override;
    bool create(uint32_t style, const Rect& rect, Window* parent, uint32_t controlId);
    bool isControl() const override { return true; }

    int addString(const std::string& text);  // sorted without case under LBS_SORT
    int insertString(int index, const std::string& text);  // -1: at the end
    int deleteString(int index);  // the count left, or LB_ERR
    void resetContent();
    int getCount() const;
    int findStringExact(int startAfter, const std::string& text) const;  // without case
    int selectString(int startAfter, const std::string& prefix);  // the first row starting so
    std::string getText(int index) const;
    void setItemData(int index, uintptr_t data);
    uintptr_t getItemData(int index) const;

    int getCurSel() const;
    int setCurSel(int index);  // -1: none
    bool getSel(int index) const;
    void setSel(int index, bool on);  // -1: every row
    int getSelCount() const;
    std::vector<int> getSelItems() const;
    int getTopIndex() const;
    void setTopIndex(int index);
    Rect getItemRect(int index) const;  // client coordinates; empty for no row

protected:
    void onLButtonDblClk(uint32_t flags, Point point) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_list;
};

}  // namespace ovui
