// A view: a window inside a child frame that shows a document. Its commands go to itself, then
// to its document; its frame tells it when it becomes or stops being the active view.
#pragma once
#include "platform/ui/window.h"

namespace ovui {

class Document;

class View : public Window {
public:
    ~View() override;
    Document* document() const { return m_document; }
    // Attaches the view to document (nullptr detaches).
    void setDocument(Document* document);

    bool onCmdMsg(uint32_t id, uint32_t code, CmdUI* cmdUI) override;
    // The default takes the focus when activated while its top-level window is active.
    virtual void onActivateView(bool activate, View* view, View* other);
    virtual void onInitialUpdate() {}

protected:
    // The view's own command handlers; the document's come after.
    virtual bool handleCmdMsg(uint32_t, uint32_t, CmdUI*) { return false; }
    void onDestroy() override;

private:
    Document* m_document = nullptr;
};

}  // namespace ovui
