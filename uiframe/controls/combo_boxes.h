// The owner-drawn drop-down combo boxes, which paint their own frame, drop button and selection
// field. COVBitmapCombo is the toolbars' box: flat, raising a 3-D border while the pointer is over
// it (hot tracking), a small picture before each item, items indented by a leading tab, and
// painting that can be suspended. COVFrameCombo is the form applets' box in the display scheme's
// colours, 3-D or flat, with the arrow picture 11428 on its button. Both follow the frame
// manager's right-to-left mode: the drop button at the left edge, item text aligned right.
#pragma once
#include <cstdint>

#include "platform/ui/combo_box.h"
#include "platform/ui/owner_draw.h"
#include "uiframe/controls/dib.h"

class COVControlEnv;

// What both boxes share: creation owner-drawn (with the right-to-left styles when the frame
// manager is in that mode) and their rows measured by themselves.
class COVOwnerCombo : public ovui::ComboBox {
public:
    // The extended styles a right-to-left box gets: right alignment, reading order, scroll bar.
    static constexpr uint32_t kRightToLeftStyles = 0x7000;

    explicit COVOwnerCombo(COVControlEnv* env) : m_pEnv(env) {}
    bool create(uint32_t style, const ovui::Rect& rect, ovui::Window* parent, uint32_t controlId);
    bool paintsClosedBox() const override { return true; }
    virtual void MeasureItem(ovui::MeasureItem& item) = 0;

protected:
    virtual bool PreCreateWindow(ovui::CreateParams& cs);
    bool RightToLeft() const;
    // The height of "Ay" in the box's font.
    int TextHeight() const;
    const ovui::Font& BoxFont() const;
    void RepaintNow();
    // The selected item through drawItem, as the closed field, in rect.
    void DrawSelection(ovui::Painter& p, const ovui::Rect& rect, uint32_t state);

    COVControlEnv* m_pEnv;
};

class COVBitmapCombo : public COVOwnerCombo {
public:
    // The frame manager's idle message to the windows registered for it.
    static constexpr uint32_t kIdleMessage = ovui::WM_USER + 3;

    // No picture, lowered, hot tracking on, painting not suspended.
    explicit COVBitmapCombo(COVControlEnv* env);
    ~COVBitmapCombo() override;

    // The picture before each item: the bitmap resource id (0 none), drawn without the
    // transparent colour. 0 when the resource is missing.
    int LoadBitmap(unsigned id, ovui::Color transparent);
    // The closed field's height plus 6; the toolbars size their row with it.
    int GetRowHeight() const;
    // Hot tracking on or off; off lowers a raised border.
    int SetDeferRedraw(int on);
    // Suspends the box's own painting (its list still draws) or resumes it, repainting.
    int SetNoRedraw(int on);
    bool IsRaised() const { return m_bRaised; }

    void drawItem(ovui::DrawItem& item) override;
    void MeasureItem(ovui::MeasureItem& item) override;
    bool ctlColor(int ctlType, ovui::ColorSpec& spec) override;

protected:
    bool onEraseBkgnd(ovui::Painter& painter) override;
    void onPaint(ovui::Painter& painter) override;
    void onMouseMove(uint32_t flags, ovui::Point point) override;
    intptr_t onMessage(const ovui::Message& msg) override;

private:
    ovui::Rect ButtonRect() const;
    void SetRaised(bool raised);

    bool m_bRaised = false;
    bool m_bHotTrack = true;
    bool m_bSuspended = false;
    COVBitmap m_picture;
    ovui::Color m_transparent;
    int m_nPictureWidth = 0;
    int m_nPictureHeight = 0;
};

// Deletes itself once its window is gone.
class COVFrameCombo : public COVOwnerCombo {
public:
    // Loads the arrow (11428; none when missing); the 3-D look in the system's button colours.
    explicit COVFrameCombo(COVControlEnv* env);
    ~COVFrameCombo() override;

    // Stores the look and the colours for the next paint.
    void SetColors(int threeD, ovui::Color face, ovui::Color focus, ovui::Color text);

    void drawItem(ovui::DrawItem& item) override;
    void MeasureItem(ovui::MeasureItem& item) override;

protected:
    bool onEraseBkgnd(ovui::Painter& painter) override;
    void onPaint(ovui::Painter& painter) override;

private:
    ovui::Rect ButtonRect() const;

    COVBitmap m_arrow;
    int m_nArrowWidth = 0;
    int m_nArrowHeight = 0;
    bool m_b3D = true;
    ovui::Color m_face, m_focus, m_text;
};
