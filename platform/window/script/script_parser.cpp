// Reading an input script: one action a line, words separated by blanks, texts in double
// quotes (UTF-8, with \" \\ \n \t), numbers in decimal. Every line is checked before the
// script is taken, so a bad line refuses the whole script with its number.
#include "script_private.h"

#include <standin/system.h>

#include <cstdint>
#include <cstdlib>
#include <map>

namespace standin::wnd {

namespace {

// Whether a word was quoted decides its kind later: "12" in quotes is a text and is refused where
// a number is wanted.
struct Token {
  bool quoted = false;
  std::string text;
};

// Splits a line at blanks, tabs and carriage returns. A quote opens a text only at the start of a
// word, so ab"c stays one bare word, while "a"b gives two tokens, the text a and the bare word b.
bool Tokenize(const std::string& line, std::vector<Token>* out, std::string* why) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    Token t;
    if (c == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        // The backslash takes the next character with it, so \" does not close the text. Any
        // character but n and t stands for itself. A backslash that ends the line is kept as it
        // is, and the missing quote is then reported.
        if (d == '\\' && i < line.size()) {
          char e = line[i++];
          t.text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
          continue;
        }
        t.text += d;
      }
      if (!closed) {
        *why = "a text without its closing quote";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') t.text += line[i++];
    }
    out->push_back(std::move(t));
  }
  return true;
}

// The whole word has to be a number: 12px stops at the p and is refused. An empty word is refused
// first, since strtol would read it as 0. On failure *value is left alone.
bool Number(const Token& t, int* value) {
  if (t.quoted || t.text.empty()) return false;
  char* end = nullptr;
  long v = strtol(t.text.c_str(), &end, 10);
  // Where long has 64 bits, 3000000000 is read without trouble but does not fit an int, so it is
  // refused here instead of being cut by the cast.
  if (*end || v < INT32_MIN || v > INT32_MAX) return false;
  *value = int(v);
  return true;
}

// A quoted token names an item by its text, and #3 names it by its index, counted from 0. A bare
// word, a lone # and #-1 are refused.
bool Item(const Token& t, ScriptItem* item) {
  if (t.quoted) {
    item->text = Utf8ToWide(t.text);
    return true;
  }
  if (t.text.size() > 1 && t.text[0] == '#') {
    Token n{false, t.text.substr(1)};
    item->byIndex = true;
    return Number(n, &item->index) && item->index >= 0;
  }
  return false;
}

const std::map<std::string, int>& KeyNames() {
  static const std::map<std::string, int> names = {
      {"enter", VK_RETURN}, {"esc", VK_ESCAPE},     {"escape", VK_ESCAPE},  {"tab", VK_TAB},
      {"space", VK_SPACE},  {"f1", VK_F1},          {"f4", VK_F4},          {"up", VK_UP},
      {"down", VK_DOWN},    {"left", VK_LEFT},      {"right", VK_RIGHT},    {"home", VK_HOME},
      {"end", VK_END},      {"pageup", VK_PRIOR},   {"pagedown", VK_NEXT},  {"delete", VK_DELETE},
      {"backspace", VK_BACK},
  };
  return names;
}

// Changes ASCII letters only ('A', 65, becomes 'a', 97), so the bytes of longer UTF-8 characters
// pass through unharmed.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

// Strips the modifier prefixes in whatever order and case they come, then looks up what is left:
// Ctrl+Shift+F4 sets control, then shift, and leaves F4, which is found as f4.
bool Key(const std::string& name, KeyStroke* key) {
  std::string rest = name;
  for (;;) {
    std::string lower = Lower(rest);
    if (lower.rfind("shift+", 0) == 0) {
      key->shift = true;
      rest = rest.substr(6);
    } else if (lower.rfind("ctrl+", 0) == 0) {
      key->control = true;
      rest = rest.substr(5);
    } else if (lower.rfind("alt+", 0) == 0) {
      key->alt = true;
      rest = rest.substr(4);
    } else {
      break;
    }
  }
  std::string lower = Lower(rest);
  auto it = KeyNames().find(lower);
  if (it != KeyNames().end()) {
    key->vk = it->second;
    return true;
  }
  // The virtual key code of a letter or digit is its upper case ASCII code, so ctrl+c gives 'C',
  // 67. Without Ctrl or Alt a single character is refused here; the type action is the way to
  // enter plain characters.
  if (rest.size() == 1 && (key->alt || key->control)) {
    char c = rest[0];
    if (c >= 'a' && c <= 'z') c = char(c - 32);
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      key->vk = c;
      return true;
    }
  }
  return false;
}

const std::map<std::string, Verb>& Verbs() {
  static const std::map<std::string, Verb> verbs = {
      {"click", Verb::Click}, {"select", Verb::Select}, {"clear", Verb::Clear}, {"type", Verb::Type},
      {"focus", Verb::Focus}, {"key", Verb::Key},       {"help", Verb::Help},   {"menu", Verb::Menu},
      {"press", Verb::Press}, {"page", Verb::Page},     {"scroll", Verb::Scroll}, {"answer", Verb::Answer},
      {"move", Verb::Move},   {"wait", Verb::Wait},
  };
  return verbs;
}

