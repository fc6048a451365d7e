// Reading dialog templates, the extended form (dlgVer 1, signature 0xFFFF) and the plain
// one, strictly within the resource: every field, name and creation block is checked
// against the bytes that remain, and an item count that could not fit refuses the
// template before any item is read.
#include "dialog_private.h"

#include <standin/window.h>
#include <win/images.h>
#include <win/kernel.h>

#include <cstdint>
#include <cstring>

namespace standin::wnd {

namespace {

// Turns the bytes of a dialog template into a DialogTemplate. The reader moves a cursor over the
// bytes and remembers the first failure: later reads then give zeros or empty values, so the
// parsing code can read a run of fields and test ok() once after it. ParseTemplate takes the
// header and hands the same reader to ReadItems, which goes on where the header ended.
// LoadTemplate feeds it from a module's resources, and SummarizeDialogTemplate uses the same
// parser to get a caption and a size in pixels.
class Reader {
 public:
  Reader(const BYTE* data, size_t size) : base_(data), size_(size) {}

  bool ok() const { return ok_; }
  size_t left() const { return ok_ ? size_ - at_ : 0; }

  WORD Word() { return Get<WORD>(); }
  DWORD Dword() { return Get<DWORD>(); }
  short Short() { return short(Get<WORD>()); }
  BYTE Byte() { return Get<BYTE>(); }

  // Items and their parts lie on DWORD (or WORD) boundaries of memory.
  void Align(size_t to) {
    // The padding follows the address and not the offset, since the template itself may start
    // anywhere: an address 2 past a DWORD boundary is padded by 2, one on the boundary by 0.
    uintptr_t address = reinterpret_cast<uintptr_t>(base_) + at_;
    size_t pad = (to - address % to) % to;
    if (!Need(pad)) return;
    at_ += pad;
  }

  std::u16string String() {
    std::u16string out;
    for (;;) {
      WORD c = Word();
      if (!ok_ || c == 0) return out;
      out += char16_t(c);
    }
  }

  // The first WORD decides the form. For a text it is already the first character, so it is put
  // back in front of the rest.
  TemplateName Name() {
    TemplateName n;
    WORD first = Word();
    if (!ok_ || first == 0) return n;
    n.present = true;
    if (first == 0xFFFF) {
      n.ordinal = true;
      n.id = Word();
      return n;
    }
    n.text = char16_t(first) + String();
    return n;
  }

  std::vector<BYTE> Bytes(size_t n) {
    if (!Need(n)) return {};
    std::vector<BYTE> out(base_ + at_, base_ + at_ + n);
    at_ += n;
    return out;
  }

 private:
  bool Need(size_t n) {
    // The cursor never passes size_, so the subtraction cannot wrap. A refused read leaves the
    // cursor where it was.
    if (!ok_ || n > size_ - at_) ok_ = false;
    return ok_;
  }

  template <class T>
  T Get() {
    T v{};
    if (!Need(sizeof v)) return v;
    memcpy(&v, base_ + at_, sizeof v);
    at_ += sizeof v;
    return v;
  }

