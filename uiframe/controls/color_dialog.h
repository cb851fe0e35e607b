// COVColorDialog, the client's modal colour picker (template 11486): the 216 colours of six levels
// per component as swatches in 18 columns and 12 rows, in one of three arrangements that the
// process remembers, a row of the 16 basic colours, a preview, the red, green and blue values as
// text, and a button to the common colour chooser with the 16 custom colours of the preferences.
// COVColorSwatch is one owner-drawn swatch.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "uiframe/controls/display_scheme.h"

class COVControlEnv;

// A colour 0xFF000000 stands for no colour.
inline constexpr COLORREF kOVNoColor = 0xFF000000;

class COVColorSwatch : public ovui::Button {
public:
    explicit COVColorSwatch(COLORREF color) : m_color(color) {}
    // A visible, owner-drawn child without text.
    bool create(const ovui::Rect& rect, ovui::Window* parent, unsigned controlId);
    COLORREF GetColor() const { return m_color; }
    int IsSelected() const { return m_bSelected; }
    // Each repaints the swatch when it changes something.
    void SetColor(COLORREF color);
    void SetSelected(int selected);

    // The button face, the colour one pixel inside in a sunken two-pixel border, and a black
    // outline when selected.
    void drawItem(ovui::DrawItem& item) override;

private:
    COLORREF m_color;
    int m_bSelected = 0;
};

class COVColorDialog : public ovui::Dialog {
public:
    static constexpr uint16_t kTemplateId = 11486;
    static constexpr unsigned kGridFrame = 11785, kBasicFrame = 11786, kCustomButton = 11787, kFirstArrangement = 11788,
                              kLastArrangement = 11790, kValuesEdit = 11791, kPreview = 11792;
    static constexpr unsigned kFirstSwatch = 17500, kFirstBasicSwatch = 17716, kLastSwatchCommand = 17759;
    static constexpr int kColumns = 18, kRows = 12, kGridColors = 216, kBasicColors = 16;
    enum Arrangement { GenerationOrder = 0, ByHue = 1, ByBrightness = 2 };

    // The title is the local string of titleId (0: the template's); the colour becomes current.
    COVColorDialog(unsigned titleId, COLORREF color, ovui::Window* parent, COVControlEnv* env);
    ~COVColorDialog() override;

    COLORREF GetColor() const { return m_color; }
    int WasChanged() const { return m_bChanged; }

    // The 216 colours in an arrangement's order.
    static std::vector<COLORREF> ArrangedColors(int arrangement);
    // The arrangement the last dialog chose, which a new dialog starts with (process-wide).
    static int s_nArrangement;

protected:
    bool onInitDialog() override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;

private:
    void SetColor(COLORREF color);
    void SelectSwatch(unsigned id);
    void ChooseCustomColor();
    void ChangeArrangement();
    void MakeSwatches();
    COVColorSwatch* Swatch(unsigned id) const;

    std::string m_strTitle;
    COLORREF m_color;
    int m_bChanged = 0;
    int m_nArrangement;
    COVControlEnv* m_pEnv;
    // The grid's swatches in their order, then the basic row.
    std::vector<std::unique_ptr<COVColorSwatch>> m_swatches;
    std::unique_ptr<COVColorSwatch> m_pPreview;
};
