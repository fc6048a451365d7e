// The call journal of the family's outside components: one line per call appended to a
// file of the machine's temporary folder, so that tests and the main job see what the
// system asked of them; and the reader of the text files they are scripted with.
#pragma once

#include <optional>
#include <string>

// Appends `line` and a line feed to the journal file (a Windows path); a journal that
// cannot be written loses the line.
void AppendJournal(const char* journal, const std::string& line);
// The text of a caller's argument, "(null)" for a null pointer.
std::string JournalText(const char* text);

// The text of a file of the machine (a Windows path): nothing when it cannot be opened,
// empty when it is larger than `limit` bytes or cannot be read.
std::optional<std::string> ReadMachineText(const std::string& path, unsigned long limit);
