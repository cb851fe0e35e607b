/*
 * Makes the soak's input from a Dice: field values, search conditions and sort orders, with the
 * odd cases mixed in by percentage. MakeValue returns, besides the text, whether it is valid for
 * its kind and whether it runs past its column, so the caller knows what to expect. Text and note
 * values carry the tag of the worker and operation that wrote them, and FindTag reads it back out
 * of a stored text. Lengths are counted in UTF-8 characters rather than bytes, by CharCount and
 * FirstChars.
 */
#include "tools/soak/generator.h"

#include <cctype>
#include <cstdio>

namespace soak {

namespace {

// Words for texts: plain, with quotes and wildcard characters, and multibyte ones of two, three
// and four bytes.
const char* const kWords[] = {"Harbour", "Mills",  "Fern",    "O'Brien", "Zoë",    "Łódź",  "東京",   "ñandú",
                              "Straße",  "50%",    "a*b",     "why?",    "Ærø",    "🌊wave", "Kettle", "Quay",
                              "d'Arc",   "Smith",  "Müller",  "İzmir",   "under_", "[x]",    "Ōsaka",  "Dvořák"};
const char* const kPlaces[] = {"Lisbon", "Leeds", "Utrecht", "Porto", "Faro", "Zürich", "Kraków", "São Paulo"};
const char* const kTypes[] = {"Customer", "Partner", "Competitor"};
// Multibyte characters for the cut of a text past its column.
const char* const kWide[] = {"é", "ß", "€", "東", "🌊"};

std::string Words(Dice& dice, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i) out += ' ';
        out += dice.OneOf(kWords);
    }
    return out;
}

std::string Digits(Dice& dice, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>('0' + dice.Pick(10));
    return out;
}

// Returns either a text meant to overrun its column, marked cut and left uncut here, or one
// already brought within the column. A length of 0 means no limit, so such a field gets no
// overrun.
FieldValue TextValue(Dice& dice, const FieldInfo& field, const std::string& tag) {
    FieldValue v;
    const size_t length = static_cast<size_t>(field.length);
    if (dice.Chance(12) && length) {
        // Past the column: the tag, filler, and a multibyte character across the column's end.
        std::string text = tag + " ";
        while (CharCount(text) < length - 1) text += "x";
        // The filler stops one character short of the column. With a length of 10 and the tag
        // w1o7, the tag and blank take 5 and four x follow; the first wide character is then the
        // tenth, the last that fits, and the second is the eleventh.
        text += dice.OneOf(kWide);
        text += dice.OneOf(kWide);
        text += Words(dice, 1 + dice.Pick(2));
        v.text = text;
        v.cut = true;
        return v;
    }
    std::string text = tag;
    if (std::string(field.field) == "Location" && dice.Chance(40)) text = std::string(dice.OneOf(kPlaces)) + " " + tag;
    else if (std::string(field.field) == "Type" && dice.Chance(50)) text = std::string(dice.OneOf(kTypes)) + " " + tag;
    else if (std::string(field.field) == "Email") text = tag + "@" + std::string(dice.OneOf(kWords)) + ".example";
    else text += " " + Words(dice, 1 + dice.Pick(3));
    // Shortening can leave a blank at the end: "w1o7 Fern" in a column of 5 becomes "w1o7 ", which
    // the loop below trims to "w1o7".
    v.text = length ? FirstChars(text, length) : text;
    // A value ends in no blank: the database keeps none at the end.
    while (!v.text.empty() && v.text.back() == ' ') v.text.pop_back();
    return v;
}

}  // namespace

std::string Tag(int worker, int op) { return "w" + std::to_string(worker) + "o" + std::to_string(op); }

// Finds the first whole tag in a text and leaves worker and op untouched when there is none. A
// candidate that fails sends the search on to the next w, so words with a w in them do no harm.
bool FindTag(const std::string& text, int& worker, int& op) {
    for (size_t at = text.find('w'); at != std::string::npos; at = text.find('w', at + 1)) {
        size_t i = at + 1;
        int w = 0, o = 0, wd = 0, od = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && wd < 4) w = w * 10 + (text[i++] - '0'), ++wd;
        // At most four digits are read for the worker, so in w12345o1 the fifth digit stands where
        // the o must be and the candidate is dropped.
        if (!wd || i >= text.size() || text[i] != 'o') continue;
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && od < 9) o = o * 10 + (text[i++] - '0'), ++od;
        // Nine digits at most keep the number within an int; a tenth digit is caught below as a
        // digit right after the tag.
        if (!od) continue;
        // A tag stands alone: no letter or digit right before it or after it.
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])))) continue;
        if (i < text.size() && std::isalnum(static_cast<unsigned char>(text[i]))) continue;
        worker = w;
        op = o;
        return true;
    }
    return false;
}

