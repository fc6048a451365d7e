// Reading the resource text: the helpers every statement of rescomp uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

// Reports an error at the current file and line and ends the program.
[[noreturn]] void Fail(const std::string& message);

std::string Trim(const std::string& s);
// Removes a '#' comment that is not inside a quoted string.
std::string StripComment(const std::string& s);
// A decimal, negative or 0x hexadecimal number.
int64_t Number(const std::string& text);
std::vector<std::string> Words(const std::string& s);
// A double-quoted string with escapes (\n \t \r \0 \e \" \\ \xNN), as UTF-8 bytes.
std::string Quoted(const std::string& s);
// UTF-8 to UTF-16 code units.
std::vector<uint16_t> Utf16(const std::string& s);
// Appends `value` little-endian in `width` bytes.
void Put(std::vector<uint8_t>& data, int64_t value, int width);

}  // namespace rescomp
