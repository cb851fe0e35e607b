// The shell's message boxes: task-modal, without owner window, with a caption by the icon when
// none is given (22205 for a stop or warning, 22206 for information, else "Orvane") and an icon
// by the buttons when the type has none (a warning for OK and OK/Cancel, a question for Yes/No
// and Yes/No/Cancel).
#pragma once
#include <cstdint>
#include <string>

inline constexpr uint32_t kOVNoCaption = 0xFFFFFFFF;

// The string resources of the text and the caption (kOVNoCaption, or one that is missing: none).
int OVMessageBox(unsigned textId, unsigned type, unsigned captionId = kOVNoCaption);
// A null or empty caption takes the one of the type.
int OVMessageBox(const char* text, unsigned type, const char* caption = nullptr);