// valid is set to false only for integers and dates drawn from the invalid lists, and cut is set
// only by TextValue.
FieldValue MakeValue(Dice& dice, const FieldInfo& field, const std::string& tag) {
    FieldValue v;
    switch (field.kind) {
        case FieldKind::text:
            return TextValue(dice, field, tag);
        case FieldKind::phone:
            v.text = "+" + Digits(dice, 2) + " " + Digits(dice, 2) + " " + Digits(dice, 3) + " " + Digits(dice, 4);
            if (dice.Chance(10)) v.text.clear();
            return v;
        case FieldKind::integer: {
            // Holds both ends of the range, 2147483647 and its negative, while the invalid list
            // has 2147483648, one past what a 32-bit integer takes. The empty text counts as
            // valid.
            static const char* const kValid[] = {"0", "120", "-5", "2147483647", "-2147483647", "7", ""};
            static const char* const kInvalid[] = {"12abc", "abc", "1.5x", "2147483648", "99999999999", "--3"};
            // One value in five is invalid. Of the rest, two in five come from the list, so about
            // 32 in 100 are listed valid values and 48 are plain numbers from 0 to 99999.
            if (dice.Chance(20)) {
                v.text = dice.OneOf(kInvalid);
                v.valid = false;
            } else if (dice.Chance(40)) {
                v.text = dice.OneOf(kValid);
            } else {
                v.text = std::to_string(dice.Pick(100000));
            }
            return v;
        }
        case FieldKind::date: {
            // Month before day: 13 and 00 fail as months, and 02/00/2001 fails by its day.
            static const char* const kInvalid[] = {"13/01/2001", "00/10/1999", "yesterday", "12/1x/1990", "02/00/2001"};
            if (dice.Chance(20)) {
                v.text = dice.OneOf(kInvalid);
                v.valid = false;
            } else if (dice.Chance(10)) {
                v.text.clear();
            } else {
                char text[16];
                // Days stop at 28, which every month has, so no date made here is invalid by
                // chance. The years run from 1940 to 2009.
                std::snprintf(text, sizeof text, "%02d/%02d/%04d", 1 + dice.Pick(12), 1 + dice.Pick(28),
                              1940 + dice.Pick(70));
                v.text = text;
            }
            return v;
        }
        case FieldKind::note: {
            // The tag has the first line to itself, so the newline ends it and FindTag sees it
            // standing alone.
            std::string text = tag + "\n";
            const int lines = dice.Pick(4);
            for (int i = 0; i < lines; ++i) text += Words(dice, 3 + dice.Pick(60)) + "\n";
            // Now and then a long unbroken run of 1500 to 4499 letters, closed by a three-byte
            // character, so a loss or a split at the very end shows.
            if (dice.Chance(15)) text += std::string(static_cast<size_t>(1500 + dice.Pick(3000)), 'n') + "東";
            v.text = text;
            return v;
        }
    }
    return v;
}

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        // A quote inside the text is doubled: O'Brien becomes 'O''Brien', and the literal doesn't
        // end early.
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

