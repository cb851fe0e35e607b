/*
 * Runs push buttons, check boxes, radio buttons and group boxes as owner-drawn buttons painted in
 * given colours. PreCreateWindow reads the kind from the style and then replaces it with
 * BS_OWNERDRAW, so later code goes by m_type and the flags set there. For the automatic kinds the
 * mouse and key handlers keep the check state themselves: m_nCheck is the current value and
 * m_nSavedCheck the one a cancelled press returns to. Handlers change the state, repaint and then
 * notify the parent; drawItem does the painting from the members alone.
 */
#include "uiframe/controls/frame_button.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/ui/colors.h"
#include "platform/ui/font.h"
#include "platform/ui/painter.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "uiframe/controls/control_env.h"

using ovui::Color;
using ovui::Rect;

namespace {

// The layout of both boxes uses this size in either look, whatever the size of the picture loaded.
constexpr int kBoxSize = 13;
constexpr unsigned kPatternId = 11410;

// The pictures of a check box and a radio button: checked, unchecked, indeterminate.
struct BoxImages {
    unsigned down, up, disabled;
};
constexpr BoxImages kCheck3d{11405, 11404, 11403}, kCheckFlat{11420, 11419, 11418};
constexpr BoxImages kRadio3d{11408, 11407, 11406}, kRadioFlat{11423, 11422, 11421};

bool IsCheckKind(uint32_t k) {
    return k == ovui::BS_CHECKBOX || k == ovui::BS_AUTOCHECKBOX || k == ovui::BS_3STATE || k == ovui::BS_AUTO3STATE;
}
bool IsRadioKind(uint32_t k) { return k == ovui::BS_RADIOBUTTON || k == ovui::BS_AUTORADIOBUTTON; }

std::unique_ptr<COVDIB> LoadDib(unsigned id) {
    auto d = std::make_unique<COVDIB>();
    // An id of 0 and a failed load both give null, so callers need to test only the pointer.
    return id && d->Load(id) ? std::move(d) : nullptr;
}
std::unique_ptr<COVDIB> LoadDib(const char* name) {
    auto d = std::make_unique<COVDIB>();
    return name && d->Load(static_cast<const ov::ResourceTable*>(nullptr), name) ? std::move(d) : nullptr;
}

}  // namespace

COVFrameButton::COVFrameButton(COVControlEnv* env)
    : m_pEnv(env),
      m_face(ovui::System::sysColor(ovui::COLOR_BTNFACE)),
      m_text(ovui::System::sysColor(ovui::COLOR_BTNTEXT)),
      m_focus(ovui::System::sysColor(ovui::COLOR_BTNTEXT)) {
    setAutoDelete(true);
}

COVFrameButton::~COVFrameButton() = default;

bool COVFrameButton::create(const std::string& text, uint32_t style, const Rect& rect, ovui::Window* parent,
                            uint32_t controlId) {
    ovui::CreateParams cs;
    cs.text = text;
    cs.style = style;
    cs.rect = rect;
    cs.parent = parent;
    cs.controlId = controlId;
    // Comes before the window is made because it rewrites the style; the creation below therefore
    // uses the fields of cs and not the arguments.
    if (!PreCreateWindow(cs)) return false;
    if (!Button::create(cs.text, cs.style, cs.rect, cs.parent, cs.controlId)) return false;
    if (cs.exStyle) modifyStyleEx(0, cs.exStyle);
    return true;
}