  const BYTE* base_;
  size_t size_;
  size_t at_ = 0;
  bool ok_ = true;
};

// The creation bytes as a window receives them: their WORD size (with the size itself)
// in front.
std::vector<BYTE> Creation(std::vector<BYTE> data) {
  if (data.empty()) return {};
  // The stored size counts its own two bytes: 4 bytes of data give a size of 6.
  WORD size = WORD(data.size() + 2);
  std::vector<BYTE> out(2 + data.size());
  memcpy(out.data(), &size, 2);
  memcpy(out.data() + 2, data.data(), data.size());
  return out;
}

bool ReadItems(Reader& r, WORD count, bool extended, DialogTemplate* out) {
  // The least an item takes: its head and three empty names.
  size_t least = extended ? 24 + 6 : 18 + 6;
  // Checked before the resize, so a count the bytes cannot hold allocates nothing. With 100 bytes
  // left, an extended template may claim 3 items of 30 bytes, and a count of 4 is refused.
  if (size_t(count) > r.left() / least) return false;
  out->items.resize(count);
  for (TemplateItem& item : out->items) {
    r.Align(4);
    if (extended) {
      item.helpId = r.Dword();
      item.exStyle = r.Dword();
      item.style = r.Dword();
    } else {
      item.style = r.Dword();
      item.exStyle = r.Dword();
    }
    item.x = r.Short();
    item.y = r.Short();
    item.cx = r.Short();
    item.cy = r.Short();
    item.id = extended ? r.Dword() : r.Word();
    item.cls = r.Name();
    item.title = r.Name();
    WORD extra = r.Word();
    if (extra) {
      if (extended) r.Align(2);
      // In the plain form the size includes its own WORD, so 6 means 4 bytes of data; in the
      // extended form it counts the data alone.
      item.creation = Creation(r.Bytes(extended ? extra : (extra >= 2 ? extra - 2u : 0u)));
    }
    if (!r.ok()) return false;
    if (!item.cls.present) return false;
  }
  return true;
}

}  // namespace

// The output is reset first and filled as reading goes on, so after a false return it may hold a
// partial template and must not be used.
bool ParseTemplate(const BYTE* data, size_t size, DialogTemplate* out) {
  if (!data) return false;
  Reader r(data, size);
  *out = DialogTemplate();
  WORD first = r.Word();
  WORD second = r.Word();
  if (!r.ok()) return false;
  out->extended = first == 1 && second == 0xFFFF;
  WORD count = 0;
  if (out->extended) {
    out->helpId = r.Dword();
    out->exStyle = r.Dword();
    out->style = r.Dword();
  } else {
    if (second == 0xFFFF) return false;  // an extended signature of another version
    // In the plain form the two words already read are the halves of the style: 0x08C4 and 0x80C8
    // make 0x80C808C4.
    out->style = DWORD(first) | DWORD(second) << 16;
    out->exStyle = r.Dword();
  }
  count = r.Word();
  out->x = r.Short();
  out->y = r.Short();
  out->cx = r.Short();
  out->cy = r.Short();
  out->menu = r.Name();
  out->cls = r.Name();
  out->title = r.Name();
  if (!r.ok()) return false;
  // The font fields exist only under this style bit; reading them without it would consume the
  // first item's bytes.
  if (out->style & DS_SETFONT) {
    out->hasFont = true;
    out->pointSize = r.Word();
    if (out->extended) {
      out->weight = r.Word();
      out->italic = r.Byte();
      out->charset = r.Byte();
    }
    out->face = r.String();
    if (!r.ok()) return false;
  }
  return ReadItems(r, count, out->extended, out);
}

bool LoadTemplate(HINSTANCE instance, LPCWSTR name, DialogTemplate* out) {
  size_t size = 0;
  const BYTE* data = standin::FindDialogTemplate(instance, name, &size);
  return data && ParseTemplate(data, size, out);
}

}  // namespace standin::wnd

namespace standin {

const BYTE* FindDialogTemplate(HINSTANCE instance, LPCWSTR name, size_t* size) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  HRSRC found = FindResourceW(instance, name, MAKEINTRESOURCEW(RT_DIALOG_TYPE));
  if (!found) return nullptr;
  *size = SizeofResource(instance, found);
  return static_cast<const BYTE*>(LockResource(LoadResource(instance, found)));
}

bool SummarizeDialogTemplate(const BYTE* data, size_t size, TemplateSummary* summary) {
  wnd::DialogTemplate t;
  if (!wnd::ParseTemplate(data, size, &t)) return false;
  int bx = 8, by = 16;
  if (t.hasFont) wnd::BaseUnitsOf(wnd::DialogLogFont(t), &bx, &by);
  summary->caption = t.title.present && !t.title.ordinal ? t.title.text : std::u16string();
  // Dialog units become pixels, rounded to the nearest: with base units 6 and 13, a template of
  // 200 by 100 gives 300 by 163.
  summary->width = MulDiv(t.cx, bx, 4);
  summary->height = MulDiv(t.cy, by, 8);
  return true;
}

}  // namespace standin