namespace {

std::string Comparison(Dice& dice, const char* const* fields, int fieldCount, const char* const* values,
                       int valueCount) {
    static const char* const kOps[] = {"=", "<>", "<", ">", "<=", ">="};
    const std::string field = std::string("[") + fields[dice.Pick(fieldCount)] + "]";
    // Four of the six draws have a form of their own; the other two fall to the default, so a
    // plain comparison comes one time in three.
    switch (dice.Pick(6)) {
        case 0: return field + " IS NULL";
        case 1: return field + " IS NOT NULL";
        case 2: {
            std::string prefix = values[dice.Pick(valueCount)];
            // Takes one to four whole characters, so a multibyte one is never split. From Lisbon
            // with three come Lis* or *Lis?*, the second wanting at least one character after the
            // part.
            prefix = FirstChars(prefix, 1 + static_cast<size_t>(dice.Pick(4)));
            return field + " LIKE " + Quoted(dice.Chance(50) ? prefix + "*" : "*" + prefix + "?*");
        }
        case 3: return "NOT " + field + " = " + Quoted(values[dice.Pick(valueCount)]);
        default: return field + " " + dice.OneOf(kOps) + " " + Quoted(values[dice.Pick(valueCount)]);
    }
}

// Builds a random condition tree. Nesting ends at depth 2, so starting from 0 there are at most
// four comparisons; the parentheses keep the grouping as drawn, whatever the precedence of AND, OR
// and NOT.
std::string Condition(Dice& dice, const char* const* fields, int fieldCount, const char* const* values,
                      int valueCount, int depth) {
    if (depth > 1 || dice.Chance(45)) return Comparison(dice, fields, fieldCount, values, valueCount);
    // The two sides are drawn in statements of their own, which fixes the order in which they use
    // the dice.
    const std::string left = Condition(dice, fields, fieldCount, values, valueCount, depth + 1);
    const std::string right = Condition(dice, fields, fieldCount, values, valueCount, depth + 1);
    switch (dice.Pick(3)) {
        case 0: return "(" + left + ") AND (" + right + ")";
        case 1: return "(" + left + ") OR (" + right + ")";
        default: return "NOT (" + left + ")";
    }
}

}  // namespace

std::string MakeAccountSearch(Dice& dice) {
    static const char* const kFields[] = {"Name", "Location", "Main Phone", "Type", "Region"};
    // w1o and w2o are the beginnings of tags written by workers 1 and 2, so a LIKE on them can
    // find rows the soak made itself.
    static const char* const kValues[] = {"Harbour Supplies", "Kettleby Mills", "Blue Fern Studio", "Lisbon",
                                          "Leeds",            "O'Brien",        "Zoë",              "東京",
                                          "w1o",              "w2o",            "Customer",         "a*b",
                                          "50%",              "Straße",         "Porto",            "South"};
    if (dice.Chance(15)) return "";
    // Kept apart from the other fields because it compares with a bare number, while Comparison
    // puts its values in quotes.
    if (dice.Chance(10)) return "[Employees] > " + std::to_string(dice.Pick(500));
    // The 5 and 16 are the lengths of the two lists above and must change with them; too large a
    // count would read past the end.
    return Condition(dice, kFields, 5, kValues, 16, 0);
}

std::string MakeAccountSort(Dice& dice) {
    static const char* const kSorts[] = {"",         "Name",  "Location", "Name, Location", "Location (DESCENDING)",
                                         "Type, Name", "Main Phone (DESCENDING), Name"};
    return dice.OneOf(kSorts);
}

std::string MakeContactSearch(Dice& dice) {
    static const char* const kFields[] = {"Last Name", "First Name", "Email", "Title", "Work Location"};
    static const char* const kValues[] = {"Moreira", "Teixeira", "Ashworth", "de Vries", "Ana", "w1o", "w2o",
                                          "Müller",  "O'Brien",  "Dr.",      "東京",     "Ærø"};
    if (dice.Chance(40)) return "";
    return Condition(dice, kFields, 5, kValues, 12, 0);
}

size_t CharCount(const std::string& text) {
    size_t count = 0;
    // Counts the bytes that begin a character, skipping UTF-8 continuation bytes (10xxxxxx): "Zoë"
    // has four bytes and counts as 3.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

std::string FirstChars(const std::string& text, size_t count) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Cuts just before the first byte of the character after the last one wanted: "東京"
            // with a count of 1 stops at byte 3. A text with no more characters than count is
            // returned whole.
            if (chars == count) return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

bool IsUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The leading bits of the first byte tell how many bytes follow; 9 stands for a byte that
        // can't begin a character, such as a stray continuation byte.
        size_t more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
        // 0xC0 and 0xC1 look like the start of a two-byte character but could only encode ASCII in
        // a longer form, which UTF-8 forbids.
        if (more == 9 || (more && c < 0xC2 && more == 1)) return false;
        for (size_t k = 1; k <= more; ++k)
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

}  // namespace soak
