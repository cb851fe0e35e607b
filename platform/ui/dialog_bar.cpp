/*
 * Builds a child window from a dialog template's size, font and controls, and docks it when the
 * parent is a main frame. The size is stored before the window is created, and layout later
 * answers from it. If the controls fail, the window is destroyed and nothing is docked.
 */
#include "platform/ui/dialog_bar.h"

#include "platform/ui/dialog_template.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/painter.h"
#include "platform/ui/resources.h"

namespace ovui {

DialogBar::DialogBar() = default;
DialogBar::~DialogBar() = default;

bool DialogBar::create(Window* parentFrame, uint16_t templateId, DockSide side, uint32_t id) {
    const ov::DialogTemplate* t = Resources::findDialogTemplate(templateId);
    if (!t || !parentFrame) return false;
    m_size = {t->cx, t->cy};
    m_font = templateFont(*t);
    setDockSide(side);
    CreateParams p;
    p.className = "DialogBar";
    p.style = WS_CHILD | WS_VISIBLE;
    p.exStyle = t->exStyle;
    p.rect = {0, 0, t->cx, t->cy};
    p.parent = parentFrame;
    p.controlId = id;
    if (!Window::create(p)) return false;
    if (m_font) setFont(m_font.get(), false);
    if (!createTemplateControls(*this, *t, m_font.get())) {
        destroy();
        return false;
    }
    if (auto* frame = dynamic_cast<MainFrame*>(parentFrame)) frame->dockControlBar(this, side);
    return true;
}

// Stretching replaces only the length along the side with 32767: a 200x30 template gives 32767x30
// when horizontal and 200x32767 when vertical.
Size DialogBar::calcFixedLayout(bool stretch, bool horizontal) {
    if (!stretch) return m_size;
    return horizontal ? Size{32767, m_size.cy} : Size{m_size.cx, 32767};
}

bool DialogBar::onEraseBkgnd(Painter& painter) {
    painter.fillRect(clientRect(), askCtlColor(CTLCOLOR_DLG).brush);
    return true;
}

}  // namespace ovui
