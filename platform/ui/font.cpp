/*
 * Turns logical font descriptions into Qt fonts and measures text with them. A Font keeps its
 * description and the QFont from makeQFont in a shared, constant Impl, which is why copies are
 * cheap. Measuring removes mnemonic marks and breaks lines as the DT_ flags ask, with a line's
 * height taken as ascent plus descent. qtTextFlags translates the same flags for Qt.
 */
#include "platform/ui/font.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/ui/system.h"
#include "platform/ui/ui_internal.h"

namespace ovui {
namespace {

// Faces the system's configuration names and the installed family each one becomes.
struct Substitute {
    const char* face;
    const char* family;
};
// A row added here takes effect twice: installSubstitutes registers it with Qt, and fontFamilies
// lists its face.
constexpr Substitute kSubstitutes[] = {
    {kDefaultFace, "DejaVu Sans"},
};

// Called before a font is made or the families are listed; the once flag lets concurrent callers
// wait until the table is in place.
void installSubstitutes() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const Substitute& s : kSubstitutes) QFont::insertSubstitution(s.face, s.family);
    });
}

QFont makeQFont(const FontSpec& spec) {
    installSubstitutes();
    QFont f(QString::fromStdString(spec.face));
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setWeight(QFont::Weight(std::clamp(spec.weight, 1, 1000)));
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    int height = spec.height;
    // 80 tenths of a point give 10.67 pixels, so a height of 0 ends up as -11 and takes the
    // negative branch below.
    if (height == 0) height = FontSpec::fromPointTenths(kDefaultFace, 80).height;
    if (height < 0) {
        f.setPixelSize(std::max(1, -height));
    } else {
        // The cell height: scale a reference size's cell to it.
        f.setPixelSize(100);
        const int cell = QFontMetrics(f).height();
        // If the cell measures 117 pixels at size 100, a wanted cell of 20 gives 20 * 100 / 117,
        // rounded to 17. The lower bounds keep the divisor and the size above zero.
        f.setPixelSize(std::max(1, int(std::lround(height * 100.0 / std::max(1, cell)))));
    }
    return f;
}

}  // namespace

FontSpec FontSpec::fromPointTenths(const std::string& face, int tenths, int weight, bool italic,
                                   bool underline) {
    FontSpec s;
    s.face = face;
    // An inch has 720 tenths of a point and 96 pixels: 120 tenths give 16, stored as -16 because
    // the size means character height, not cell height.
    s.height = -int(std::lround(tenths * 96.0 / 720.0));
    s.weight = weight;
    s.italic = italic;
    s.underline = underline;
    return s;
}

// Shares the default font's Impl, so no new QFont is made.
Font::Font() : m_impl(System::defaultFont().m_impl) {}

Font::Font(const FontSpec& spec) {
    auto impl = std::make_shared<Impl>();
    impl->spec = spec;
    // The cut comes before makeQFont, so spec() reports the very face the font was made with.
    if (impl->spec.face.size() > kMaxFaceChars) impl->spec.face.resize(kMaxFaceChars);
    impl->font = makeQFont(impl->spec);
    m_impl = std::move(impl);
}

Font::~Font() = default;
Font::Font(const Font&) = default;
Font& Font::operator=(const Font&) = default;

const FontSpec& Font::spec() const { return m_impl->spec; }

FontMetrics Font::metrics() const {
    const QFontMetrics fm(m_impl->font);
    FontMetrics m;
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    m.height = m.ascent + m.descent;
    // makeQFont sets a pixel size on both its branches, so pixelSize is usable here. Ascent 12 and
    // descent 3 at size 13 give a leading of 2.
    m.internalLeading = std::max(0, m.height - m_impl->font.pixelSize());
    m.externalLeading = std::max(0, fm.leading());
    m.avgCharWidth = fm.averageCharWidth();
    m.maxCharWidth = fm.maxWidth();
    return m;
}

Size Font::textExtent(const std::string& text) const {
    const QFontMetrics fm(m_impl->font);
    // The text is taken as it stands: '&' has its width counted and the height is that of one
    // line, unlike in calcRect.
    return {fm.horizontalAdvance(QString::fromStdString(text)), fm.ascent() + fm.descent()};
}

