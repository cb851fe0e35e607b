// The chart applets' text helpers that need no window: splitting and substituting definition
// texts, colours, switches, ranges, trimming formatted numbers, and font sizes.
#pragma once
#include <string>
#include <vector>

class COVDatum;

class COVChartText {
public:
    // Longest definition text that is split or compared, in characters.
    static constexpr size_t kMaxChars = 1023;

    // text of 1 to kMaxChars characters split at separator (a trailing separator gives a final
    // empty item); a longer or empty text gives an empty list.
    static void SubdivideString(const std::string& text, std::vector<std::string>& out, char separator);
    // The first occurrence of placeholder replaced by value; 0, or -1 for bad arguments.
    static int SubstituteStr(std::string* text, const char* placeholder, const char* value);
    // Characters, not bytes.
    static size_t GetNumChars(const char* text);
    // "r g b", each 0 to 255: 1; anything else 0.
    static int GetRGB(const char* text, int& r, int& g, int& b);
    // The word of the true switch (either of its two texts), any case.
    static int IsTrueValue(const char* text);
    // A window class name against the wanted one (any case), both taken to kMaxChars whole characters.
    static int SameClassName(const std::string& name, const std::string& wanted);
    // "first second" with second above first: both set, 1. With single allowed one number sets
    // the minimum and clears the maximum. Anything else 0, nothing set.
    static int ReadRange(const char* text, int singleAllowed, double& minimum, double& maximum);
    // A trailing "." and two digits removed (before a closing parenthesis when there is one).
    static void TrimCents(std::string& text);
    // The output starts as text; with a value and a format (its own or the one passed) the text
    // is set into the value and formatted. whole trims the cents.
    static void FormatStr(COVDatum* value, const std::string& text, const char* format, std::string& out, int whole);
    // A whole number of characters of text, at most count.
    static std::string LeftChars(const std::string& text, size_t count);

    // Points to pixels at pixelsPerInch, rounded; sizes of 0 or less unchanged.
    static int PointsToPixels(int points, int pixelsPerInch);
    // The screen's scale by its height: 0.75 up to 480 lines, 0.85 up to 600, else 1.
    static double ScreenScale(int screenHeight);
    // A font size for the screen and the layout (see the applet base's PreAdjustFontSize).
    static int ScaleFontSize(int points, int grow, double screenScale, int compact, int maximised);
};
