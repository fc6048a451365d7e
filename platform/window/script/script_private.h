// The input script's parts: a script read into actions (script_parser.cpp) and the
// runner that turns each action into input when the queue asks for it (script_runner.cpp).
#pragma once

#include "../window_private.h"

#include <string>
#include <vector>

namespace standin::wnd {

enum class Verb { Click, Select, Clear, Type, Focus, Key, Help, Menu, Press, Page, Scroll, Answer, Move, Wait };

struct ScriptItem {
  bool byIndex = false;
  int index = 0;
  std::u16string text;
};

struct KeyStroke {
  int vk = 0;
  bool shift = false;
  bool control = false;
  bool alt = false;
};

struct Action {
  int line = 0;
  Verb verb = Verb::Click;
  bool hasId = false;
  int id = 0;
  bool hasPoint = false;
  POINT point{};
  ScriptItem item;
  std::u16string text;
  int number = 0;
  std::string word;  // press, answer and scroll words
  KeyStroke key;
};

// Reads a script; false with "line <n>: ..." in *error for the first bad line.
bool ParseScript(const std::string& text, std::vector<Action>* actions, std::string* error);

}  // namespace standin::wnd
