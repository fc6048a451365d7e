// Tokenizer: cuts a text into fields at a separator character, optionally honouring
// quotes. Script lines are cut at commas, command lines at blanks, version texts at dots.
#pragma once

#include <cstdint>
#include <vector>

#include "install/lib/text/std_str.h"

class Tokenizer {
 public:
  // Option bits: a field that begins with a double or single quote runs to the matching
  // quote and loses the quotes; white space before the first field is skipped.
  static constexpr int32_t kQuotes = 1;
  static constexpr int32_t kSkipLeadingSpace = 2;

  // A null text or a resource number gives an empty text.
  Tokenizer(const char* text, char separator, int32_t options);

  bool HasMoreTokens() const { return !rest_.empty(); }
  // The next field; false, with an empty field, when there is none. A field between two
  // separators counts even when empty; a separator at the very end adds no field.
  bool NextToken(CStdStr& field);
  // Empties the list and appends every remaining field.
  void Split(std::vector<CStdStr>& fields);

 private:
  CStdStr rest_;
  char separator_;
  int32_t options_;
};
