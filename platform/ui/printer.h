// The machine's printers as the programs need them: the default printer's settings, which a
// program fetches once and keeps as its own defaults. Production asks the print system; tests
// install printers of their own.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace ovui {

inline constexpr int16_t DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2;

struct PrinterDefaults {
    std::string name;
    int16_t orientation = DMORIENT_PORTRAIT;
};

class Printers {
public:
    virtual ~Printers() = default;
    // The default printer's settings; none when the machine has no printer.
    virtual std::optional<PrinterDefaults> defaultPrinter() const = 0;
    static Printers& instance();
    static void install(Printers* printers);  // nullptr: production's
};

}  // namespace ovui
