// SortedList, the install support library's ordered collection: a doubly linked list kept
// in ascending order by a comparison that the derived class supplies, optionally without
// duplicates; and CStdStringList, the set of names kept in case-insensitive order.
// The standard list's operations stay available (walks, count, and a push at the end
// for callers that keep an unsorted tail on purpose).
#pragma once

#include <cstdint>
#include <list>

#include "install/lib/text/std_str.h"

template <class T>
class SortedList : public std::list<T> {
 public:
  // Flag bit 0: refuse an element equal to one already in the list.
  static constexpr uint32_t kUnique = 1;

  explicit SortedList(uint32_t flags) : flags_(flags) {}

  // Negative when a orders before b, 0 when they are equal, positive otherwise.
  virtual int Compare(const T& a, const T& b) const = 0;

  // Inserts a copy before the first element that is equal to it or orders after it;
  // false, and no change, when the list refuses duplicates and holds an equal one.
  bool Insert(const T& value) {
    for (auto it = this->begin(); it != this->end(); ++it) {
      int r = Compare(value, *it);
      if (r > 0) continue;
      if (r == 0 && (flags_ & kUnique)) return false;
      this->insert(it, value);
      return true;
    }
    this->push_back(value);
    return true;
  }

  // Whether an equal element is in the list; the walk stops at the first greater one.
  bool Find(const T& value) const {
    for (const T& element : *this) {
      int r = Compare(value, element);
      if (r == 0) return true;
      if (r < 0) return false;
    }
    return false;
  }

  uint32_t Flags() const { return flags_; }

 protected:
  // Lists are owned by value and destroyed as their concrete class.
  ~SortedList() = default;
  SortedList(const SortedList&) = default;
  SortedList& operator=(const SortedList&) = default;

 private:
  uint32_t flags_;
};

class CStdStringList final : public SortedList<CStdStr> {
 public:
  explicit CStdStringList(uint32_t flags) : SortedList<CStdStr>(flags) {}
  CStdStringList(const CStdStringList&) = default;
  CStdStringList& operator=(const CStdStringList&) = default;
  ~CStdStringList() = default;

  // CStdStr::CompareNoCase of a with b.
  int Compare(const CStdStr& a, const CStdStr& b) const override;
};