bool COVFrameButton::PreCreateWindow(ovui::CreateParams& cs) {
    const uint32_t kind = cs.style & ovui::BS_TYPEMASK;
    // Cleared first, since a radio button sets only one of the two flags and a push button
    // neither.
    m_b3State = m_bAuto = false;
    m_bLeftText = cs.style & ovui::BS_LEFTTEXT;
    if (IsCheckKind(kind)) {
        m_type = CheckBox;
        m_b3State = kind == ovui::BS_3STATE || kind == ovui::BS_AUTO3STATE;
        m_bAuto = kind == ovui::BS_AUTOCHECKBOX || kind == ovui::BS_AUTO3STATE;
    } else if (IsRadioKind(kind)) {
        m_type = RadioButton;
        m_bAuto = kind == ovui::BS_AUTORADIOBUTTON;
    } else if (kind == ovui::BS_GROUPBOX) {
        m_type = GroupBox;
    } else {
        m_type = PushButton;
    }
    // The disabled state moves into m_bEnabled and the style bit is dropped below. The window
    // itself stays enabled and still receives clicks, which onLButtonDown uses to take the focus.
    // The flag is only cleared here, so a read-only setting made before creation holds.
    if (cs.style & ovui::WS_DISABLED) m_bEnabled = false;
    cs.style = (cs.style & ~(ovui::BS_TYPEMASK | ovui::WS_DISABLED)) | ovui::BS_OWNERDRAW;
    return true;
}

bool COVFrameButton::onCreate() {
    if (m_type == CheckBox || m_type == RadioButton) {
        // The look is read once, at creation. SetColors does not load these pictures again, so it
        // has to run earlier for the box to match the look.
        const BoxImages& ids = m_type == CheckBox ? (m_b3D ? kCheck3d : kCheckFlat) : (m_b3D ? kRadio3d : kRadioFlat);
        m_pDown = LoadDib(ids.down);
        m_pUp = LoadDib(ids.up);
        m_pDisabled = LoadDib(ids.disabled);
        m_nImageWidth = m_nImageHeight = kBoxSize;
    }
    return Button::onCreate();
}

// ---- colours, tip, read-only, images

void COVFrameButton::SetColors(int threeD, Color face, Color focus, Color text) {
    // Only the lowest bit counts: 1 and 3 mean the 3-D look, 0 and 2 the flat one.
    m_b3D = threeD & 1;
    m_face = face;
    m_focus = focus;
    m_text = text;
    // Needs the new look and face colour, so it follows both assignments.
    MakePattern();
    if (id()) invalidate();
}

ovui::Bitmap OVMakePressedPattern(Color face) {
    const ovui::Bitmap mono = ovui::Resources::loadBitmap(uint16_t(kPatternId));
    // A null pattern makes drawItem fill a pressed button with the plain face colour.
    if (mono.isNull()) return {};
    ovui::Bitmap pattern(mono.width(), mono.height(), face);
    for (int y = 0; y < mono.height(); ++y) {
        for (int x = 0; x < mono.width(); ++x) {
            const Color c = mono.pixel(x, y);
            // The threshold is half of 3 * 256. A grey of 127 sums to 381 and turns black, while
            // 128 sums to 384 and keeps the face colour.
            if (c.red() + c.green() + c.blue() < 384) pattern.setPixel(x, y, Color::rgb(0, 0, 0));
        }
    }
    return pattern;
}

// The 3-D look has no pattern, as there the reversed edge shows the press.
void COVFrameButton::MakePattern() { m_pattern = m_b3D ? ovui::Bitmap() : OVMakePressedPattern(m_face); }

// Null is stored as an empty tip, for which GetToolTip answers 0.
void COVFrameButton::SetToolTip(const char* tip) { m_toolTip = tip ? tip : ""; }

int COVFrameButton::GetToolTip(std::string& tip) const {
    tip = m_toolTip;
    return tip.empty() ? 0 : 1;
}

void COVFrameButton::SetReadOnly(int readOnly) {
    const bool enabled = !readOnly;
    // An unchanged setting causes no repaint.
    if (enabled == m_bEnabled) return;
    m_bEnabled = enabled;
    RepaintNow();
}

void COVFrameButton::ClearImages() {
    // The sizes are cleared along with the pictures because the geometry methods calculate from
    // them.
    m_pDown.reset();
    m_pUp.reset();
    m_pDisabled.reset();
    m_bHasImages = false;
    m_nImageWidth = m_nImageHeight = 0;
}

