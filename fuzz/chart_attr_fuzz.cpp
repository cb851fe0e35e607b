// Feeds arbitrary bytes to the readers of chart definition texts: the vocabulary words, the
// comma lists, colours, ranges and list-of-values specifications. Each answer keeps its promises:
// a failed word leaves the default value, a split list joins back to its text, a colour is in
// range, a range read has its maximum above its minimum or a single minimum.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/text.h"
#include "plugins/charts/chart_lov.h"
#include "plugins/charts/chart_text.h"
#include "plugins/charts/chart_vocab.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const char separator = in.ConsumeBool() ? ',' : ' ';
    const std::string text = in.ConsumeRemainingBytesAsString();

    for (const auto& named : ovchart::AllTables()) {
        int value = -12345;
        if (!ComboStrToId(named.table->rows, named.table->count, text.c_str(), value))
            Check(value == named.table->rows[0].m_nValue);
    }

    std::vector<std::string> parts;
    COVChartText::SubdivideString(text, parts, separator);
    if (!parts.empty()) {
        std::string joined;
        for (size_t i = 0; i < parts.size(); ++i) joined += (i ? std::string(1, separator) : "") + parts[i];
        Check(joined == text);
        Check(ov::CharCount(text) <= COVChartText::kMaxChars);
    }

    int r = -1, g = -1, b = -1;
    if (COVChartText::GetRGB(text.c_str(), r, g, b)) Check(r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255);

    for (int single = 0; single < 2; ++single) {
        double minimum = 0, maximum = 0;
        if (COVChartText::ReadRange(text.c_str(), single, minimum, maximum)) Check(maximum > minimum || (single && maximum == 0));
    }

    std::string name, field, search, sort;
    if (Lov::SplitSpec(text, name, field, search, sort)) Check(!name.empty() && !field.empty());

    std::string trimmed = text;
    COVChartText::TrimCents(trimmed);
    Check(trimmed.size() == text.size() || trimmed.size() + 3 == text.size());
    return 0;
}
