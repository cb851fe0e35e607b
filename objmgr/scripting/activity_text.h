// Texts put into the fields of generated records.
#pragma once
#include <string>

// text when it fits length bytes; else cut on a character boundary to length - 3 bytes at most,
// with "..." after it.
std::string OVShortenText(const std::string& text, int length);
