// The machine's printers as the programs need them: the default printer's settings, which a
// program fetches once and keeps as its own defaults. Production asks the print system; tests
// install printers of their own.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/geometry.h"

namespace ovui {

inline constexpr int16_t DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2;

struct PrinterDefaults {
    std::string name;
    int16_t orientation = DMORIENT_PORTRAIT;
};

class Painter;
class Window;

// One print: a document of pages, each drawn through a painter at the printer's resolution over
// the printable area (0, 0, pageSize()).
class PrintJob {
public:
    virtual ~PrintJob() = default;
    virtual int resolution() const = 0;  // dots per inch
    virtual Size pageSize() const = 0;   // the printable area in dots
    virtual bool beginDocument(const std::string& name) = 0;
    // The new page's painter, valid until endPage; null when the page cannot be started.
    virtual Painter* beginPage() = 0;
    virtual bool endPage() = 0;
    virtual bool endDocument() = 0;
};

class Printers {
public:
    virtual ~Printers() = default;
    // The default printer's settings; none when the machine has no printer.
    virtual std::optional<PrinterDefaults> defaultPrinter() const = 0;
    // The print setup: the chosen printer's job, or null when the user cancelled. With a file
    // name the job writes a PDF file there and nothing is asked.
    virtual std::unique_ptr<PrintJob> printSetup(Window* parent, const std::string& pdfFile);
    static Printers& instance();
    static void install(Printers* printers);  // nullptr: production's
};

}  // namespace ovui
