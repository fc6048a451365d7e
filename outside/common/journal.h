// The call journal of the family's outside components: one line per call appended to a
// file of the machine's temporary folder, so that tests and the main job see what the
// system asked of them.
#pragma once

#include <string>

// Appends `line` and a line feed to the journal file (a Windows path); a journal that
// cannot be written loses the line.
void AppendJournal(const char* journal, const std::string& line);
// The text of a caller's argument, "(null)" for a null pointer.
std::string JournalText(const char* text);
