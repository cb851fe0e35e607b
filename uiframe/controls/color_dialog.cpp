/*
 * Draws colour swatches and runs a dialog that picks one colour from a grid, a row of basic
 * colours or a colour chooser. onInitDialog makes the swatches at the places of the template's
 * frames; clicks come in through onCommand, and a choice ends in SetColor, which keeps the marks,
 * the value text and the preview in step. The colours for the grid can be arranged in three ways,
 * and a static keeps the last arrangement chosen for the next dialog.
 */
#include "uiframe/controls/color_dialog.h"

#include <algorithm>
#include <cmath>

#include "common/object_base.h"
#include "platform/core/text.h"
#include "platform/ui/color_chooser.h"
#include "platform/ui/colors.h"
#include "platform/ui/message_box.h"
#include "platform/ui/painter.h"
#include "platform/ui/system.h"
#include "uiframe/controls/control_env.h"

using ovui::Rect;

namespace {

// Brightest first, so generation order starts with white and ends with black; 6 * 6 * 6 levels
// give 216 colours.
constexpr int kLevels[] = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00};
// Red is the low byte: 0x000080 is a dark red and 0x800000 a dark blue.
constexpr COLORREF kBasic[COVColorDialog::kBasicColors] = {0x000080, 0x008000, 0x800000, 0x008080, 0x800080, 0x808000,
                                                           0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00,
                                                           0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF};

int Red(COLORREF c) { return int(c & 0xFF); }
int Green(COLORREF c) { return int(c >> 8 & 0xFF); }
int Blue(COLORREF c) { return int(c >> 16 & 0xFF); }
COLORREF Rgb(int r, int g, int b) { return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16; }

// Hue, intensity and chroma of a colour, the sort key of the arrangement by hue.
struct HueKey {
    double h, i, s;
};

// The hue is an angle as a share of the full circle, counted from red. Yellow (1, 1, 0) has i =
// 2/3, so the arctangent of 1.732 * 1/3 is 0.524 and (1.571 - 0.524) * 0.159 gives 1/6; green
// gives 1/3 and blue 2/3.
HueKey HueOf(COLORREF c) {
    auto unit = [](int v) { return std::min(1.0, v * 0.00392156862745098); };
    const double r = unit(Red(c)), g = unit(Green(c)), b = unit(Blue(c));
    HueKey k;
    k.i = (r + g + b) * 0.3333333333333333;
    k.s = std::sqrt(r * r + g * g + b * b - r * g - r * b - g * b);
    // The division below needs g and b to differ. Where they are equal, as in greys, pure red and
    // cyan, the hue is 1.0, which sorts behind the other hues.
    if (g == b) {
        k.h = 1.0;
    } else {
        const double d = g > b ? 1.570796325 : 4.712388975;
        k.h = (d - std::atan(1.73205081 * (r - k.i) / (g - b))) * 0.15915494327375637;
    }
    return k;
}

}  // namespace

// ---- the swatch

bool COVColorSwatch::create(const Rect& rect, ovui::Window* parent, unsigned controlId) {
    return Button::create("", ovui::WS_CHILD | ovui::WS_VISIBLE | ovui::BS_OWNERDRAW, rect, parent, controlId);
}

void COVColorSwatch::SetColor(COLORREF color) {
    if (color == m_color) return;
    m_color = color;
    if (id()) invalidate();
}

void COVColorSwatch::SetSelected(int selected) {
    // Brought to 0 or 1 first, so that 2 after 1 is no change and causes no repaint.
    selected = selected ? 1 : 0;
    if (selected == m_bSelected) return;
    m_bSelected = selected;
    if (id()) invalidate();
}

