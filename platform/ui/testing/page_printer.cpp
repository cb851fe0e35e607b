/*
 * Hands out print jobs that draw each page on an in-memory surface and store it as a bitmap in the
 * owning PagePrinters, which must outlive its jobs.
 */
#include "platform/ui/testing/page_printer.h"

namespace ovui::test {
namespace {

class PageJob : public PrintJob {
public:
    explicit PageJob(PagePrinters& owner) : m_owner(owner) {}
    int resolution() const override { return m_owner.dpi; }
    Size pageSize() const override { return m_owner.page; }
    bool beginDocument(const std::string& name) override {
        m_owner.documents.push_back(name);
        return true;
    }
    Painter* beginPage() override {
        // The painter returned belongs to this surface and is valid only until endPage() or the
        // next beginPage().
        m_page = std::make_unique<Surface>(m_owner.page.cx, m_owner.page.cy);
        return &m_page->painter();
    }
    bool endPage() override {
        if (!m_page) return false;
        m_owner.pages.push_back(m_page->toBitmap());
        m_page.reset();
        return true;
    }
    bool endDocument() override {
        ++m_owner.endedDocuments;
        return true;
    }

private:
    PagePrinters& m_owner;
    std::unique_ptr<Surface> m_page;
};

}  // namespace

std::unique_ptr<PrintJob> PagePrinters::printSetup(Window*, const std::string&) {
    // Counted before the cancel check, so cancelled setups count too.
    ++setups;
    if (cancel) return nullptr;
    return std::make_unique<PageJob>(*this);
}

}  // namespace ovui::test
