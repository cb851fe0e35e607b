// A printer for tests: the print setup answers at once (or is cancelled), and every printed page
// is kept as an image of the page's size at the printer's resolution.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/bitmap.h"
#include "platform/ui/painter.h"
#include "platform/ui/printer.h"

namespace ovui::test {

class PagePrinters : public Printers {
public:
    int dpi = 100;
    Size page{850, 1100};
    bool cancel = false;
    std::vector<Bitmap> pages;           // the ended pages, in order
    std::vector<std::string> documents;  // the begun documents' names
    int setups = 0, endedDocuments = 0;

    std::optional<PrinterDefaults> defaultPrinter() const override { return PrinterDefaults{"Test Page Printer"}; }
    std::unique_ptr<PrintJob> printSetup(Window*, const std::string&) override;
};

}  // namespace ovui::test
