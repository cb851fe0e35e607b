// The button control ("Button"): push, check and radio buttons over platform buttons; group boxes
// and owner-drawn buttons painted by the layer. The kind is the style's low four bits.
#pragma once
#include "platform/ui/bitmap.h"
#include "platform/ui/window.h"

namespace ovui {

inline constexpr uint32_t BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1, BS_CHECKBOX = 0x2,
                          BS_AUTOCHECKBOX = 0x3, BS_RADIOBUTTON = 0x4, BS_3STATE = 0x5,
                          BS_AUTO3STATE = 0x6, BS_GROUPBOX = 0x7, BS_AUTORADIOBUTTON = 0x9,
                          BS_OWNERDRAW = 0xB, BS_TYPEMASK = 0xF, BS_LEFTTEXT = 0x20, BS_NOTIFY = 0x4000;
// Where the label sits: horizontally, vertically, and on several lines.
inline constexpr uint32_t BS_LEFT = 0x100, BS_RIGHT = 0x200, BS_CENTER = 0x300, BS_TOP = 0x400,
                          BS_BOTTOM = 0x800, BS_VCENTER = 0xC00, BS_MULTILINE = 0x2000;
inline constexpr uint32_t BN_CLICKED = 0, BN_DOUBLECLICKED = 5;
inline constexpr int BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2;

class Button : public Window {
public:
    bool create(const std::string& text, uint32_t style, const Rect& rect, Window* parent, uint32_t controlId);
    void setText(const std::string& text) override;
    uint32_t kind() const { return style() & BS_TYPEMASK; }

    // Setting the check sends no notification. Buttons that keep their own check state override
    // both, so every caller reaches it.
    virtual void setCheck(int state);
    virtual int getCheck() const;
    // As a user click: the automatic state change, then BN_CLICKED.
    void click();
    bool isPressed() const { return m_pressed; }

    bool isControl() const override { return kind() != BS_GROUPBOX; }
    // Called by the platform button when the user toggles it.
    void userToggle();

protected:
    bool onEraseBkgnd(Painter& painter) override;
    void onPaint(Painter& painter) override;
    void onLButtonDown(uint32_t flags, Point point) override;
    void onLButtonUp(uint32_t flags, Point point) override;
    void onLButtonDblClk(uint32_t flags, Point point) override;
    void onKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) override;
    void onKeyUp(uint32_t vk, uint32_t repeat, uint32_t flags) override;
    void onSetFocus(Window* old) override;
    void onKillFocus(Window* next) override;

private:
    void redrawOwner(uint32_t action);
    void uncheckGroupSiblings();
    int m_check = BST_UNCHECKED;
    bool m_pressed = false;
    uint32_t m_pendingAction = 0;
};

// An owner-drawn button showing images by resource id or name: up, down (pressed), focus and
// disabled; sized to the up image.
class BitmapButton : public Button {
public:
    struct Images {
        Bitmap up, down, focus, disabled;
    };
    bool create(const std::string& text, uint32_t style, const Rect& rect, Window* parent, uint32_t controlId);
    // Loads the images (0 or empty names: none); false without an up image.
    bool loadBitmaps(uint16_t up, uint16_t down = 0, uint16_t focus = 0, uint16_t disabled = 0);
    bool loadBitmaps(const std::string& up, const std::string& down = {}, const std::string& focus = {},
                     const std::string& disabled = {});
    void sizeToContent();
    const Images& images() const { return m_images; }
    void drawItem(DrawItem& item) override;

private:
    Images m_images;
};

}  // namespace ovui
