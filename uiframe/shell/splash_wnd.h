// COVSplashWnd, the start-up picture: a bitmap of the language pack with its own palette in a
// disabled, bordered popup centred on the screen, and a line of text whose rectangle, size, faces
// and colour come from the pack's strings 57609-57612. One process-wide pointer names the current
// splash window; HideSplashScreen hides it (the error dialog calls it before it shows). While the
// splash is active it keeps the program's other popups above itself.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/bitmap.h"
#include "platform/ui/font.h"
#include "platform/ui/window.h"

class COVSplashWnd : public ovui::Window {
public:
    static constexpr uint16_t kDefaultBitmap = 11480;
    static constexpr uint16_t kTextRectString = 57609, kFacesString = 57610, kPointSizeString = 57611,
                              kColorString = 57612;
    static constexpr int kDefaultPointSize = 10;

    // The window for the bitmap, without text.
    COVSplashWnd(ovui::Window* parent, unsigned bitmapId);
    // Bitmap 11480 with the text.
    COVSplashWnd(ovui::Window* parent, const char* text);
    ~COVSplashWnd() override;

    // Nothing when the window was not made; show repaints at once, else hides.
    void ShowSplashScreen(int show);
    int IsCreated() const { return m_bCreated; }
    static COVSplashWnd* GetCurrent() { return s_pCurrent; }

    const std::vector<ovui::Color>& GetPalette() const { return m_palette; }
    const ovui::Rect& GetTextRect() const { return m_rectText; }
    ovui::Color GetTextColor() const { return m_textColor; }
    const ovui::Font* GetTextFont() const { return m_pFont.get(); }

    // The layout strings' readings. The rectangle: four numbers after blanks or after a comma and
    // blanks; anything else is the whole bitmap.
    static ovui::Rect ReadTextRect(const std::string& text, ovui::Size bitmap);
    // A positive integer, else 10.
    static int ReadPointSize(const std::string& text);
    // The names of a comma-separated list, trimmed, the empty ones left out.
    static std::vector<std::string> ReadFaces(const std::string& text);
    // "#RRGGBB", or three decimal numbers after blanks or after a comma and blanks; else black.
    static ovui::Color ReadColor(const std::string& text);
    // The first face whose font the system really gives at that size; null when none does.
    static std::unique_ptr<ovui::Font> ChooseFont(const std::vector<std::string>& faces, int pointSize,
                                                  std::vector<std::string>* tried = nullptr);

protected:
    COVSplashWnd();
    bool onCreate() override;
    void onPaint(ovui::Painter& painter) override;
    void onActivate(uint32_t state, ovui::Window* other) override;
    void onTimer(uintptr_t id) override;

private:
    void Make(ovui::Window* parent, unsigned bitmapId, const std::string& text);
    void DestroySplashScreen();

    static COVSplashWnd* s_pCurrent;
    unsigned m_nBitmapId = kDefaultBitmap;
    ovui::Bitmap m_bitmap;
    std::vector<ovui::Color> m_palette;
    std::string m_strText;
    ovui::Rect m_rectText;
    std::unique_ptr<ovui::Font> m_pFont;
    ovui::Color m_textColor = ovui::Color::rgb(0, 0, 0);
    int m_bCreated = 0;
};

// Hides the current splash window when there is one and its window is still there.
void HideSplashScreen();
