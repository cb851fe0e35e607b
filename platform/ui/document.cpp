/*
 * Links documents, their views and the template that owns them, and takes those links apart in a
 * fixed order. A template makes documents through its factory and owns them, while a document only
 * points at its views. Closing a document destroys its views' frames first, then has the template
 * release it.
 */
#include "platform/ui/document.h"

#include <algorithm>

#include "platform/ui/view.h"
#include "platform/ui/workspace.h"

namespace ovui {

// ---- documents

Document::~Document() {
    m_closing = true;
    // Loops over a copy, because removeView erases from m_views and would invalidate the iterators
    // of a loop over the member itself.
    for (View* v : std::vector<View*>(m_views)) v->setDocument(nullptr);
}

void Document::addView(View* v) { m_views.push_back(v); }

void Document::removeView(View* v) { m_views.erase(std::remove(m_views.begin(), m_views.end(), v), m_views.end()); }

void Document::onCloseDocument() {
    // A nested call made while the frames are being destroyed returns here, so release() is
    // reached once.
    if (m_closing) return;
    m_closing = true;
    // The frames go, and their views with them.
    for (View* v : std::vector<View*>(m_views)) {
        // Several views can share a frame. Once it is destroyed for the first, the copy may still
        // list views that are gone and must not be followed.
        if (std::find(m_views.begin(), m_views.end(), v) == m_views.end()) continue;
        Window* frame = v->parentFrame();
        if (frame) frame->destroy();
        else v->destroy();
    }
    m_closing = false;
    if (m_template) m_template->release(this);  // deletes this
}

bool Document::onCmdMsg(uint32_t id, uint32_t code, CmdUI* cmdUI) {
    if (handleCmdMsg(id, code, cmdUI)) return true;
    return m_template && m_template->onCmdMsg(id, code, cmdUI);
}

// ---- templates

DocTemplate::DocTemplate(uint32_t menuId, DocumentFactory document, FrameFactory frame, ViewFactory view)
    : m_menuId(menuId), m_document(std::move(document)), m_frame(std::move(frame)), m_view(std::move(view)) {}

DocTemplate::~DocTemplate() {
    // A document that goes with the template must not find a pointer to it while it is being
    // destroyed.
    for (auto& d : m_documents) d->m_template = nullptr;
}

std::unique_ptr<ChildFrame> DocTemplate::createFrame() const { return m_frame ? m_frame() : nullptr; }

Document* DocTemplate::createNewDocument() {
    if (!m_document) return nullptr;
    std::unique_ptr<Document> d = m_document();
    if (!d) return nullptr;
    d->m_template = this;
    m_documents.push_back(std::move(d));
    return m_documents.back().get();
}

void DocTemplate::closeAllDocuments(bool) {
    for (Document* d : documents()) d->onCloseDocument();
}

std::vector<Document*> DocTemplate::documents() const {
    std::vector<Document*> out;
    for (const auto& d : m_documents) out.push_back(d.get());
    return out;
}

void DocTemplate::release(Document* d) {
    auto it = std::find_if(m_documents.begin(), m_documents.end(), [d](const auto& p) { return p.get() == d; });
    if (it == m_documents.end()) return;
    // Moved out first, so the document is deleted on return, when the list no longer holds it.
    std::unique_ptr<Document> gone = std::move(*it);
    m_documents.erase(it);
}

}  // namespace ovui