const char* const kPressWords[] = {"ok", "cancel", "apply", "help", "yes", "no"};
const char* const kAnswerWords[] = {"ok", "cancel", "yes", "no", "retry", "abort", "ignore"};
const char* const kScrollWords[] = {"lineup",   "linedown", "pageup", "pagedown", "top",  "bottom",  "lineleft",
                                    "lineright", "pageleft", "pageright", "left", "right", "thumb"};

template <size_t N>
bool OneOf(const std::string& word, const char* const (&words)[N]) {
  for (const char* w : words)
    if (word == w) return true;
  return false;
}

// Reads the arguments of one action; the reason in *why when they do not fit.
bool Arguments(Action& a, const std::vector<Token>& t, std::string* why) {
  // The count leaves out the verb in t[0], so t must not be empty, and t[1] is the first argument.
  // Each case tests n before it indexes t. For "scroll 12 thumb 40", n is 3, the id 12, the word
  // thumb and the number 40.
  size_t n = t.size() - 1;
  auto id = [&](size_t i) {
    if (i >= t.size() || !Number(t[i], &a.id)) return false;
    a.hasId = true;
    return true;
  };
  switch (a.verb) {
    case Verb::Click:
      if (!(n == 1 || n == 3) || !id(1)) break;
      if (n == 3) {
        int x, y;
        if (!Number(t[2], &x) || !Number(t[3], &y)) break;
        a.hasPoint = true;
        a.point = {x, y};
      }
      return true;
    case Verb::Select:
    case Verb::Clear:
      if (n != 2 || !id(1) || !Item(t[2], &a.item)) break;
      return true;
    case Verb::Type:
      if (n == 1 && t[1].quoted) {
        a.text = Utf8ToWide(t[1].text);
        return true;
      }
      if (n == 2 && id(1) && t[2].quoted) {
        a.text = Utf8ToWide(t[2].text);
        return true;
      }
      break;
    case Verb::Focus:
    case Verb::Help:
    case Verb::Menu:
      if (n != 1 || !id(1)) break;
      return true;
    case Verb::Key:
      if (n != 1 || t[1].quoted || !Key(t[1].text, &a.key)) {
        *why = "an unknown key";
        return false;
      }
      return true;
    case Verb::Press:
      if (n != 1) break;
      a.word = Lower(t[1].text);
      // A known word wins, and anything else has to be a control id. A quoted "ok" fails both
      // ways, because Number refuses quoted tokens.
      if (!t[1].quoted && OneOf(a.word, kPressWords)) return true;
      if (id(1)) return true;
      break;
    case Verb::Page:
      if (n != 1) break;
      if (t[1].quoted) {
        a.text = Utf8ToWide(t[1].text);
        return true;
      }
      if (Number(t[1], &a.number) && a.number >= 1) return true;
      break;
    case Verb::Scroll:
      if (n < 2 || !id(1) || t[2].quoted) break;
      a.word = Lower(t[2].text);
      if (!OneOf(a.word, kScrollWords)) {
        *why = "an unknown scroll code";
        return false;
      }
      // Only thumb takes a third argument, the position to drag to, and it cannot do without it.
      if (a.word == "thumb") {
        if (n == 3 && Number(t[3], &a.number)) return true;
        break;
      }
      if (n == 2) return true;
      break;
    case Verb::Answer:
      if (n != 1 || t[1].quoted) break;
      a.word = Lower(t[1].text);
      if (OneOf(a.word, kAnswerWords)) return true;
      *why = "an unknown answer";
      return false;
    case Verb::Move:
      if (n != 2 || !Number(t[1], &a.point.x) || !Number(t[2], &a.point.y)) break;
      return true;
    case Verb::Wait:
      if (n != 1 || !Number(t[1], &a.number) || a.number < 0) break;
      return true;
  }
  *why = "bad arguments for \"" + t[0].text + "\"";
  return false;
}

}  // namespace

// Fills *actions from the whole text or leaves it empty. An empty text, or one of blank lines and
// comments, is a valid script without actions.
bool ParseScript(const std::string& text, std::vector<Action>* actions, std::string* error) {
  actions->clear();
  size_t start = 0;
  int line = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(start, end - start);
    start = end + 1;
    ++line;
    size_t first = raw.find_first_not_of(" \t\r");
    // Skipped lines have already been counted, so a reported number matches the line in the file.
    // A # starts a comment only as the first character that is not blank; further on it belongs to
    // an item such as #3.
    if (first == std::string::npos || raw[first] == '#') {
      if (end == text.size()) break;
      continue;
    }
    std::vector<Token> tokens;
    std::string why;
    Action a;
    a.line = line;
    bool ok = Tokenize(raw, &tokens, &why) && !tokens.empty();
    if (ok) {
      auto verb = Verbs().find(Lower(tokens[0].text));
      // The verb may be in either case but not in quotes. It has to be stored in the action before
      // Arguments runs, which switches on it.
      if (tokens[0].quoted || verb == Verbs().end()) {
        why = "unknown action \"" + tokens[0].text + "\"";
        ok = false;
      } else {
        a.verb = verb->second;
        ok = Arguments(a, tokens, &why);
      }
    }
    if (!ok) {
      if (error) *error = "line " + std::to_string(line) + ": " + why;
      actions->clear();
      return false;
    }
    actions->push_back(std::move(a));
    if (end == text.size()) break;
  }
  return true;
}

}  // namespace standin::wnd
