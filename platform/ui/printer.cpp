/*
 * Runs print jobs through Qt and picks the object that answers for the machine's printers. A job
 * comes from printSetup with its output already chosen, then takes beginDocument, a beginPage and
 * endPage for each page, and endDocument. The pages share one QPainter, opened by beginDocument
 * and closed by endDocument; each page gets its own Painter over it.
 */
#include "platform/ui/printer.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/ui/painter.h"
#include "platform/ui/system.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/window.h"

namespace ovui {
namespace {

// A job over the print system's printer (or a PDF file).
class QtPrintJob : public PrintJob {
public:
    QtPrintJob() : m_printer(QPrinter::HighResolution) {}
    QPrinter& printer() { return m_printer; }
    int resolution() const override { return m_printer.resolution(); }
    Size pageSize() const override {
        const QRect r = m_printer.pageLayout().paintRectPixels(m_printer.resolution());
        return {r.width(), r.height()};
    }
    bool beginDocument(const std::string& name) override {
        m_printer.setDocName(QString::fromStdString(name));
        m_pages = 0;
        return m_painter.begin(&m_printer);
    }
    Painter* beginPage() override {
        if (!m_painter.isActive()) return nullptr;
        // QPainter::begin has already opened the first page, so newPage is called from the second
        // page on; calling it for the first too would leave a blank sheet in front.
        if (m_pages++ > 0 && !m_printer.newPage()) return nullptr;
        const QRect page(0, 0, pageSize().cx, pageSize().cy);
        m_page = std::make_unique<Painter>(Painter::Impl::make(&m_painter, QRegion(page), System::defaultFont()));
        return m_page.get();
    }
    bool endPage() override {
        m_page.reset();
        return m_painter.isActive();
    }
    bool endDocument() override {
        m_page.reset();
        return m_painter.isActive() && m_painter.end();
    }

private:
    // Destruction runs in reverse order of these members: the page goes first, then the painter it
    // draws with, then the printer, which must outlive an active painter.
    QPrinter m_printer;
    QPainter m_painter;
    std::unique_ptr<Painter> m_page;
    int m_pages = 0;
};

class PlatformPrinters : public Printers {
public:
    std::optional<PrinterDefaults> defaultPrinter() const override {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) return std::nullopt;
        PrinterDefaults defaults;
        defaults.name = info.printerName().toStdString();
        return defaults;
    }
};

// Not owned: whoever installs an object keeps it alive until install is called again.
Printers* g_printers = nullptr;

}  // namespace

std::unique_ptr<PrintJob> Printers::printSetup(Window* parent, const std::string& pdfFile) {
    auto job = std::make_unique<QtPrintJob>();
    if (!pdfFile.empty()) {
        job->printer().setOutputFormat(QPrinter::PdfFormat);
        job->printer().setOutputFileName(QString::fromStdString(pdfFile));
        return job;
    }
    QPrintDialog dialog(&job->printer(), parent ? parent->impl().widget : nullptr);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    return job;
}

Printers& Printers::instance() {
    static PlatformPrinters platform;
    return g_printers ? *g_printers : platform;
}

void Printers::install(Printers* printers) { g_printers = printers; }

}  // namespace ovui
