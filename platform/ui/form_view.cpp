/*
 * Makes a child window filled with the controls of a dialog template. The first update fills the
 * controls through doDataExchange, and updateData(true) runs the same exchange the other way.
 * Messages are offered to the enclosing frames before the dialog's own handling.
 */
#include "platform/ui/form_view.h"

#include "platform/ui/colors.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog_nav.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/document.h"
#include "platform/ui/painter.h"
#include "platform/ui/resources.h"
#include "platform/ui/workspace.h"

namespace ovui {

FormView::FormView(uint16_t templateId) : m_templateId(templateId) {}
FormView::~FormView() = default;

bool FormView::create(uint32_t style, const Rect& rect, Window* parentFrame, uint32_t id,
                      const CreateContext* context) {
    const ov::DialogTemplate* t = Resources::findDialogTemplate(m_templateId);
    if (!t || !parentFrame) return false;
    m_font = templateFont(*t);
    CreateParams p;
    p.className = "FormView";
    p.style = style | WS_CHILD;
    p.exStyle = t->exStyle;
    p.rect = rect;
    p.parent = parentFrame;
    p.controlId = id;
    p.background = System::sysColor(COLOR_BTNFACE);
    if (!Window::create(p)) return false;
    if (m_font) setFont(m_font.get(), false);
    // A failure here takes the window down again, so a failed create leaves none behind. The
    // document is attached after this step, once the controls exist.
    if (!createTemplateControls(*this, *t, m_font.get())) {
        destroy();
        return false;
    }
    if (context && context->document) setDocument(context->document);
    return true;
}

bool FormView::updateData(bool saveAndValidate) {
    return runDataExchange(*this, saveAndValidate, [this](DataExchange& dx) { doDataExchange(dx); });
}

void FormView::onInitialUpdate() { updateData(false); }

bool FormView::preTranslateMessage(Message& msg) {
    // The id is taken beforehand because a frame's handler may destroy this view. The loop then
    // stops without touching the object again and reports the message as handled.
    const WindowId me = id();
    for (Window* f = parentFrame(); f; f = f->parentFrame()) {
        if (f->preTranslateMessage(msg)) return true;
        if (!isWindow(me)) return true;
    }
    return isDialogMessage(this, msg, 0);
}

bool FormView::onEraseBkgnd(Painter& painter) {
    // The brush comes from the CTLCOLOR_DLG answer, so a changed answer alters the background
    // without making the window anew.
    painter.fillRect(clientRect(), askCtlColor(CTLCOLOR_DLG).brush);
    return true;
}

}  // namespace ovui
