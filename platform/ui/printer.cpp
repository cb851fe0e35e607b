#include "platform/ui/printer.h"

#include <QPrinterInfo>

namespace ovui {
namespace {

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

Printers* g_printers = nullptr;

}  // namespace

Printers& Printers::instance() {
    static PlatformPrinters platform;
    return g_printers ? *g_printers : platform;
}

void Printers::install(Printers* printers) { g_printers = printers; }

}  // namespace ovui
