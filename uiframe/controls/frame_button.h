// COVFrameButton, the button control of the applets: one owner-drawn window that serves as push
// button (a label or images), check box, radio button and group box, painted in the display
// scheme's colours in a 3-D or a flat look. It keeps its own check state, shows a read-only
// state without disabling the window, holds a tooltip text, and tells its parent of clicks and of
// gaining the focus (code 99) by WM_COMMAND. The object deletes itself once its window is gone.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/bitmap.h"
#include "platform/ui/button.h"
#include "uiframe/controls/dib.h"

class COVControlEnv;

// The fill of a pressed control in the flat look: the pattern bitmap 11410 in black on the face
// colour; null when the pack has no pattern.
ovui::Bitmap OVMakePressedPattern(ovui::Color face);

class COVFrameButton : public ovui::Button {
public:
    enum ButtonType { PushButton = 0, CheckBox = 1, RadioButton = 2, GroupBox = 3 };
    // The notification sent whenever the button gets the keyboard focus.
    static constexpr uint32_t kFocusNotification = 99;

    // A push button in the 3-D look, enabled, in the system's button colours.
    explicit COVFrameButton(COVControlEnv* env);
    ~COVFrameButton() override;

    // The style's kind sets the type and switches (PreCreateWindow); the window itself is
    // owner-drawn and enabled, the enabled switch carrying the disabled look.
    bool create(const std::string& text, uint32_t style, const ovui::Rect& rect, ovui::Window* parent,
                uint32_t controlId);

    ButtonType GetButtonType() const { return m_type; }
    // Bit 0 of threeD picks the 3-D look; the flat look fills a pressed button with the pattern.
    void SetColors(int threeD, ovui::Color face, ovui::Color focus, ovui::Color text);
    void SetToolTip(const char* tip);
    int GetToolTip(std::string& tip) const;
    // Read-only keeps the window enabled but draws and behaves as disabled.
    void SetReadOnly(int readOnly);
    int IsReadOnly() const { return m_bEnabled ? 0 : 1; }
    // Push buttons only (else 0): the image becomes the up image, its embossed grey copy the
    // disabled one; null leaves the button without images.
    int SetBitmap(std::unique_ptr<COVDIB> image);
    // Push buttons only: the named (or numbered, 0 none) bitmap resources; 0 without an up image,
    // which then leaves the button without images. The focus image is not used.
    int LoadBitmaps(const char* up, const char* down, const char* focus, const char* disabled);
    int LoadBitmaps(unsigned up, unsigned down, unsigned focus, unsigned disabled);
    // Push buttons only: takes the place of the parent's control with that id and loads the
    // images named after its text with "U", "D", "F" and "X"; 0 without a text.
    int AutoLoad(unsigned id, ovui::Window* parent);

    // The check state (0, 1, 2), the one BM_SETCHECK and BM_GETCHECK reach.
    void setCheck(int state) override;
    int getCheck() const override;

    void drawItem(ovui::DrawItem& item) override;

protected:
    virtual bool PreCreateWindow(ovui::CreateParams& cs);
    ovui::Rect GetBitmapRect() const;
    ovui::Rect GetCheckRect() const;
    ovui::Rect GetRadioRect() const;
    ovui::Rect GetTextRect() const;

    bool onCreate() override;
    bool onEraseBkgnd(ovui::Painter& painter) override;
    void onStyleChanged(uint32_t oldStyle, uint32_t oldExStyle) override;
    void onSetFocus(ovui::Window* old) override;
    void onLButtonDown(uint32_t flags, ovui::Point point) override;
    void onLButtonDblClk(uint32_t flags, ovui::Point point) override;
    void onLButtonUp(uint32_t flags, ovui::Point point) override;
    void onMouseMove(uint32_t flags, ovui::Point point) override;
    void onCaptureChanged(ovui::Window* newCapture) override;
    void onKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) override;
    intptr_t onMessage(const ovui::Message& msg) override;

private:
    int SetCheckState(uintptr_t state);
    int ShownCheck() const { return m_bTracking && m_bOutside ? m_nSavedCheck : m_nCheck; }
    int Advance(int state) const;
    void ClearImages();
    // The push button's images in place of the old ones; 0 (and none) without an up image.
    int UseImages(std::unique_ptr<COVDIB> up, std::unique_ptr<COVDIB> down, std::unique_ptr<COVDIB> disabled);
    void RepaintNow();
    void Notify(uint32_t code);
    bool RightToLeft() const;
    uint32_t TextFormat() const;
    ovui::Rect BoxRect() const;
    ovui::Rect LabelRect(bool pressed) const;
    COVDIB* ChosenImage(bool pressed) const;
    void DrawEdge(ovui::Painter& p, const ovui::Rect& rc, bool pressed) const;
    void DrawLabel(ovui::Painter& p, const ovui::Rect& r);
    void MakePattern();

    COVControlEnv* m_pEnv;
    ButtonType m_type = PushButton;
    bool m_b3D = true;
    bool m_b3State = false;
    bool m_bAuto = false;
    bool m_bEnabled = true;
    bool m_bOutside = false;
    bool m_bHasImages = false;
    bool m_bTracking = false;
    bool m_bCaptured = false;
    bool m_bLeftText = false;
    ovui::Color m_face, m_text, m_focus;
    uint32_t m_textFormat = 0;
    std::string m_toolTip;
    short m_nCheck = 0;
    short m_nSavedCheck = 0;
    ovui::Bitmap m_pattern;  // the pressed flat button's fill: the pattern in black on the face
    std::unique_ptr<COVDIB> m_pDown, m_pUp, m_pDisabled;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
};
