#pragma once
// Text encodings. Every text inside the program is UTF-8.

#include <string>
#include <string_view>

bool IsValidUtf8(std::string_view bytes);

// Valid UTF-8 is returned unchanged. Other bytes are read as the system's
// 8-bit code page (Windows-1252 when the system names none, as under a UTF-8
// locale) and converted to UTF-8.
std::string ConvertToUtf8(std::string_view bytes);

// Windows-1252 to UTF-8 (the five unassigned bytes map to U+FFFD).
std::string Windows1252ToUtf8(std::string_view bytes);

// Removes a leading UTF-8 byte order mark.
std::string_view StripUtf8Bom(std::string_view text);

// Cuts a UTF-8 text to at most maxBytes bytes without splitting a character.
std::string_view CutUtf8(std::string_view text, size_t maxBytes);
