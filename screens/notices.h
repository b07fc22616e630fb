#pragma once
// Screens layer (screens/): may include screens, text-screen, terminal and core headers.
// The program's own notices: the copyright and the credit line on the title,
// status line and exit screen. The maker's notice in every script is the
// script writer's (script/script_writer.h).

#include <string_view>

inline constexpr std::string_view kCopyrightNotice = "Copyright (c) 2026 the Askwrite developers";
// The status line has room for 29 characters from column 51.
inline constexpr std::string_view kStatusCopyright = "(c) 2026 Askwrite developers";
inline constexpr std::string_view kCreditLine = "Written for Linux by the Askwrite team";
