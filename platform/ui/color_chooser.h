// The common colour chooser: the platform's colour dialog, fully expanded, opened on a colour with
// 16 custom colours that the user may edit. It runs through the modal runner under kModalKey, so
// a test answers it with its fake runner, reaching the chooser through running().
#pragma once
#include <array>

#include "platform/ui/geometry.h"

namespace ovui {

class Window;

class ColorChooser {
public:
    static constexpr const char* kModalKey = "ChooseColor";
    using CustomColors = std::array<Color, 16>;

    ColorChooser(Color color, const CustomColors& custom) : m_color(color), m_custom(custom) {}

    // True when the user chose a colour: color() and customColors() then hold the answer; false
    // (cancelled) leaves both as they were.
    bool run(Window* owner);

    Color color() const { return m_color; }
    const CustomColors& customColors() const { return m_custom; }
    // What the dialog's user does, for the answer of a test's modal runner.
    void setColor(Color color) { m_color = color; }
    void setCustomColor(int index, Color color);

    // The chooser whose modal run is being answered; null outside one.
    static ColorChooser* running();

private:
    Color m_color;
    CustomColors m_custom;
};

}  // namespace ovui
