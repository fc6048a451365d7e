// Tokenizer (see tokenizer.h).
#include "install/lib/text/tokenizer.h"

// Cuts one field at a time off the front of the remaining text, which each call shortens, so
// HasMoreTokens and Split simply run until nothing is left.
Tokenizer::Tokenizer(const char* text, char separator, int32_t options)
    : rest_(text), separator_(separator), options_(options) {}

bool Tokenizer::NextToken(CStdStr& field) {
  field.clear();
  if (options_ & kSkipLeadingSpace) rest_.TrimLeft();
  if (rest_.empty()) return false;
  char quote = rest_[0] == '"' ? '"' : rest_[0] == '\'' ? '\'' : '\0';
  bool quoted = (options_ & kQuotes) && quote;
  size_t start = 0;
  if (quoted) {
    size_t closing = rest_.find(quote, 1);
    if (closing != CStdStr::npos) start = closing;
  }
  // Starting at the closing quote skips separators inside the quotes: "a,b",c is cut at index 5,
  // not 2.
  size_t at = rest_.find(separator_, start);
  if (at == CStdStr::npos) {
    field = rest_;
    rest_.clear();
  } else {
    field = rest_.Left(int(at));
    rest_ = rest_.Mid(int(at + 1));
    field.TrimRight();
  }
  if (quoted && field.size() >= 2 && field.front() == quote && field.back() == quote)
    field = field.substr(1, field.size() - 2);
  // Runs whatever the options, so with a blank separator a run of blanks cuts once.
  rest_.TrimLeft();
  return true;
}

void Tokenizer::Split(std::vector<CStdStr>& fields) {
  fields.clear();
  CStdStr field;
  while (HasMoreTokens() && NextToken(field)) fields.push_back(field);
}
