// The settings tree of the property-sheet engine's stand-in: nodes with a name, an
// optional request code and a value, read from a tree file (docs/ui_engine.md), reached
// by paths and handed to the interface library through the engine's slot tables.
#pragma once

#include <common/ui_engine.h>

#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace ui_engine_standin {

class Tree;
struct Node;

enum class ValueKind { kNone, kWord, kLong, kBool, kString, kColour, kBlock, kOption };

struct Value : NodeValue {
  Node* owner = nullptr;
  ValueKind kind = ValueKind::kNone;
  LONG number = 0;  // word, long, bool, colour
  std::u16string text;
  BYTE block[16] = {};
  Node* option = nullptr;
  bool readOnly = false;
  bool writable = false;  // SetWritable(1) in force
};

struct Node : SettingsNode {
  Tree* tree = nullptr;
  Node* parent = nullptr;
  std::u16string name;
  LONG code = -1;  // -1: no request code
  std::string part;  // "DocProps" or "PrintProps" for a node of one sheet only
  bool secret = false;  // its value never goes into the journal
  std::u16string link;  // a path from the root: a step onto this node goes there instead
  std::vector<std::unique_ptr<Node>> children;
  Value value;

  Node();
  std::string Path() const;
  Node* Child(const std::u16string& childName) const;
  Node* At(const std::u16string& path);
  std::unique_ptr<Node> Copy(Node* newParent) const;
};

struct Counters {
  int collectionsMade = 0;
  int collectionsReleased = 0;
  int notifications = 0;
  int updates = 0;
};

class Tree {
 public:
  // Reads the tree of `text`; false with `error` set when a line is malformed.
  bool Parse(const std::string& text, std::string* error);
  Node* Root() { return root_.get(); }
  SettingsTreeUpdate* UpdateObject() { return &update_; }
  // A clone that is not in the tree yet; kept until it is appended or the tree goes.
  Node* Detached(std::unique_ptr<Node> node);
  std::unique_ptr<Node> TakeDetached(Node* node);
  Counters counters;
  std::vector<Node*> appended;  // nodes appended since the engine last loaded new nodes
  std::function<void(const std::string&)> log;

  void Walk(const std::function<void(Node*)>& visit);

  struct Update : SettingsTreeUpdate {
    Tree* tree;
  };

 private:
  std::unique_ptr<Node> root_;
  std::vector<std::unique_ptr<Node>> detached_;
  Update update_;
};

// Reads "TYPE VALUE [ro]" of a tree line or a command into `v`.
bool ParseValueText(std::istream& in, Value* v, std::string* error);

// "path = value" of a node's value as the page shows it.
std::string ValueText(const Node* node);
std::string Narrow(const std::u16string& text);
std::u16string Widen(const std::string& text);

}  // namespace ui_engine_standin