void COVColorSwatch::drawItem(ovui::DrawItem& item) {
    ovui::Painter& p = item.painter;
    const Rect rc = item.rc;
    p.fillRect(rc, ovui::System::sysColor(ovui::COLOR_BTNFACE));
    const Rect inner{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
    // With no colour set, the button face stays visible inside the edge.
    if (m_color != kOVNoColor) p.fillRect(inner, ovui::Color{m_color});
    p.drawEdge(inner, ovui::EDGE_SUNKEN, ovui::BF_RECT);
    // The mark goes on the outermost pixels, which inner leaves free.
    if (m_bSelected) p.frameRect(rc, ovui::Brush(ovui::Color::rgb(0, 0, 0)));
}

// ---- the dialog

int COVColorDialog::s_nArrangement = GenerationOrder;

COVColorDialog::COVColorDialog(unsigned titleId, COLORREF color, ovui::Window* parent, COVControlEnv* env)
    : Dialog(kTemplateId, parent), m_color(color), m_nArrangement(s_nArrangement), m_pEnv(env) {
    // With title id 0 the text stays empty and onInitDialog leaves the template's title alone.
    if (titleId) {
        static const COVObjectBase strings;
        m_strTitle = env ? env->ControlString(uint16_t(titleId)) : strings.GetLocalString(uint16_t(titleId));
    }
}

COVColorDialog::~COVColorDialog() = default;

std::vector<COLORREF> COVColorDialog::ArrangedColors(int arrangement) {
    std::vector<COLORREF> colors;
    for (int r : kLevels)
        for (int g : kLevels)
            for (int b : kLevels) colors.push_back(Rgb(r, g, b));
    if (arrangement == ByHue) {
        // The sort is stable, so colours with equal keys keep their generation order.
        std::stable_sort(colors.begin(), colors.end(), [](COLORREF x, COLORREF y) {
            const HueKey a = HueOf(x), b = HueOf(y);
            if (a.h != b.h) return a.h < b.h;
            if (a.i != b.i) return a.i < b.i;
            return a.s < b.s;
        });
    } else if (arrangement == ByBrightness) {
        // White, with a sum of 765, comes first. Among equal sums less blue goes first, then less
        // green: of the pure colours with sum 255, red comes before green and green before blue.
        std::stable_sort(colors.begin(), colors.end(), [](COLORREF x, COLORREF y) {
            const int a = Red(x) + Green(x) + Blue(x), b = Red(y) + Green(y) + Blue(y);
            if (a != b) return a > b;
            if (Blue(x) != Blue(y)) return Blue(x) < Blue(y);
            return Green(x) < Green(y);
        });
    }
    return colors;
}

COVColorSwatch* COVColorDialog::Swatch(unsigned id) const {
    for (const auto& s : m_swatches)
        if (s->controlId() == id) return s.get();
    return nullptr;
}

void COVColorDialog::MakeSwatches() {
    const std::vector<COLORREF> colors = ArrangedColors(m_nArrangement);
    // The old swatches go first, because the new ones take the same ids and Swatch returns the
    // first match.
    m_swatches.clear();
    auto frameRect = [this](unsigned id) {
        ovui::Window* frame = getDlgItem(id);
        return frame ? screenToClient(frame->windowRect()) : Rect{};
    };
    const Rect grid = frameRect(kGridFrame), basic = frameRect(kBasicFrame);
    // A missing frame gives an empty rectangle, and then the minimum of 10 applies. A swatch is
    // made one pixel smaller than its w by h cell, which leaves a gap to the next.
    const int w = std::max(10, (grid.width() - 12) / kColumns), h = std::max(10, (grid.height() - 18) / kRows);
    auto add = [this, w, h](int x, int y, unsigned id, COLORREF color) {
        auto swatch = std::make_unique<COVColorSwatch>(color);
        // Above the frames, which would cover them and take their clicks.
        if (swatch->create({x, y, x + w - 1, y + h - 1}, this, id))
            swatch->setWindowPos(ovui::InsertAfter::Top, {}, ovui::SWP_NOMOVE | ovui::SWP_NOSIZE | ovui::SWP_NOACTIVATE);
        m_swatches.push_back(std::move(swatch));
    };
    // The cells are centred in the frame. Unless the minimum of 10 applied, the rows take at most
    // the height less 18, so beside the 12 pixels kept free at the top at least 6 remain to be
    // halved.
    const int left = grid.left + (grid.width() - kColumns * w) / 2;
    const int top = grid.top + 12 + (grid.height() - kRows * h - 12) / 2;
    for (int n = 0; n < kGridColors; ++n)
        add(left + n % kColumns * w, top + n / kColumns * h, kFirstSwatch + unsigned(n), colors[size_t(n)]);
    const int basicLeft = basic.left + (basic.width() - kBasicColors * w) / 2;
    const int basicTop = basic.top + 12 + (basic.height() - h - 12) / 2;
    for (int n = 0; n < kBasicColors; ++n) add(basicLeft + n * w, basicTop, kFirstBasicSwatch + unsigned(n), kBasic[n]);
}

bool COVColorDialog::onInitDialog() {
    Dialog::onInitDialog();
    if (!m_strTitle.empty()) setText(m_strTitle);
    // The preview takes the place of the template's control.
    m_pPreview = std::make_unique<COVColorSwatch>(0xFFFFFF);
    if (ovui::Window* placeholder = getDlgItem(kPreview)) {
        // The place must be read before the control is destroyed; the preview then takes over its
        // id.
        const Rect at = screenToClient(placeholder->windowRect());
        placeholder->destroy();
        m_pPreview->create(at, this, kPreview);
    }
    MakeSwatches();
    // The same colour again, so m_bChanged is not touched; the call fills the text and the preview
    // and marks the swatches, which must exist by now.
    SetColor(m_color);
    // The arrangement's value doubles as the offset of its radio button.
    checkRadioButton(kFirstArrangement, kLastArrangement, kFirstArrangement + unsigned(m_nArrangement));
    return false;
}

void COVColorDialog::SetColor(COLORREF color) {
    // Only this part depends on a new colour; the rest also runs for the same one, as onInitDialog
    // and ChangeArrangement call this to refresh the display.
    if (color != m_color) {
        m_color = color;
        m_bChanged = 1;
    }
    const bool none = m_color == kOVNoColor;
    // Every swatch of the colour is marked: 0x0000FF is both a grid colour and a basic one, so two
    // can be framed at once.
    for (const auto& s : m_swatches) s->SetSelected(!none && s->GetColor() == m_color);
    // 0x0080FF is shown as "255, 128, 0"; no colour empties the field.
    if (ovui::Window* edit = getDlgItem(kValuesEdit))
        edit->setText(none ? std::string() : ov::Format("%d, %d, %d", Red(m_color), Green(m_color), Blue(m_color)));
    if (m_pPreview) m_pPreview->SetColor(m_color);
}

void COVColorDialog::SelectSwatch(unsigned id) {
    // An id in the command range that has no swatch only beeps and leaves the colour as it is.
    if (COVColorSwatch* s = Swatch(id)) SetColor(s->GetColor());
    else ovui::Prompt::instance().beep(ovui::MB_ICONWARNING);
}

void COVColorDialog::ChooseCustomColor() {
    COLORREF stored[16] = {};
    // Without an environment, or when the custom colours cannot be loaded, the chooser does not
    // open.
    if (!m_pEnv || !m_pEnv->LoadCustomColors(stored)) return;
    ovui::ColorChooser::CustomColors custom;
    // The loop runs to custom's size, which must not exceed the 16 places of stored.
    for (size_t i = 0; i < custom.size(); ++i) custom[i] = ovui::Color{stored[i]};
    ovui::ColorChooser chooser(ovui::Color{m_color}, custom);
    // When the chooser is cancelled, neither the dialog's colour nor the stored custom colours
    // change.
    if (!chooser.run(this)) return;
    SetColor(chooser.color().value);
    for (size_t i = 0; i < custom.size(); ++i) stored[i] = chooser.customColors()[i].value;
    m_pEnv->StoreCustomColors(stored);
}

void COVColorDialog::ChangeArrangement() {
    auto checked = [this](unsigned id) {
        // A control that is missing or no button counts as unchecked; with neither of the two
        // tested below checked, generation order applies.
        auto* b = dynamic_cast<ovui::Button*>(getDlgItem(id));
        return b && b->getCheck() == 1;
    };
    const int arrangement = checked(kFirstArrangement + 1) ? ByHue : checked(kFirstArrangement + 2) ? ByBrightness : GenerationOrder;
    if (arrangement == m_nArrangement) return;
    ovui::WaitCursor wait;
    const std::vector<COLORREF> colors = ArrangedColors(arrangement);
    // The swatches stay and only change colour. Their marks belong to the place, not the colour,
    // so SetColor below has to set them anew.
    for (int n = 0; n < kGridColors; ++n)
        if (COVColorSwatch* s = Swatch(kFirstSwatch + unsigned(n))) s->SetColor(colors[size_t(n)]);
    m_nArrangement = s_nArrangement = arrangement;
    SetColor(m_color);
}

bool COVColorDialog::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    // Swatches are buttons, so their clicks arrive here by id like those of the other buttons;
    // what is not handled goes to the base class.
    if (code == ovui::BN_CLICKED) {
        if (id >= kFirstSwatch && id <= kLastSwatchCommand) {
            SelectSwatch(id);
            return true;
        }
        if (id == kCustomButton) {
            ChooseCustomColor();
            return true;
        }
        if (id >= kFirstArrangement && id <= kLastArrangement) {
            ChangeArrangement();
            return true;
        }
    }
    return Dialog::onCommand(id, code, control);
}
