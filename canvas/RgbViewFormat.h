#pragma once

// The colour read-outs show red, green and blue through a pattern the user
// may edit in the settings. The pattern is never handed to printf: only one
// with exactly three "%d" and no other "%" is used, else the default, and
// the values are put in here.

#include <string>

constexpr const char* kDefaultRgbViewFormat = "%d %d %d";

bool IsUsableRgbViewFormat(const std::string& format);
std::string FormatRgbView(const std::string& format, int red, int green, int blue);
// The pattern in the settings ("RGB view format"); a read-out text is short, so a longer
// pattern is none of ours and the default stands.
constexpr size_t kMaxRgbViewFormat = 256;
std::string RgbViewFormatSetting();