Rect Font::calcRect(const std::string& text, int width, uint32_t flags) const {
    return measureText(m_impl->font, text, width, flags);
}

std::string Font::actualFace() const { return QFontInfo(m_impl->font).family().toStdString(); }

// DT_CENTER wins over DT_RIGHT, and DT_VCENTER over DT_BOTTOM. Vertical placement counts only with
// DT_SINGLELINE, word breaking only without it. AlignAbsolute keeps left and right from being
// swapped in right-to-left layouts.
int qtTextFlags(uint32_t flags) {
    int q = Qt::AlignAbsolute;
    q |= (flags & DT_CENTER) ? Qt::AlignHCenter : (flags & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    if (flags & DT_SINGLELINE) {
        q |= Qt::TextSingleLine;
        q |= (flags & DT_VCENTER) ? Qt::AlignVCenter : (flags & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    } else {
        q |= Qt::AlignTop;
        if (flags & DT_WORDBREAK) q |= Qt::TextWordWrap;
    }
    if (!(flags & DT_NOPREFIX)) q |= Qt::TextShowMnemonic;
    return q;
}

QString displayedText(const std::string& text, uint32_t flags) {
    const QString s = QString::fromStdString(text);
    if (flags & DT_NOPREFIX) return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // An '&' at the very end has nothing to mark and is kept: "A&&B &C&" becomes "A&B C&".
        if (s[i] == u'&' && i + 1 < s.size()) ++i;  // "&&" is one '&', "&x" an underlined x
        out += s[i];
    }
    return out;
}

Rect measureText(const QFont& font, const std::string& text, int width, uint32_t flags) {
    const QFontMetrics fm(font);
    const int lineHeight = fm.ascent() + fm.descent();
    QString shown = displayedText(text, flags);
    if (flags & DT_SINGLELINE) shown.replace(u'\n', u' ');
    int widest = 0, lines = 0;
    // split keeps empty parts, so empty text still measures one line high and a trailing newline
    // adds a line.
    for (const QString& line : shown.split(u'\n')) {
        if (!(flags & DT_WORDBREAK) || (flags & DT_SINGLELINE)) {
            widest = std::max(widest, fm.horizontalAdvance(line));
            ++lines;
            continue;
        }
        // Breaks between words only; a word longer than the width stands out.
        QTextLayout layout(line, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        int inLine = 0;
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            // The width must be set before the next createLine, since it decides where this line
            // ends and the next begins.
            l.setLineWidth(std::max(1, width));
            // Rounded up, so that a fraction of a pixel is not cut off the widest line.
            widest = std::max(widest, int(std::ceil(l.naturalTextWidth())));
            ++inLine;
        }
        layout.endLayout();
        // A blank line takes up one line's height even if the layout made no line for it.
        lines += std::max(1, inLine);
    }
    return {0, 0, widest, lines * lineHeight};
}

int measureTextHeight(const QFont& font, const std::string& text, int width, uint32_t flags) {
    // Widths matter to the height only when words wrap. Otherwise counting newlines gives the same
    // height as measureText without laying out the text.
    if ((flags & DT_WORDBREAK) && !(flags & DT_SINGLELINE)) return measureText(font, text, width, flags).height();
    const QFontMetrics fm(font);
    const int lines = (flags & DT_SINGLELINE) ? 1 : 1 + int(std::count(text.begin(), text.end(), '\n'));
    return lines * (fm.ascent() + fm.descent());
}

const Font& System::defaultFont() {
    // Never deleted, so the reference stays valid until the process ends, whatever order static
    // objects are destroyed in.
    static const Font* font = new Font(FontSpec::fromPointTenths(kDefaultFace, 80));
    return *font;
}

const Font& System::menuFont() {
    static const Font* font = new Font(FontSpec::fromPointTenths(kDefaultFace, 80));
    return *font;
}

std::vector<std::string> fontFamilies() {
    installSubstitutes();
    std::vector<std::string> out;
    for (const QString& f : QFontDatabase::families()) out.push_back(f.toStdString());
    for (const Substitute& s : kSubstitutes) {
        // A substituted face that is also installed is listed once.
        if (std::find(out.begin(), out.end(), s.face) == out.end()) out.push_back(s.face);
    }
    return out;
}

}  // namespace ovui