int COVFrameButton::SetBitmap(std::unique_ptr<COVDIB> image) {
    // Check boxes and radio buttons keep their state pictures in the same three members, so
    // replacing them is refused.
    if (m_type != PushButton) return 0;
    ClearImages();
    // A null image is a valid request: the old pictures are gone, the label shows again and the
    // answer is still 1.
    if (image) {
        m_nImageWidth = image->GetWidth();
        // A bitmap stored top-down has a negative height, while the layout needs the plain size.
        m_nImageHeight = std::abs(image->GetHeight());
        // The grey copy has to be made before the image is moved away. If the conversion fails,
        // ChosenImage draws the normal picture for the disabled state as well.
        auto grey = std::make_unique<COVDIB>(*image);
        if (grey->ConvertToGray(kPictureTransparent)) m_pDisabled = std::move(grey);
        m_pUp = std::move(image);
        m_bHasImages = true;
    }
    if (id()) invalidate();
    return 1;
}

int COVFrameButton::LoadBitmaps(const char* up, const char* down, const char* /*focus*/, const char* disabled) {
    if (m_type != PushButton) return 0;
    return UseImages(LoadDib(up), LoadDib(down), LoadDib(disabled));
}

int COVFrameButton::LoadBitmaps(unsigned up, unsigned down, unsigned /*focus*/, unsigned disabled) {
    if (m_type != PushButton) return 0;
    return UseImages(LoadDib(up), LoadDib(down), LoadDib(disabled));
}

int COVFrameButton::UseImages(std::unique_ptr<COVDIB> up, std::unique_ptr<COVDIB> down, std::unique_ptr<COVDIB> disabled) {
    ClearImages();
    // Asked for ahead of the test, so a failed load also repaints and the button falls back to its
    // label.
    if (id()) invalidate();
    if (!up) return 0;
    // The up picture alone sets the size, so the other two are drawn in the rectangle centred for
    // it. Either may be null, and ChosenImage then uses this one.
    m_nImageWidth = up->GetWidth();
    m_nImageHeight = std::abs(up->GetHeight());
    m_pUp = std::move(up);
    m_pDown = std::move(down);
    m_pDisabled = std::move(disabled);
    m_bHasImages = true;
    return 1;
}

int COVFrameButton::AutoLoad(unsigned controlId, ovui::Window* parent) {
    // Works only on a button that has no window yet, as it is about to create one.
    if (m_type != PushButton || id() || !parent) return 0;
    ovui::Window* old = parent->childFromControlId(controlId);
    if (!old) return 0;
    // The control's place: its text, styles, rectangle, font and place among its siblings.
    const std::string text = old->text();
    // Everything needed from the old control is read before destroy, after which the pointer must
    // not be used.
    const uint32_t style = old->style(), exStyle = old->exStyle();
    // windowRect is in screen coordinates, but a child is created in those of its parent.
    const Rect rect = parent->screenToClient(old->windowRect());
    const ovui::Font* font = old->font();
    const std::vector<ovui::Window*> siblings = parent->children();
    ovui::Window* above = nullptr;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == old && i > 0) above = siblings[i - 1];
    // Destroyed first, so the parent never has two children with this id. If the creation then
    // fails, the old control is gone all the same.
    old->destroy();
    if (!create(text, style, rect, parent, controlId)) return 0;
    if (exStyle) modifyStyleEx(0, exStyle);
    if (font) setFont(font, false);
    // The new button goes directly behind the sibling that preceded the old one, or to the top if
    // there was none. This keeps the tab order of the dialog.
    setWindowPos(above ? ovui::InsertAfter(above) : ovui::InsertAfter(ovui::InsertAfter::Top), {},
                 ovui::SWP_NOMOVE | ovui::SWP_NOSIZE | ovui::SWP_NOACTIVATE);
    // The label doubles as the base of the resource names: "SAVE" loads SAVEU, SAVED, SAVEF and
    // SAVEX. A 0 from here on means no pictures; the button itself is in place.
    if (text.empty()) return 0;
    return LoadBitmaps((text + "U").c_str(), (text + "D").c_str(), (text + "F").c_str(), (text + "X").c_str());
}

