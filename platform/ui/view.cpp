/*
 * Keeps a view and its document linked from both sides: setDocument leaves the old document before
 * it joins the new one, commands fall through to the document, and destruction detaches.
 */
#include "platform/ui/view.h"

#include "platform/ui/document.h"
#include "platform/ui/workspace.h"

namespace ovui {

View::~View() { setDocument(nullptr); }

void View::setDocument(Document* document) {
    if (m_document == document) return;
    if (m_document) m_document->removeView(this);
    m_document = document;
    if (document) document->addView(this);
}

bool View::onCmdMsg(uint32_t id, uint32_t code, CmdUI* cmdUI) {
    if (handleCmdMsg(id, code, cmdUI)) return true;
    return m_document && m_document->onCmdMsg(id, code, cmdUI);
}

void View::onActivateView(bool activate, View* view, View*) {
    // Without the active top-level test, a view in a background frame would pull the focus over.
    if (activate && view == this && topLevel() == Window::active() && isVisible()) setFocus();
}

void View::onDestroy() { setDocument(nullptr); }

}  // namespace ovui
