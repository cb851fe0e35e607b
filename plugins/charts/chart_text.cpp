/*
 * Holds stateless helpers that parse and shape chart texts and compute font sizes. The numeric
 * readers share ReadNumber, which moves a position along the text, so colours and ranges are read
 * as successive numbers and text after the last one needed is ignored. Results are written to the
 * caller's variables only once the whole reading has succeeded. Length limits count characters
 * rather than bytes.
 */
#include "plugins/charts/chart_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "common/datum.h"
#include "common/local_strings.h"
#include "platform/core/text.h"

namespace {

const std::string& ChartWord(uint16_t id) {
    static const std::string empty;
    return g_pLocalStringManager ? g_pLocalStringManager->GetLocalString(id) : empty;
}

constexpr uint16_t kTrueWord = 26829, kTrueWordOther = 20665;

// One number in the manner of "%d" or "%f": leading blanks skipped, the number read; pos moves on.
template <class T>
bool ReadNumber(const std::string& text, size_t& pos, T& out) {
    while (pos < text.size() && ov::IsAsciiSpace(text[pos])) ++pos;
    // from_chars accepts a minus sign but no leading plus, so the plus is stepped over here.
    if (pos < text.size() && text[pos] == '+') ++pos;
    const char* begin = text.data() + pos;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, out);
    // A number too large for T fails here as well, since from_chars reports it as out of range.
    if (ec != std::errc() || ptr == begin) return false;
    pos = static_cast<size_t>(ptr - text.data());
    return true;
}

}  // namespace

std::string COVChartText::LeftChars(const std::string& text, size_t count) {
    size_t pos = 0;
    // Steps by whole characters, so a multi-byte character is not cut in two.
    for (size_t n = 0; n < count && pos < text.size(); ++n) pos = ov::NextChar(text, pos);
    return text.substr(0, std::min(pos, text.size()));
}

void COVChartText::SubdivideString(const std::string& text, std::vector<std::string>& out, char separator) {
    out.clear();
    const size_t chars = ov::CharCount(text);
    if (chars == 0 || chars > kMaxChars) return;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            // The rest after the last separator is an item even when empty: "a,,b" gives "a", "",
            // "b", and "a," gives "a", "".
            out.push_back(text.substr(start));
            return;
        }
        out.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

int COVChartText::SubstituteStr(std::string* text, const char* placeholder, const char* value) {
    if (!text || !placeholder || !*placeholder || !value) return -1;
    const size_t at = text->find(placeholder);
    // A placeholder that does not occur is no error: the text stays as it is and the result is 0.
    if (at != std::string::npos) text->replace(at, std::strlen(placeholder), value);
    return 0;
}

size_t COVChartText::GetNumChars(const char* text) { return text ? ov::CharCount(text) : 0; }

int COVChartText::GetRGB(const char* text, int& r, int& g, int& b) {
    if (!text) return 0;
    const std::string s = text;
    size_t pos = 0;
    int v[3];
    for (int& one : v)
        if (!ReadNumber(s, pos, one) || one < 0 || one > 255) return 0;
    r = v[0];
    g = v[1];
    b = v[2];
    return 1;
}

int COVChartText::IsTrueValue(const char* text) {
    // Without a string manager both words are empty, and an empty text would match them; it is
    // refused first.
    if (!text || !*text) return 0;
    return ov::EqualsNoCase(text, ChartWord(kTrueWord)) || ov::EqualsNoCase(text, ChartWord(kTrueWordOther)) ? 1 : 0;
}

int COVChartText::SameClassName(const std::string& name, const std::string& wanted) {
    return ov::EqualsNoCase(LeftChars(name, kMaxChars), LeftChars(wanted, kMaxChars)) ? 1 : 0;
}

int COVChartText::ReadRange(const char* text, int singleAllowed, double& minimum, double& maximum) {
    if (!text) return 0;
    const std::string s = text;
    size_t pos = 0;
    double first = 0, second = 0;
    // from_chars also reads "inf" and "nan" into a double, so both limits are checked for being
    // finite.
    if (!ReadNumber(s, pos, first) || !std::isfinite(first)) return 0;
    size_t after = pos;
    // A second number that is not above the first counts as absent: "100 50" fails, or with
    // singleAllowed gives minimum 100 and maximum 0.
    if (ReadNumber(s, after, second) && std::isfinite(second) && second > first) {
        minimum = first;
        maximum = second;
        return 1;
    }
    if (!singleAllowed) return 0;
    minimum = first;
    maximum = 0;
    return 1;
}

void COVChartText::TrimCents(std::string& text) {
    const bool paren = !text.empty() && text.back() == ')';
    // end leaves out a closing parenthesis: in "(12.50)" it is 6, the dot is found at 3, and
    // "(12)" remains. The digits are dropped without rounding, so "9.99" becomes "9".
    const size_t end = text.size() - (paren ? 1 : 0);
    if (end < 3) return;
    const size_t dot = end - 3;
    if (text[dot] == '.' && ov::IsAsciiDigit(text[dot + 1]) && ov::IsAsciiDigit(text[dot + 2])) text.erase(dot, 3);
}

void COVChartText::FormatStr(COVDatum* value, const std::string& text, const char* format, std::string& out,
                             int whole) {
    out = text;
    if (value && (value->HasFormat() || (format && *format))) {
        // When the value does not accept the text, out keeps the plain text set above.
        if (value->SetAsString(text.c_str()) == 0) value->GetAsFormattedString(out, format && *format ? format : nullptr);
    }
    if (whole) TrimCents(out);
}

int COVChartText::PointsToPixels(int points, int pixelsPerInch) {
    if (points <= 0) return points;
    // Adding 36, half of 72, rounds the integer division: 8 points at 96 per inch are 804 / 72, so
    // 11.
    return (points * pixelsPerInch + 36) / 72;
}

double COVChartText::ScreenScale(int screenHeight) {
    if (screenHeight > 0 && screenHeight <= 480) return 0.75;
    if (screenHeight > 0 && screenHeight <= 600) return 0.85;
    return 1.0;
}

int COVChartText::ScaleFontSize(int points, int grow, double screenScale, int compact, int maximised) {
    if (points <= 6) return points;
    const double factor = compact ? 0.8 * screenScale : screenScale;
    if (factor != 1.0 && !maximised) {
        const int size = static_cast<int>(std::lround(factor * points));
        // The floor keeps small text readable: 8 points at 0.75 come to 6 and are raised to 7,
        // while a compact layout may go down to 6.
        return std::max(size, compact ? 6 : 7);
    }
    // Growth needs an unscaled screen and no compact layout: 12 points become 14. A maximised
    // chart with any other factor keeps its points.
    if (factor == 1.0 && maximised && grow) return static_cast<int>(std::lround(1.2 * points));
    return points;
}