// ---- the check state and the style

int COVFrameButton::SetCheckState(uintptr_t state) {
    // Both values are set, so a press under way cannot bring the old state back when it is
    // cancelled.
    m_nCheck = m_nSavedCheck = short(state == 0 ? 0 : state == 1 ? 1 : 2);
    if (id()) invalidate();
    return m_nCheck;
}

void COVFrameButton::setCheck(int state) { SetCheckState(uintptr_t(state < 0 ? 2 : state)); }

// A push button answers 0 even if a check state was set on it.
int COVFrameButton::getCheck() const { return m_type == CheckBox || m_type == RadioButton ? m_nCheck : 0; }

int COVFrameButton::Advance(int state) const {
    // With three states a click goes from 0 to 2, then 1, then 0 again. With two it alternates
    // between 0 and 1, and a state of 2 set from outside moves to 1.
    if (state == 0) return m_b3State ? 2 : 1;
    return state == 1 ? 0 : 1;
}

intptr_t COVFrameButton::onMessage(const ovui::Message& msg) {
    switch (msg.message) {
    // Answered here because the check state lives in m_nCheck and not in the base button.
    case ovui::BM_SETCHECK: return SetCheckState(msg.wParam);
    case ovui::BM_GETCHECK: return getCheck();
    case ovui::BM_SETSTYLE: {
        // The new style can change the automatic, three-state and left-text flags, but m_type
        // stays as it was at creation.
        const uint32_t style = uint32_t(msg.wParam), kind = style & ovui::BS_TYPEMASK;
        if (IsCheckKind(kind)) {
            m_b3State = kind == ovui::BS_3STATE || kind == ovui::BS_AUTO3STATE;
            m_bAuto = kind == ovui::BS_AUTOCHECKBOX || kind == ovui::BS_AUTO3STATE;
        } else if (IsRadioKind(kind)) {
            m_bAuto = kind == ovui::BS_AUTORADIOBUTTON;
        }
        m_bLeftText = style & ovui::BS_LEFTTEXT;
        // Swaps the low 16 bits, which hold the button styles, and puts BS_OWNERDRAW back in place
        // of the type, without which drawItem would no longer be asked to paint.
        modifyStyle(0xFFFF, (style & 0xFFFF & ~ovui::BS_TYPEMASK) | ovui::BS_OWNERDRAW);
        if (msg.lParam) invalidate();
        return intptr_t(style);
    }
    default: return Button::onMessage(msg);
    }
}

// Only a flip of the disabled bit counts, so other style changes, such as the one made for
// BM_SETSTYLE, do not undo a setting from SetReadOnly.
void COVFrameButton::onStyleChanged(uint32_t oldStyle, uint32_t oldExStyle) {
    // Enabling or disabling the window sets the enabled switch.
    if ((oldStyle ^ style()) & ovui::WS_DISABLED) m_bEnabled = !(style() & ovui::WS_DISABLED);
    Button::onStyleChanged(oldStyle, oldExStyle);
}

// ---- mouse and keys

void COVFrameButton::RepaintNow() {
    if (!id()) return;
    invalidate();
    // Paints at once, so the new look is on the screen before the parent's handler starts its
    // work.
    updateWindow();
}

// The message is sent, so the parent's handler runs to its end inside this call and may change
// this button. Each caller therefore makes it the last thing it does.
void COVFrameButton::Notify(uint32_t code) {
    if (ovui::Window* p = parent()) p->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(controlId(), code), intptr_t(id()));
}

