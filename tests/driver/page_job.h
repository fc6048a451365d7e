// A fixture for the page set-up tests: a rendered (not journalled) job printed page by
// page through the driver, with the decoded items of each page as short texts.
#pragma once

#include <support/print_job.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zbtest {

using Kind = JobItem::Kind;

// A PCL job item as text: PCL commands as Text(), HP-GL/2 commands as "gl" and the
// mnemonic with its parameters, a form feed as "FF".
inline std::string PclItem(const JobItem& item) {
  switch (item.kind) {
    case Kind::kPcl: return item.pcl.Text();
    case Kind::kHpgl: return "gl " + item.hpgl.mnemonic + item.hpgl.parameters;
    case Kind::kText: return item.text == "\f" ? "FF" : "text " + item.text;
    default: return item.Describe();
  }
}

// A PCL XL operation as "43 28=0 2F=8,10": the operator and its attributes in hex, the
// values in decimal, a ubyte array of printable bytes as quoted text.
inline std::string XlItem(const XlOperation& op) {
  char text[32];
  snprintf(text, sizeof text, "%02X", op.op);
  std::string out = text;
  for (const XlAttribute& a : op.attributes) {
    snprintf(text, sizeof text, " %02X=", a.id);
    out += text;
    bool printable = a.value.type == 0xC8;
    for (BYTE b : a.value.bytes) printable = printable && b >= 0x20 && b < 0x7F;
    if (printable) {
      out += "\"" + a.value.Text() + "\"";
      continue;
    }
    for (size_t i = 0; i < a.value.numbers.size(); ++i) {
      snprintf(text, sizeof text, "%s%g", i ? "," : "", a.value.numbers[i]);
      out += text;
    }
  }
  return out;
}

inline std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

class PageJobTest : public JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    Use({});
  }
  // Fresh settings that render in the printer language.
  void Use(const standin::SettingsRecordOptions& options) {
    settings_ = standin::MakeSettingsRecord(options);
    Settings().priv.pdRenderSelect = 0;
  }
  // The logical page is a custom paper that prints on Letter.
  void CustomPaperOnLetter() {
    std::vector<BYTE> letter = standin::MakeSettingsRecord({.resolution = Settings().pub.dmPrintQuality});
    Settings().priv.pdPageFormat3 = AsDevmode(letter)->priv.pdPageFormat;
  }
  // Duplex on a paper the duplex unit takes.
  void Duplex(SHORT mode) {
    Settings().priv.pdDuplexCaps = 0x03;
    Settings().pub.dmDuplex = mode;
    Settings().priv.pdPageFormat.paperFlags |= 0x0001;
  }
  PaperFormat& Page() { return Settings().priv.pdPageFormat; }

  // Prints `pages` pages and keeps where each page's output ends.
  void Print(int pages) {
    ASSERT_TRUE(Create());
    ASSERT_TRUE(dc_->StartDoc(u"Pages"));
    ends_.clear();
    for (int i = 0; i < pages; ++i) {
      ASSERT_TRUE(dc_->StartPage());
      ASSERT_TRUE(dc_->SendPage());
      ends_.push_back(JobBytes().size());
    }
    ASSERT_TRUE(dc_->EndDoc());
    job_ = Job();
    ASSERT_TRUE(job_.errors.empty()) << job_.Describe();
  }

  // The items of page k (1-based); the first page's begin after the job header.
  std::vector<const JobItem*> PageItems(size_t k) const {
    std::vector<const JobItem*> out;
    if (k < 1 || k > ends_.size()) return out;
    size_t from = k > 1 ? ends_[k - 2] : HeaderEnd(), to = ends_[k - 1];
    for (const JobItem& item : job_.items)
      if (item.offset >= from && item.offset < to) out.push_back(&item);
    return out;
  }
  std::vector<std::string> PclPage(size_t k) const {
    std::vector<std::string> out;
    for (const JobItem* item : PageItems(k)) out.push_back(PclItem(*item));
    return out;
  }
  // PCL commands only (no HP-GL/2, no text).
  std::vector<std::string> PclCommandsOfPage(size_t k) const {
    std::vector<std::string> out;
    for (const JobItem* item : PageItems(k))
      if (item->kind == Kind::kPcl) out.push_back(item->pcl.Text());
    return out;
  }
  std::vector<std::string> XlPage(size_t k) const {
    std::vector<std::string> out;
    for (const JobItem* item : PageItems(k))
      if (item->kind == Kind::kXl) out.push_back(XlItem(item->xl));
    return out;
  }
  // The items after the last page.
  std::vector<std::string> Tail() const {
    std::vector<std::string> out;
    for (const JobItem& item : job_.items)
      if (!ends_.empty() && item.offset >= ends_.back() && item.kind != Kind::kUel)
        out.push_back(item.kind == Kind::kXl ? XlItem(item.xl) : PclItem(item));
    return out;
  }

  DecodedJob job_;
  std::vector<size_t> ends_;

 private:
  // Where the job header ends: after the PCL entry (the raster resolution, and the
  // monochrome mode when it follows) or after the PCL XL entry's comment.
  size_t HeaderEnd() const {
    const auto& items = job_.items;
    for (size_t i = 0; i < items.size(); ++i) {
      const JobItem& item = items[i];
      if (item.kind == Kind::kXl && item.xl.op == 0x47) return items[i + 1 < items.size() ? i + 1 : i].offset;
      if (item.kind == Kind::kPcl && item.pcl.family == '*' && item.pcl.terminator == 'R') {
        if (i + 1 < items.size() && items[i + 1].kind == Kind::kPcl && items[i + 1].pcl.group == 'b') ++i;
        return i + 1 < items.size() ? items[i + 1].offset : item.offset + 1;
      }
    }
    return 0;
  }
};

// The HP-GL/2 set-up of a page at 600 dpi, entered from PCL5 and left again.
inline std::vector<std::string> HpglSetUp600() {
  return {"*p0P",   "%1B",     "gl IN", "gl SP1",   "gl IP0,0,1016,1016", "gl SC0,600,0,-600", "gl IR0,100",
          "gl PU0,0", "gl TR0", "gl PP1", "gl PW0", "gl LA1,4,2,1",       "%0A",               "*p1P",
          "%1B",     "gl CO\"Zembrik Enhanced GL/2\"", "%0A"};
}

}  // namespace zbtest
