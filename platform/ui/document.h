// Documents and their templates: a document holds the data its views show, routes commands to
// itself then to its template, gives the accelerator table its frame translates with, and closes
// by destroying its views' frames.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/command.h"

namespace ovui {

class AccelTable;
class ChildFrame;
class DocTemplate;
class View;

class Document : public CommandTarget {
public:
    ~Document() override;
    const std::string& title() const { return m_title; }
    virtual void setTitle(const std::string& title) { m_title = title; }
    // The table the main frame translates keys with while this document's view is active.
    virtual const AccelTable* defaultAccelerator() const { return nullptr; }
    // True when the document may close.
    virtual bool saveModified() { return true; }
    // Destroys the frames of its views; a document of a template goes then.
    virtual void onCloseDocument();

    const std::vector<View*>& views() const { return m_views; }
    DocTemplate* docTemplate() const { return m_template; }
    void setDocTemplate(DocTemplate* t) { m_template = t; }

    bool onCmdMsg(uint32_t id, uint32_t code, CmdUI* cmdUI) override;

protected:
    // The document's own command handlers; the template's come after.
    virtual bool handleCmdMsg(uint32_t, uint32_t, CmdUI*) { return false; }

private:
    friend class View;
    friend class DocTemplate;
    void addView(View* v);
    void removeView(View* v);
    std::string m_title;
    std::vector<View*> m_views;
    DocTemplate* m_template = nullptr;
    bool m_closing = false;
};

class Window;
struct CreateContext;

// Makes documents with the frame and view classes that show them; the documents it made are
// its own until they close.
class DocTemplate : public CommandTarget {
public:
    using DocumentFactory = std::function<std::unique_ptr<Document>()>;
    using FrameFactory = std::function<std::unique_ptr<ChildFrame>()>;
    using ViewFactory = std::function<std::unique_ptr<View>()>;

    DocTemplate(uint32_t menuId, DocumentFactory document, FrameFactory frame, ViewFactory view);
    ~DocTemplate() override;
    DocTemplate(const DocTemplate&) = delete;
    DocTemplate& operator=(const DocTemplate&) = delete;

    uint32_t menuId() const { return m_menuId; }
    // A new empty document of the template, nullptr when the factory made none.
    Document* createNewDocument();
    // A new frame object (not yet created as a window), or nullptr.
    std::unique_ptr<ChildFrame> createFrame() const;
    const ViewFactory& viewFactory() const { return m_view; }
    // Closes every document of the template.
    virtual void closeAllDocuments(bool endSession);
    std::vector<Document*> documents() const;

private:
    friend class Document;
    void release(Document* d);
    uint32_t m_menuId;
    DocumentFactory m_document;
    FrameFactory m_frame;
    ViewFactory m_view;
    std::vector<std::unique_ptr<Document>> m_documents;
};

// What a frame and its view are created with.
struct CreateContext {
    DocTemplate::ViewFactory viewFactory;
    Document* document = nullptr;
    DocTemplate* docTemplate = nullptr;
};

}  // namespace ovui