void COVFrameButton::onLButtonDown(uint32_t flags, ovui::Point point) {
    // A disabled button still takes the focus, but starts no press.
    if (!m_bEnabled) {
        setFocus();
        RepaintNow();
        return;
    }
    // For the other kinds the base class handles the press and the release.
    if (!m_bAuto) return Button::onLButtonDown(flags, point);
    // Kept for a release outside or a lost capture. An unchecked two-state box, for example, now
    // saves 0 and holds 1 in m_nCheck until the release decides.
    m_nSavedCheck = m_nCheck;
    m_bTracking = true;
    m_bOutside = false;
    m_nCheck = short(Advance(m_nCheck));
    setFocus();
    RepaintNow();
    // With the capture the release arrives here even when the pointer has left the button.
    if (ovui::Window::capture() != this) {
        setCapture();
        m_bCaptured = true;
    }
}

void COVFrameButton::onMouseMove(uint32_t flags, ovui::Point point) {
    if (m_bTracking) {
        const bool outside = !clientRect().contains(point);
        // Repaints only when the pointer crosses the border, not at every move.
        if (outside != m_bOutside) {
            m_bOutside = outside;
            RepaintNow();
        }
    }
    Button::onMouseMove(flags, point);
}

void COVFrameButton::onLButtonUp(uint32_t flags, ovui::Point point) {
    if (!m_bEnabled) {
        if (ovui::Window::capture() == this) releaseCapture();
        m_bCaptured = false;
        return;
    }
    if (!m_bAuto) return Button::onLButtonUp(flags, point);
    if (m_bTracking) {
        // Taken before the values change, so the test below repaints only if the release alters
        // the picture.
        const int shown = ShownCheck();
        // A release inside confirms the new state; one outside takes it back.
        if (clientRect().contains(point)) m_nSavedCheck = m_nCheck;
        else m_nCheck = m_nSavedCheck;
        // Tracking ends before the capture is released, because the release leads to
        // onCaptureChanged, which cancels any press still being tracked.
        m_bTracking = m_bOutside = false;
        if (ShownCheck() != shown) RepaintNow();
    }
    if (ovui::Window::capture() == this) releaseCapture();
    m_bCaptured = false;
    // Wherever it was released, tracked or not.
    Notify(ovui::BN_CLICKED);
}

void COVFrameButton::onCaptureChanged(ovui::Window* newCapture) {
    if (newCapture != this) {
        m_bCaptured = false;
        // The capture was lost in the middle of a press, so the state from before the press
        // returns and no click is reported.
        if (m_bTracking) {
            m_nCheck = m_nSavedCheck;
            m_bTracking = m_bOutside = false;
            RepaintNow();
        }
    }
    Button::onCaptureChanged(newCapture);
}

void COVFrameButton::onLButtonDblClk(uint32_t flags, ovui::Point point) {
    // A second click: the release and the press again, after what is already queued.
    const intptr_t at = ovui::makeLParam(point.x, point.y);
    postMessage(ovui::WM_LBUTTONUP, flags, at);
    postMessage(ovui::WM_LBUTTONDOWN, flags, at);
}

void COVFrameButton::onKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) {
    if (!m_bEnabled) return;
    if (m_bAuto && (vk == ovui::VK_SPACE || vk == ovui::VK_RETURN)) {
        // A key press takes effect at once, so both values change and nothing is left to cancel.
        m_nCheck = m_nSavedCheck = short(Advance(m_nCheck));
        RepaintNow();
        Notify(ovui::BN_CLICKED);
        return;
    }
    Button::onKeyDown(vk, repeat, flags);
}

void COVFrameButton::onSetFocus(ovui::Window* old) {
    // The base class goes first, as the parent's handler may move the focus on.
    Button::onSetFocus(old);
    Notify(kFocusNotification);
}

// ---- geometry

Rect COVFrameButton::GetBitmapRect() const {
    const Rect r = clientRect();
    // An image larger than the button gets a negative offset: 30 pixels in a width of 20 start at
    // -5. drawItem clips such an image.
    const int left = r.left + (r.width() - m_nImageWidth) / 2, top = r.top + (r.height() - m_nImageHeight) / 2;
    return {left, top, left + m_nImageWidth, top + m_nImageHeight};
}

