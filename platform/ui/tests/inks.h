// The inks the drawing and picture tests paint with and look for.
#pragma once
#include "platform/ui/geometry.h"

namespace ovui::test {

inline const Color kBlack = Color::rgb(0, 0, 0), kRed = Color::rgb(200, 40, 40), kGreen = Color::rgb(40, 160, 60),
                   kBlue = Color::rgb(40, 60, 200);

}  // namespace ovui::test
