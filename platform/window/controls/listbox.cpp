// The ListBox class, and the list of a combo box (ComboLBox): items with texts (or only
// data, for owner-drawn lists without strings), sorted on insertion with LBS_SORT, with
// one selection or several (LBS_MULTIPLESEL toggles items by click, LBS_EXTENDEDSEL
// takes Ctrl and Shift). A click or a key that moves the selection sends LBN_SELCHANGE
// with LBS_NOTIFY, LBN_SELCANCEL when it left a multiple-selection list with nothing
// selected; setting the selection by message notifies nobody. Owner-drawn lists have
// their items measured (WM_MEASUREITEM) and drawn (WM_DRAWITEM) by their owner.
#include "controls_private.h"
#include "control_paint.h"

#include <standin/system.h>

#include <cstring>

namespace standin::wnd {

namespace {

// Keeps the items of a list window in memory and turns window messages into changes to them.
// ListBoxProc finds the window's ListState and passes the longer work to Insert, Find, Click,
// MoveBy and Paint. The selection has two forms: cursel for a single-selection list and the flags
// on the items for a multiple one, with Multiple choosing between them. Pixel positions are not
// stored but summed from the top item through HeightOf, so drawing and hit testing agree. The list
// of a combo box reports a finished click through ComboListChose, while Notify stays silent for
// it.
struct Item {
  std::u16string text;
  ULONG_PTR data = 0;
  bool selected = false;
  // Zero means the item has no height of its own and HeightOf falls back to the list's itemHeight.
  int height = 0;
};

struct ListState : ControlBase {
  std::vector<Item> items;
  // -1 means no selection. Multiple-selection lists are painted from the flags on the items
  // instead.
  int cursel = -1;
  // The item that keyboard moves start from in a multiple-selection list; single-selection code
  // sets it together with cursel.
  int caret = 0;
  // The fixed end of a Shift+click range.
  int anchor = 0;
  // Index of the first item drawn. Scrolling goes by whole items, so this is a count of items and
  // not of pixels.
  int top = 0;
  int itemHeight = LineHeight(nullptr);
  int horizontalExtent = 0;
  HWND combo = nullptr;
  // True from a button press until the release or the loss of the capture.
  bool tracking = false;
};

bool Multiple(Window* w) { return w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }
bool OwnerDrawn(Window* w) { return w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
// A list that is not owner-drawn has strings whether or not LBS_HASSTRINGS is set.
bool HasStrings(Window* w) { return (w->style & LBS_HASSTRINGS) || !OwnerDrawn(w); }
int Count(ListState* s) { return int(s->items.size()); }
// The index is narrowed to int first, so a -1 sent as WPARAM turns negative again and is refused.
bool Valid(ListState* s, WPARAM index) { return int(index) >= 0 && int(index) < Count(s); }

// The window that draws and measures the items: the list's parent, or for a combo box's
// list the combo box's parent.
Window* Owner(Window* w, ListState* s) {
  if (s->combo) {
    Window* combo = FindQuiet(s->combo);
    return combo ? combo->parent : nullptr;
  }
  return w->parent;
}

UINT OwnerType(ListState* s) { return s->combo ? ODT_COMBOBOX : ODT_LISTBOX; }
// Falls back to the list's own id when there is no combo box or its window cannot be found.
UINT OwnerId(Window* w, ListState* s) {
  Window* combo = s->combo ? FindQuiet(s->combo) : nullptr;
  return UINT(combo ? combo->id : w->id);
}
HWND OwnerItem(Window* w, ListState* s) { return s->combo ? s->combo : w->handle; }

// The structure goes out with the font's line height already filled in, so an owner that leaves it
// alone gets that height. An answer of 0 becomes 1, because a stored height of 0 would read as not
// set in HeightOf.
int Measure(Window* w, ListState* s, int index, ULONG_PTR data) {
  Window* owner = Owner(w, s);
  MEASUREITEMSTRUCT m{OwnerType(s), OwnerId(w, s), UINT(index), UINT(ClientRect(w).right), UINT(LineHeight(s->font)),
                      data};
  if (owner) Send(owner, WM_MEASUREITEM, m.CtlID, LPARAM(&m));
  return m.itemHeight ? int(m.itemHeight) : 1;
}

int HeightOf(ListState* s, int index) {
  const Item& item = s->items[size_t(index)];
  return item.height ? item.height : s->itemHeight;
}

// The item's rectangle in client coordinates (items above the top one lie above 0).
RECT ItemRect(Window* w, ListState* s, int index) {
  // With top at 2 and rows of 16 pixels, item 4 gets y from 32 to 48 and item 1 gets y from -16 to
  // 0.
  int y = 0;
  if (index >= s->top)
    for (int i = s->top; i < index; ++i) y += HeightOf(s, i);
  else
    for (int i = index; i < s->top; ++i) y -= HeightOf(s, i);
  return {0, y, ClientRect(w).right, y + HeightOf(s, index)};
}

// Counts a last row that is only partly in view: 40 pixels of client height with rows of 16 give
// 3. The result is at least 1, even for an empty list.
int VisibleRows(Window* w, ListState* s) {
  int h = ClientRect(w).bottom;
  int rows = 0;
  for (int i = s->top, y = 0; i < Count(s) && y < h; ++i, ++rows) y += HeightOf(s, i);
  return std::max(rows, 1);
}

// Scrolls as little as needed: up to the item if it lies above, or down one item at a time until
// its bottom fits. The downward loop stops once the item is the top one, so an item taller than
// the window is shown from its upper edge.
void EnsureVisible(Window* w, ListState* s, int index) {
  if (index < 0 || index >= Count(s)) return;
  if (index < s->top) s->top = index;
  while (s->top < index && ItemRect(w, s, index).bottom > ClientRect(w).bottom) ++s->top;
}

// Returns -1 for a negative coordinate or a point below the last item. The right edge is not
// tested, so a point beyond it still hits the row at its height.
int ItemAt(Window* w, ListState* s, POINT p) {
  if (p.x < 0 || p.y < 0) return -1;
  for (int i = s->top, y = 0; i < Count(s); ++i) {
    int h = HeightOf(s, i);
    if (p.y >= y && p.y < y + h) return i;
    y += h;
  }
  return -1;
}

// Orders texts for LBS_SORT by UTF-16 code unit, with only a to z folded to upper case. A text
// that is the beginning of another comes first, so "ab" sorts before "ABC".
int Compare(std::u16string_view a, std::u16string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
    if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A negative index lets the list choose the place: the sorted position with LBS_SORT and strings,
// otherwise the end. An index of 0 or more is used as it is, without sorting, and must not exceed
// Count.
LRESULT Insert(Window* w, ListState* s, int index, LPARAM value) {
  Item item;
  if (HasStrings(w)) {
    auto* text = reinterpret_cast<LPCWSTR>(value);
    // A null pointer or an integer resource id in place of a text gives an empty string, so such a
    // value is not read as memory.
    item.text = text && !IS_INTRESOURCE(text) ? WideFrom(text) : std::u16string();
  } else {
    item.data = ULONG_PTR(value);
  }
  if (index < 0) {
    index = Count(s);
    if ((w->style & LBS_SORT) && HasStrings(w)) {
      // The scan also passes texts that compare equal, so a new duplicate lands after the old
      // ones: "BANANA" added to "apple", "Banana", "cherry" gets index 2.
      index = 0;
      while (index < Count(s) && Compare(s->items[size_t(index)].text, item.text) <= 0) ++index;
    }
  }
  // The owner is asked before the item is in the vector, with the index the item is about to get.
  if (w->style & LBS_OWNERDRAWVARIABLE) item.height = Measure(w, s, index, item.data);
  s->items.insert(s->items.begin() + index, std::move(item));
  // Keeps the same item selected when the new one goes in at or before it: with cursel 2, an
  // insertion at 2 makes it 3. A cursel of -1 stays, as index is never negative here.
  if (s->cursel >= index) ++s->cursel;
  Invalidate(w, nullptr, true, false);
  return index;
}

// Only tells the owner of an owner-drawn list that the item is going; the caller removes it from
// the vector. It must run before the removal, because it reads the item's data from there.
void DeleteItem(Window* w, ListState* s, int index) {
  if (OwnerDrawn(w)) {
    Window* owner = Owner(w, s);
    DELETEITEMSTRUCT d{OwnerType(s), OwnerId(w, s), UINT(index), OwnerItem(w, s), s->items[size_t(index)].data};
    if (owner) Send(owner, WM_DELETEITEM, d.CtlID, LPARAM(&d));
  }
}

void Notify(Window* w, ListState* s, int code) {
  if (s->combo || !(w->style & LBS_NOTIFY)) return;
  NotifyParent(w, WORD(code));
}

int SelectedCount(ListState* s) {
  int n = 0;
  for (const Item& i : s->items) n += i.selected;
  return n;
}

// Searches from the item after start, wraps around, and tries start itself last: with 5 items and
// start 3 the order is 4, 0, 1, 2, 3. A start of -1 or past the end begins at item 0. Lists
// without strings compare the data value and ignore exact.
LRESULT Find(Window* w, ListState* s, WPARAM start, LPARAM value, bool exact) {
  int n = Count(s);
  if (n == 0) return LB_ERR;
  int first = int(start) < 0 || int(start) >= n ? 0 : int(start) + 1;
  std::u16string wanted;
  if (HasStrings(w)) {
    auto* text = reinterpret_cast<LPCWSTR>(value);
    if (!text || IS_INTRESOURCE(text)) return LB_ERR;
    wanted = WideFrom(text);
  }
  for (int k = 0; k < n; ++k) {
    int i = (first + k) % n;
    const Item& item = s->items[size_t(i)];
    if (!HasStrings(w)) {
      if (item.data == ULONG_PTR(value)) return i;
    } else if (exact ? SameText(item.text, wanted) : StartsWithText(item.text, wanted)) {
      return i;
    }
  }
  return LB_ERR;
}

// Changes the selection and caret but sends nothing; the notification waits for WM_LBUTTONUP in
// ListBoxProc.
void Click(Window* w, ListState* s, POINT p, WPARAM keys) {
  int index = ItemAt(w, s, p);
  // In a single-selection list a click in the empty space below the items counts as a click on the
  // last one.
  if (index < 0 && !Multiple(w) && Count(s) > 0 && p.y >= 0) index = Count(s) - 1;
  if (index < 0 || (w->style & LBS_NOSEL)) return;
  if (!Multiple(w)) {
    s->cursel = index;
  } else if ((w->style & LBS_MULTIPLESEL) || (keys & MK_CONTROL)) {
    s->items[size_t(index)].selected = !s->items[size_t(index)].selected;
    s->anchor = index;
  } else if (keys & MK_SHIFT) {
    // The anchor is left where it is, so further Shift+clicks pivot on the same item. With the
    // anchor at 5, a click on 2 selects 2 to 5 and clears the rest.
    int lo = std::min(s->anchor, index), hi = std::max(s->anchor, index);
    for (int i = 0; i < Count(s); ++i) s->items[size_t(i)].selected = i >= lo && i <= hi;
  } else {
    for (Item& item : s->items) item.selected = false;
    s->items[size_t(index)].selected = true;
    s->anchor = index;
  }
  s->caret = index;
  Invalidate(w, nullptr, true, false);
}

void MoveBy(Window* w, ListState* s, WPARAM key) {
  int n = Count(s);
  if (n == 0) return;
  int from = Multiple(w) ? s->caret : (s->cursel < 0 ? 0 : s->cursel);
  // A page is one row less than what is in view, so one row carries over from the old page, but it
  // is at least 1 so that the key still moves.
  int page = std::max(1, VisibleRows(w, s) - 1);
  int to = from;
  switch (key) {
    case VK_UP: to = from - 1; break;
    // With nothing selected, Down goes to item 0; from + 1 would skip it, since from is already 0
    // in that case.
    case VK_DOWN: to = s->cursel < 0 && !Multiple(w) ? 0 : from + 1; break;
    case VK_PRIOR: to = from - page; break;
    case VK_NEXT: to = from + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    default: return;
  }
  // Moves past either end stop at the end: from item 8 of 10 with a page of 5, Page Down asks for
  // 13 and gets 9.
  to = std::clamp(to, 0, n - 1);
  // Here the arrows move only the caret and nobody is notified; the space key, handled in
  // WM_KEYDOWN, toggles the item at the caret.
  if (w->style & LBS_MULTIPLESEL) {
    s->caret = to;
  } else if (w->style & LBS_EXTENDEDSEL) {
    // A key replaces the whole selection with the target item and moves the anchor there.
    // LBN_SELCHANGE goes out even when the target is the item the key started from, unlike in the
    // single-selection branch below.
    for (Item& item : s->items) item.selected = false;
    s->items[size_t(to)].selected = true;
    s->caret = s->anchor = to;
    Notify(w, s, LBN_SELCHANGE);
  } else {
    bool changed = to != s->cursel;
    s->cursel = s->caret = to;
    if (changed) Notify(w, s, LBN_SELCHANGE);
  }
  EnsureVisible(w, s, to);
  Invalidate(w, nullptr, true, false);
}

void Paint(Window* w, ListState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w->handle, &ps);
  PaintListBackground(w, dc);
  int h = ClientRect(w).bottom;
  Window* owner = Owner(w, s);
  for (int i = s->top; i < Count(s); ++i) {
    RECT r = ItemRect(w, s, i);
    // Rows follow each other downwards, so the first one that starts below the client area ends
    // the drawing.
    if (r.top >= h) break;
    bool selected = Multiple(w) ? s->items[size_t(i)].selected : i == s->cursel;
    bool focused = s->focused && i == (Multiple(w) ? s->caret : s->cursel);
    if (OwnerDrawn(w)) {
      UINT state = (selected ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0) | (IsEnabled(w) ? 0 : ODS_DISABLED);
      DRAWITEMSTRUCT item{OwnerType(s), OwnerId(w, s), UINT(i), ODA_DRAWENTIRE, state,
                          OwnerItem(w, s), dc, r, s->items[size_t(i)].data};
      if (owner) Send(owner, WM_DRAWITEM, item.CtlID, LPARAM(&item));
      // The owner's WM_DRAWITEM code may destroy this window, after which w and s must not be used
      // again.
      if (!FindQuiet(w->handle)) return;
    } else {
      PaintListItem(w, dc, r, ListItemLook{s->items[size_t(i)].text, selected, focused}, s->font);
    }
  }
  EndPaint(w->handle, &ps);
}

ListState* StateOf(HWND list) { return ControlOf<ListState>(list); }

}  // namespace

HWND ComboOfList(HWND list) {
  ListState* s = StateOf(list);
  return s ? s->combo : nullptr;
}

void SetListCombo(HWND list, HWND combo) {
  if (ListState* s = StateOf(list)) s->combo = combo;
}

int ListItemAt(HWND list, POINT client) {
  Window* w = FindQuiet(list);
  ListState* s = StateOf(list);
  return w && s ? ItemAt(w, s, client) : -1;
}

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindQuiet(hwnd);
  if (!w) return 0;
  auto* s = StateOf<ListState>(w);
  switch (message) {
    case WM_CREATE:
      if (w->cls->kind == Kind::ComboList) w->style |= LBS_COMBOBOX;
      // With a fixed height the owner is asked once, at creation, for item 0 with no data.
      // Variable heights are asked for item by item in Insert.
      if ((w->style & LBS_OWNERDRAWFIXED) && !s->combo) s->itemHeight = Measure(w, s, 0, 0);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING: return Insert(w, s, -1, lParam);
    case LB_INSERTSTRING:
      if (int(wParam) < -1 || int(wParam) > Count(s)) return LB_ERR;
      // -1 becomes Count here, because a negative index would make Insert sort the item instead of
      // appending it.
      return Insert(w, s, int(wParam) == -1 ? Count(s) : int(wParam), lParam);
    case LB_DELETESTRING: {
      if (!Valid(s, wParam)) return LB_ERR;
      int i = int(wParam);
      DeleteItem(w, s, i);
      s->items.erase(s->items.begin() + i);
      if (s->cursel == i)
        s->cursel = -1;
      else if (s->cursel > i)
        --s->cursel;
      // Deleting the last item can leave caret or top past the end. Both are pulled back to the
      // new last item, or to 0 when the list is empty.
      if (s->caret >= Count(s)) s->caret = std::max(0, Count(s) - 1);
      if (s->top >= Count(s)) s->top = std::max(0, Count(s) - 1);
      Invalidate(w, nullptr, true, false);
      return Count(s);
    }
    case LB_RESETCONTENT:
      for (int i = 0; i < Count(s); ++i) DeleteItem(w, s, i);
      s->items.clear();
      s->cursel = -1;
      s->caret = s->anchor = s->top = 0;
      Invalidate(w, nullptr, true, false);
      return 0;
    case LB_GETCOUNT: return Count(s);
    case LB_GETCURSEL:
      // A multiple-selection list answers with its caret item, selected or not.
      if (Multiple(w)) return Count(s) ? s->caret : LB_ERR;
      return s->cursel;
    case LB_SETCURSEL:
      if (Multiple(w)) return LB_ERR;
      if (int(wParam) == -1) {
        s->cursel = -1;
        Invalidate(w, nullptr, true, false);
        // Clearing the selection also answers LB_ERR, so a caller cannot tell it from a refused
        // index by the result.
        return LB_ERR;
      }
      if (!Valid(s, wParam)) return LB_ERR;
      s->cursel = s->caret = int(wParam);
      EnsureVisible(w, s, s->cursel);
      Invalidate(w, nullptr, true, false);
      return s->cursel;
    case LB_GETSEL:
      if (!Valid(s, wParam)) return LB_ERR;
      return Multiple(w) ? s->items[wParam].selected : int(wParam) == s->cursel;
    case LB_SETSEL:
      if (!Multiple(w)) return LB_ERR;
      // An index of -1 sets or clears every item and leaves the caret alone.
      if (int(lParam) == -1) {
        for (Item& item : s->items) item.selected = wParam != 0;
      } else {
        if (!Valid(s, WPARAM(lParam))) return LB_ERR;
        s->items[size_t(lParam)].selected = wParam != 0;
        s->caret = int(lParam);
      }
      Invalidate(w, nullptr, true, false);
      return 0;
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (!Multiple(w)) return LB_ERR;
      // LB_SELITEMRANGE packs both ends into lParam and takes the on/off flag from wParam.
      // LB_SELITEMRANGEEX gives one end in each parameter, and their order is the flag: 2 and 5
      // select items 2 to 5, while 5 and 2 clear them.
      int first = message == LB_SELITEMRANGE ? LOWORD(lParam) : int(wParam);
      int last = message == LB_SELITEMRANGE ? HIWORD(lParam) : int(lParam);
      bool select = message == LB_SELITEMRANGE ? wParam != 0 : first <= last;
      if (first > last) std::swap(first, last);
      for (int i = std::max(first, 0); i <= last && i < Count(s); ++i) s->items[size_t(i)].selected = select;
      Invalidate(w, nullptr, true, false);
      return 0;
    }
    case LB_GETSELCOUNT: return Multiple(w) ? SelectedCount(s) : LB_ERR;
    case LB_GETSELITEMS: {
      if (!Multiple(w)) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lParam);
      int n = 0;
      for (int i = 0; i < Count(s) && n < int(wParam); ++i)
        if (s->items[size_t(i)].selected) {
          // Without a buffer the indexes are still counted, up to the limit in wParam.
          if (out) out[n] = i;
          ++n;
        }
      return n;
    }
    case LB_GETTEXT: {
      if (!Valid(s, wParam) || !lParam) return LB_ERR;
      const Item& item = s->items[wParam];
      if (!HasStrings(w)) {
        // A list without strings hands out the data value itself, so the buffer must have room for
        // a ULONG_PTR.
        memcpy(reinterpret_cast<void*>(lParam), &item.data, sizeof item.data);
        return sizeof item.data;
      }
      // The copy includes the terminating null, which neither the result nor LB_GETTEXTLEN counts;
      // the buffer needs room for one character more than that length.
      memcpy(reinterpret_cast<WCHAR*>(lParam), item.text.c_str(), (item.text.size() + 1) * 2);
      return LRESULT(item.text.size());
    }
    case LB_GETTEXTLEN:
      if (!Valid(s, wParam)) return LB_ERR;
      return HasStrings(w) ? LRESULT(s->items[wParam].text.size()) : LRESULT(sizeof(ULONG_PTR));
    case LB_GETITEMDATA: return Valid(s, wParam) ? LRESULT(s->items[wParam].data) : LB_ERR;
    case LB_SETITEMDATA:
      if (!Valid(s, wParam)) return LB_ERR;
      s->items[wParam].data = ULONG_PTR(lParam);
      return TRUE;
    case LB_FINDSTRING: return Find(w, s, wParam, lParam, false);
    case LB_FINDSTRINGEXACT: return Find(w, s, wParam, lParam, true);
    case LB_SELECTSTRING: {
      LRESULT i = Find(w, s, wParam, lParam, false);
      if (i == LB_ERR || Multiple(w)) return LB_ERR;
      s->cursel = s->caret = int(i);
      EnsureVisible(w, s, s->cursel);
      Invalidate(w, nullptr, true, false);
      return i;
    }
    case LB_GETTOPINDEX: return s->top;
    case LB_SETTOPINDEX:
      // Index 0 is accepted for an empty list, although no item has it.
      if (!Valid(s, wParam) && !(wParam == 0 && Count(s) == 0)) return LB_ERR;
      s->top = int(wParam);
      Invalidate(w, nullptr, true, false);
      return 0;
    case LB_GETITEMHEIGHT:
      if ((w->style & LBS_OWNERDRAWVARIABLE) && Valid(s, wParam)) return HeightOf(s, int(wParam));
      return s->itemHeight;
    case LB_SETITEMHEIGHT:
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
      // Only a variable-height list with a valid index changes a single item; otherwise the height
      // becomes the default for the whole list.
      if ((w->style & LBS_OWNERDRAWVARIABLE) && Valid(s, wParam))
        s->items[wParam].height = LOWORD(lParam);
      else
        s->itemHeight = LOWORD(lParam);
      Invalidate(w, nullptr, true, false);
      return 0;
    case LB_GETITEMRECT: {
      if (!Valid(s, wParam) || !lParam) return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = ItemRect(w, s, int(wParam));
      return 1;
    }
    case LB_ITEMFROMPOINT: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      int i = ItemAt(w, s, p);
      // A miss is marked by 1 in the high word, with the last item's index in the low word, or 0
      // for an empty list.
      if (i < 0) return MAKELONG(WORD(std::max(0, Count(s) - 1)), 1);
      return MAKELONG(WORD(i), 0);
    }
    case LB_GETHORIZONTALEXTENT: return s->horizontalExtent;
    case LB_SETHORIZONTALEXTENT: s->horizontalExtent = int(wParam); return 0;
    case LB_GETCARETINDEX: return s->caret;
    case LB_SETCARETINDEX:
      if (!Valid(s, wParam)) return LB_ERR;
      s->caret = int(wParam);
      Invalidate(w, nullptr, true, false);
      return 0;
    case LB_GETANCHORINDEX: return s->anchor;
    case LB_SETANCHORINDEX:
      if (!Valid(s, wParam)) return LB_ERR;
      s->anchor = int(wParam);
      return 0;
    case WM_LBUTTONDOWN:
      // The list of a combo box does not take the focus when clicked.
      if (!s->combo) SetFocusTo(w);
      // Changing the focus runs other message handlers, which may destroy this window, so it is
      // looked up again before w and s are used.
      if (!FindQuiet(hwnd)) return 0;
      Click(w, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, wParam);
      s->tracking = true;
      SetCapture(hwnd);
      return 0;
    case WM_MOUSEMOVE:
      // Dragging moves the selection only in a single-selection list, and without a notification
      // until the button is released.
      if (s->tracking && !Multiple(w)) {
        int i = ItemAt(w, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (i >= 0 && i != s->cursel) {
          s->cursel = s->caret = i;
          Invalidate(w, nullptr, true, false);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (!s->tracking) return 0;
      s->tracking = false;
      ReleaseCapture();
      if (s->combo) {
        int i = ItemAt(w, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // The last argument tells the combo box whether the button was released over an item; if
        // not, the current selection is passed along.
        ComboListChose(s->combo, i >= 0 ? i : s->cursel, i >= 0);
      } else if (Count(s) > 0) {
        Notify(w, s, Multiple(w) && SelectedCount(s) == 0 ? LBN_SELCANCEL : LBN_SELCHANGE);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && (w->style & LBS_MULTIPLESEL) && Count(s)) {
        s->items[size_t(s->caret)].selected = !s->items[size_t(s->caret)].selected;
        Invalidate(w, nullptr, true, false);
        Notify(w, s, SelectedCount(s) ? LBN_SELCHANGE : LBN_SELCANCEL);
        return 0;
      }
      // F1 goes to the default procedure, which turns it into a help request. MoveBy ignores keys
      // it does not know.
      if (wParam == VK_F1) return DefWindowProcW(hwnd, message, wParam, lParam);
      MoveBy(w, s, wParam);
      return 0;
    case WM_CHAR: {
      if (!HasStrings(w) || Count(s) == 0 || Multiple(w)) return 0;
      char16_t c = char16_t(wParam);
      std::u16string prefix(1, c);
      // The search begins after the current item, so typing the same letter again steps through
      // the matches: with "Alpha", "Axe", "Beta" and item 0 selected, A goes to 1 and then back to
      // 0.
      LRESULT i = Find(w, s, WPARAM(s->cursel), LPARAM(prefix.c_str()), false);
      if (i != LB_ERR && int(i) != s->cursel) {
        s->cursel = s->caret = int(i);
        EnsureVisible(w, s, s->cursel);
        Invalidate(w, nullptr, true, false);
        Notify(w, s, LBN_SELCHANGE);
      }
      return 0;
    }
    // A drag cut short by losing the capture ends without a notification, and the selection stays
    // as it was last moved.
    case WM_CAPTURECHANGED: s->tracking = false; return 0;
    case WM_SETFOCUS:
      s->focused = true;
      Invalidate(w, nullptr, true, false);
      Notify(w, s, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      Invalidate(w, nullptr, true, false);
      Notify(w, s, LBN_KILLFOCUS);
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      // A fixed owner-drawn list keeps the height its owner gave; other lists follow the new font.
      if (!(w->style & LBS_OWNERDRAWFIXED)) s->itemHeight = LineHeight(s->font);
      if (lParam) Invalidate(w, nullptr, true, false);
      return 0;
    case WM_GETFONT: return LRESULT(s->font);
    case WM_ENABLE: Invalidate(w, nullptr, true, false); return 0;
    // Reports the background as erased, because Paint fills it itself through PaintListBackground.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(w, s); return 0;
    case WM_DESTROY:
      // The owner hears of each item while its data is still there, as in LB_RESETCONTENT.
      for (int i = 0; i < Count(s); ++i) DeleteItem(w, s, i);
      s->items.clear();
      return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace standin::wnd