Rect COVFrameButton::BoxRect() const {
    const Rect r = clientRect();
    int left = r.left;
    if (m_bLeftText) {
        left = r.right - m_nImageWidth;
        // In a button narrower than the box, the box keeps to the left edge and runs over on the
        // right.
        if (r.width() < m_nImageWidth) left = r.left;
    }
    // The extra 1 rounds an even gap upwards: a 13-pixel box in a height of 21 has 3 pixels above
    // it and 5 below.
    const int top = r.top + (r.height() - m_nImageHeight - 1) / 2;
    return {left, top, left + m_nImageWidth, top + m_nImageHeight};
}

Rect COVFrameButton::GetCheckRect() const { return BoxRect(); }
Rect COVFrameButton::GetRadioRect() const { return BoxRect(); }

Rect COVFrameButton::GetTextRect() const {
    const Rect r = clientRect();
    switch (m_type) {
    case PushButton: return {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    case CheckBox:
    case RadioButton:
        // In a width of 100 with a 13-pixel box, the text ends at 86 and the box starts at 87.
        // With the box on the left the text starts at 14.
        if (m_bLeftText) return {r.left, r.top + 1, r.right - m_nImageWidth - 1, r.bottom - 1};
        return {r.left + m_nImageWidth + 1, r.top + 1, r.right, r.bottom - 1};
    default: return {};
    }
}

// A 3-D push button's label moves with the press: its rectangle grows by one pixel to the left
// and top when pressed, to the right and bottom when not.
Rect COVFrameButton::LabelRect(bool pressed) const {
    // In a 50 by 20 button the text spans 1 to 49. Pressed it spans 0 to 49 and released 1 to 50,
    // so the centre of the text moves by one pixel.
    Rect r = GetTextRect();
    if (m_b3D) {
        if (pressed) --r.left, --r.top;
        else ++r.right, ++r.bottom;
    }
    return r;
}

// Without an environment the text reads left to right.
bool COVFrameButton::RightToLeft() const { return m_pEnv && m_pEnv->ControlsRightToLeft(); }

uint32_t COVFrameButton::TextFormat() const {
    const uint32_t s = style();
    uint32_t f = (s & ovui::BS_MULTILINE) ? ovui::DT_WORDBREAK : ovui::DT_SINGLELINE;
    const uint32_t h = s & ovui::BS_CENTER, v = s & ovui::BS_VCENTER;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so the masked value is compared as a whole.
    // Neither bit set also means centred, for boxes as well as push buttons; the vertical bits
    // work the same way.
    f |= h == ovui::BS_LEFT ? ovui::DT_LEFT : h == ovui::BS_RIGHT ? ovui::DT_RIGHT : ovui::DT_CENTER;
    f |= v == ovui::BS_TOP ? 0 : v == ovui::BS_BOTTOM ? ovui::DT_BOTTOM : ovui::DT_VCENTER;
    if (RightToLeft()) f |= ovui::DT_RTLREADING;
    return f;
}

// ---- drawing

COVDIB* COVFrameButton::ChosenImage(bool pressed) const {
    // A disabled button ignores the press, and any picture that is missing is replaced by the up
    // picture.
    COVDIB* chosen = m_bEnabled ? (pressed ? m_pDown.get() : nullptr) : m_pDisabled.get();
    return chosen ? chosen : m_pUp.get();
}

void COVFrameButton::DrawEdge(ovui::Painter& p, const Rect& rc, bool pressed) const {
    const Color light = ovui::System::sysColor(ovui::COLOR_BTNHIGHLIGHT), dark = ovui::System::sysColor(ovui::COLOR_BTNSHADOW);
    // Light at the top left looks raised; swapping the two colours makes the edge look sunken.
    p.draw3dRect(rc, pressed ? dark : light, pressed ? light : dark);
}

void COVFrameButton::DrawLabel(ovui::Painter& p, const Rect& r) {
    p.setTextColor(m_bEnabled ? m_text : ovui::System::sysColor(ovui::COLOR_GRAYTEXT));
    p.setBkMode(ovui::TRANSPARENT);
    // Uses the format that drawItem sets at the start of each paint.
    p.drawText(text(), r, m_textFormat);
}

bool COVFrameButton::onEraseBkgnd(ovui::Painter& painter) {
    painter.setTextColor(m_text);
    painter.setBkColor(m_face);
    // The other kinds need no fill here, as drawItem paints the whole background anyway.
    if (m_type == PushButton) painter.fillRect(clientRect(), m_face);
    return true;
}

// The layer keeps no pixels of a window between its paints (what lies below shows again), so every
// request is drawn whole: background, edge, image or label, and the focus mark while focused.
void COVFrameButton::drawItem(ovui::DrawItem& item) {
    ovui::Painter& p = item.painter;
    const Rect rc = item.rc;
    const bool pressed = item.state & ovui::ODS_SELECTED;
    const bool focused = item.state & ovui::ODS_FOCUS;
    // Worked out for each paint, because the style and the reading direction can change in
    // between.
    m_textFormat = TextFormat();

    // The background: a pressed flat button in the pattern unless its face is black; anything
    // else in the face colour.
    if (pressed && !m_pattern.isNull() && m_face.value != 0) p.tileBitmap(m_pattern, rc);
    else p.fillRect(rc, m_face);
    if (m_type == PushButton) {
        // The 3-D edge, then the image (clipped 2 pixels inside the border when it comes that
        // close) or the label.
        if (m_b3D) DrawEdge(p, rc, pressed);
        if (m_bHasImages) {
            if (COVDIB* image = ChosenImage(pressed)) {
                const Rect r = GetBitmapRect();
                // A 26-pixel image in a width of 30 runs from 2 to 28 and already counts as close,
                // since 28 reaches the right limit.
                const bool close = r.left < 2 || r.top < 2 || r.right >= rc.right - 2 || r.bottom >= rc.bottom - 2;
                // Put back after the image, or the focus border drawn later would be cut off by
                // the narrower clip.
                const Rect before = p.clipBox();
                if (close) p.intersectClip({rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2});
                image->DrawTransparent(p, r.left, r.top, kPictureTransparent);
                if (close) p.selectClipRects({before});
            }
        } else if (!text().empty()) {
            DrawLabel(p, LabelRect(pressed));
        }
    } else if (m_type == CheckBox || m_type == RadioButton) {
        // The box of the state shown, then the label.
        const int shown = ShownCheck();
        // For a box m_pDisabled is the picture for any state other than 0 and 1, not a disabled
        // look; DrawLabel greys the label instead.
        COVDIB* image = shown == 0 ? m_pUp.get() : shown == 1 ? m_pDown.get() : m_pDisabled.get();
        const Rect box = m_type == CheckBox ? GetCheckRect() : GetRadioRect();
        if (image) image->DrawTransparent(p, box.left, box.top, kPictureTransparent);
        if (!text().empty()) DrawLabel(p, GetTextRect());
    }
    // The focus mark: a dotted rectangle in the 3-D look; in the flat look a push button's border
    // in the focus colour.
    if (m_b3D && focused) {
        if (m_type == PushButton) {
            p.drawFocusRect({rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2});
        } else if (m_type == CheckBox || m_type == RadioButton) {
            const Rect b = BoxRect();
            // The mark surrounds the label, or the box with one pixel to spare when there is no
            // label.
            p.drawFocusRect(text().empty() ? Rect{b.left - 1, b.top - 1, b.right + 1, b.bottom + 1} : GetTextRect());
        }
    } else if (!m_b3D && m_type == PushButton) {
        // Drawn without the focus too, in the face colour, so the pressed pattern stops short of
        // the border. Flat check boxes and radio buttons get no focus mark.
        p.frameRect(rc, ovui::Brush(focused ? m_focus : m_face));
    }
}
