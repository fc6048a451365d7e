// CallBackAccess of the loaded interface library, on the state of an open document sheet:
// the operations as a table of requests, results and the tables read back; the paper
// list of operation 34 (counting and filling, capacities, the request's flags, the
// model's paper set, without the dialog library); the commit; the walk of a watermark
// table with handles that were closed or never opened; and requests with fields that
// lack their NUL.
#include "sheet_fixture.h"

#include <common/profile_records.h>
#include <ui/settings/model_tables.h>
#include <win/memory.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A stored record of a printer-data table: {u16 length, fields {u16 key, u16 step, data,
// pad}, terminator}.
struct Field {
  WORD key;
  std::string data;
};
std::string Word(WORD v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
std::string Text(const std::string& s) { return s + std::string(1, '\0'); }
std::vector<BYTE> Record(const std::vector<Field>& fields) {
  std::string body;
  for (const Field& f : fields) body += Word(f.key) + Word(WORD(f.data.size() + 5)) + f.data + std::string(1, '\0');
  body += Word(0) + Word(5) + std::string(1, '\0');
  std::string record = Word(WORD(body.size() + 2)) + body;
  return std::vector<BYTE>(record.begin(), record.end());
}

template <class T>
std::vector<T> TakeList(void* list, size_t count) {
  std::vector<T> items;
  if (!list) return items;
  auto* typed = static_cast<T*>(list);
  items.assign(typed, typed + count);
  HGLOBAL block = GlobalHandle(list);
  GlobalUnlock(block);
  GlobalFree(block);
  return items;
}
std::vector<std::string> TakeNames(void* list) {
  std::vector<std::string> names;
  for (const char* at = static_cast<const char*>(list); at && *at; at += strlen(at) + 1) names.push_back(at);
  if (list) {
    HGLOBAL block = GlobalHandle(list);
    GlobalUnlock(block);
    GlobalFree(block);
  }
  return names;
}

class CallBackAccessTest : public zbtest::SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    OpenSheet();
  }
  void TearDown() override {
    if (host_) host_->Destroy();
    host_.reset();
    SheetFixture::TearDown();
  }
  void OpenSheet() {
    if (host_) host_->Destroy();
    header_ = DocumentHeader(DM_PROMPT | DM_UPDATE);
    host_ = DocumentHost(&header_);
    ASSERT_EQ(host_->Open(), 1);
    sheet_ = host_->State();
  }
  // Operation `op` on the sheet: its WORD result (0xEEEE when it was never cleared).
  WORD Call(WORD op, void* in) {
    WORD out = 0xEEEE;
    callBackAccess_(sheet_, op, in, &out);
    return out;
  }
  DWORD CallDword(WORD op, void* in, void* out) { return callBackAccess_(sheet_, op, in, out); }

  // The papers of operation 34, with names, for a request of `size`, `kind` and flag.
  struct Papers {
    WORD count;
    std::vector<WORD> ids;
    std::vector<std::string> names;
  };
  Papers List(WORD size, WORD kind, WORD standardOnly, WORD capacity) {
    PaperEnumRequest request{size, kind, capacity, standardOnly};
    std::vector<BYTE> out(size_t(capacity) * (2 + kPaperEnumNameChars) + 16, 0xCC);
    EXPECT_EQ(CallDword(kCbaListPaperSizes, &request, capacity ? out.data() : nullptr), 0u);
    Papers p{request.count, {}, {}};
    auto* ids = reinterpret_cast<WORD*>(out.data());
    auto* names = reinterpret_cast<char(*)[kPaperEnumNameChars]>(ids + capacity);
    for (WORD i = 0; i < request.count && i < capacity; ++i) {
      p.ids.push_back(ids[i]);
      p.names.emplace_back(names[i], strnlen(names[i], kPaperEnumNameChars));
    }
    // Nothing is written past the capacity's arrays.
    for (size_t at = size_t(capacity) * (2 + kPaperEnumNameChars); at < out.size(); ++at)
      EXPECT_EQ(out[at], 0xCC) << at;
    return p;
  }

  DOCUMENTPROPERTYHEADER header_;
  std::unique_ptr<zbtest::SheetHost> host_;
  SheetState* sheet_ = nullptr;
};

TEST_F(CallBackAccessTest, TheCollectionOperationsStoreListAndDelete) {
  // Named tables (2, 3, 1).
  CustomNameRequest name{};
  strcpy(name.table, "PType");
  name.id = 5;
  strcpy(name.text, "Glossy");
  EXPECT_EQ(Call(kCbaSetCustomName, &name), 0);
  memset(name.text, 0, sizeof name.text);
  EXPECT_EQ(Call(kCbaGetCustomName, &name), 1);
  EXPECT_STREQ(name.text, "Glossy");
  name.id = 6;
  EXPECT_EQ(Call(kCbaGetCustomName, &name), 0);
  char ptype[] = "PType";
  Call(kCbaClearNamedTable, ptype);
  name.id = 5;
  EXPECT_EQ(Call(kCbaGetCustomName, &name), 0);

  // User papers (6, 5, 7, 4).
  PaperDefinition paper{};
  strcpy(paper.name, "Banner");
  paper.storedId = 9;
  paper.flags = 0x1000;
  paper.width = 9000;
  paper.height = 20000;
  paper.margins[0] = {8800, 19800, 100, 100};
  Call(kCbaSetUserDefForm, &paper);
  void* ids = nullptr;
  void* names = nullptr;
  ListRequest lists{&ids, &names};
  EXPECT_EQ(Call(kCbaListUserDefForms, &lists), 1);
  EXPECT_EQ(TakeList<WORD>(ids, 2), (std::vector<WORD>{512, 0}));
  EXPECT_EQ(TakeNames(names), (std::vector<std::string>{"Banner"}));
  PaperDefinition read{};
  read.paperId = 512;
  EXPECT_EQ(Call(kCbaGetUserDefForm, &read), 1);
  EXPECT_STREQ(read.name, "Banner");
  EXPECT_EQ(read.storedId, 9);
  EXPECT_EQ(read.width, 9000);
  EXPECT_EQ(read.margins[0].printableHeight, 19800);
  WORD id = 512;
  Call(kCbaDeleteUserDefForm, &id);
  EXPECT_EQ(Call(kCbaListUserDefForms, &lists), 0);
  EXPECT_EQ(ids, nullptr);

  // Custom forms (10, 9, 11, 8), their names read within their fields.
  CustomFormDefinition form{};
  memset(form.body.name, 'L', sizeof form.body.name);  // no NUL
  form.body.paperId = 1;
  strcpy(form.body.frontOverlay.name, "Logo");
  form.body.frontOverlay.flag = 1;
  Call(kCbaSetUserAssocForm, &form);
  EXPECT_EQ(Call(kCbaListUserAssocForms, &lists), 1);
  EXPECT_EQ(TakeList<WORD>(ids, 1), (std::vector<WORD>{640}));
  EXPECT_EQ(TakeNames(names), (std::vector<std::string>{std::string(64, 'L')}));
  CustomFormDefinition got{};
  got.formId = 640;
  EXPECT_EQ(Call(kCbaGetUserAssocForm, &got), 0);  // the result stays 0
  EXPECT_EQ(std::string(got.body.name), std::string(63, 'L'));
  EXPECT_STREQ(got.body.frontOverlay.name, "Logo");
  EXPECT_EQ(got.body.frontOverlay.flag, 1);
  id = 640;
  Call(kCbaDeleteUserAssocForm, &id);
  EXPECT_EQ(Call(kCbaListUserAssocForms, &lists), 0);

  // Watermarks (18, 17, 20, 19).
  WatermarkDefinition mark{};
  strcpy(mark.name, "Draft");
  strcpy(mark.text, "DRAFT");
  mark.font.lfHeight = 720;
  strcpy(mark.font.lfFaceName, "Arial");
  mark.colour = 0x808080;
  mark.intensity = 50;
  mark.x = 10;
  mark.y = 20;
  mark.units = 1;
  Call(kCbaSetWatermark, &mark);
  EXPECT_EQ(Call(kCbaListWatermarks, &lists), 1);
  EXPECT_EQ(TakeList<WORD>(ids, 1), (std::vector<WORD>{1}));
  EXPECT_EQ(TakeNames(names), (std::vector<std::string>{"Draft"}));
  char lower[] = "dRaFt";
  EXPECT_EQ(Call(kCbaFindWatermarkId, lower), 1);
  char nobody[] = "Nobody";
  EXPECT_EQ(Call(kCbaFindWatermarkId, nobody), 0);
  WatermarkDefinition back{};
  back.id = 1;
  EXPECT_EQ(Call(kCbaGetWatermark, &back), 1);
  EXPECT_STREQ(back.text, "DRAFT");
  EXPECT_STREQ(back.name, "");  // the name is not read back
  EXPECT_STREQ(back.font.lfFaceName, "Arial");
  EXPECT_EQ(back.colour, 0x808080u);
  EXPECT_EQ(back.y, 20);
  strcpy(mark.text, "");  // without a text the watermark goes
  Call(kCbaSetWatermark, &mark);
  EXPECT_EQ(Call(kCbaListWatermarks, &lists), 0);

  // Overlay macros (0): names and types, the type 0 when a record has none.
  std::vector<BYTE> macros = Record({{1, Word(7)}, {2, Text("Logo")}, {4, Word(6)}});
  std::vector<BYTE> second = Record({{1, Word(9)}, {2, Text("Form")}});
  macros.insert(macros.end(), second.begin(), second.end());
  standin::spooler::SetData("Office", "Macro", REG_BINARY, macros.data(), macros.size());
  void* types = nullptr;
  ListRequest macroLists{&names, &types};
  EXPECT_EQ(Call(kCbaListMacros, &macroLists), 2);
  EXPECT_EQ(TakeNames(names), (std::vector<std::string>{"Logo", "Form"}));
  EXPECT_EQ(TakeList<WORD>(types, 3), (std::vector<WORD>{6, 0, 0}));
  ListRequest noNames{nullptr, &types};
  EXPECT_EQ(Call(kCbaListMacros, &noNames), 0);

  // Spooler forms within the model's limits (12).
  FORM_INFO_1A user{FORM_USER, const_cast<LPSTR>("Half Sheet"), {140000, 216000}, {0, 0, 140000, 216000}};
  ASSERT_TRUE(AddFormA(printer_, 1, reinterpret_cast<LPBYTE>(&user)));
  EXPECT_EQ(Call(kCbaListServerForms, &lists), 1);
  EXPECT_EQ(TakeList<WORD>(ids, 1), (std::vector<WORD>{896}));
  EXPECT_EQ(TakeNames(names), (std::vector<std::string>{"Half Sheet"}));
}

TEST_F(CallBackAccessTest, TheSheetOperationsAndTheUnknownOnes) {
  // 22: the configuration's paper source follows the record.
  sheet_->devmode->pub.dmDefaultSource = 2;
  sheet_->devmode->priv.pdOutputBin = 3;
  Call(kCbaSyncConfigPaperSource, nullptr);
  EXPECT_EQ(sheet_->printerConfig.words[kConfigSourceWord], (3u << 16) | 2u);

  // 23: a standard paper's geometry, written within the record.
  struct {
    PaperDefinition paper;
    BYTE guard[256];
  } a4;
  memset(&a4, 0xCC, sizeof a4);
  a4.paper.paperId = DMPAPER_A4;
  Call(kCbaGetStandardPaperGeometry, &a4.paper);
  EXPECT_EQ(a4.paper.storedId, DMPAPER_A4);
  EXPECT_GT(a4.paper.width, 9800);
  EXPECT_LT(a4.paper.width, a4.paper.height);
  EXPECT_NE(memchr(a4.paper.name, 0, sizeof a4.paper.name), nullptr);
  for (BYTE b : a4.guard) EXPECT_EQ(b, 0xCC);

  // 35: a paper's description into a record of its own.
  PaperDescription letter;
  memset(&letter, 0, sizeof letter);
  WORD letterId = DMPAPER_LETTER;
  EXPECT_EQ(CallDword(kCbaGetPaperDescription, &letterId, &letter), 0u);
  EXPECT_EQ(letter.width, 10200);
  EXPECT_EQ(letter.height, 13200);

  // 36: the sheet's record with the working settings applied.
  reinterpret_cast<NumericSetting*>(sheet_->settingIndex[3])->current = 5;
  DriverDevmode copy;
  EXPECT_EQ(Call(kCbaGetSheetDevmode, &copy), sizeof(DriverDevmode));
  EXPECT_EQ(copy.pub.dmCopies, 5);
  EXPECT_EQ(sheet_->devmode->pub.dmCopies, 1);
  EXPECT_EQ(Call(kCbaGetSheetDevmode, nullptr), sizeof(DriverDevmode));

  // 25: the status-monitor switch alone.
  writes_.clear();
  BYTE on = 1;
  Call(kCbaSetStatusMonitorSwitch, &on);
  Call(kCbaSetStatusMonitorSwitch, nullptr);
  EXPECT_EQ(writes_, (std::map<std::string, int>{{"SWEnable", 1}}));
  EXPECT_EQ(standin::spooler::GetData("Office", printer_data::kSwEnable)->data, std::vector<BYTE>{1});

  // 26 to 33 refuse a missing profile request (their own tests are elsewhere); 37 and up
  // do nothing; neither does a state that fails its self test or a null one.
  for (WORD op = kCbaFirstProfileOperation; op <= kCbaLastProfileOperation; ++op) {
    WORD out = 0xEEEE;
    EXPECT_EQ(CallDword(op, nullptr, &out), kProfileUnavailable) << op;
    EXPECT_EQ(out, 0) << op;
  }
  // Every operation takes a request it cannot read, and a missing result.
  for (WORD op = 0; op <= kCbaLastOperation; ++op) {
    if (op == kCbaCommitSettings || op == kCbaSyncConfigPaperSource) continue;
    // 13, 34 and 35 hand out a table handle, a paper list and a paper description.
    bool wordResult = op != kCbaOpenWatermarkTable && op != kCbaListPaperSizes && op != kCbaGetPaperDescription;
    if (wordResult) {
      EXPECT_EQ(Call(op, nullptr), op == kCbaGetSheetDevmode ? sizeof(DriverDevmode) : 0u) << op;
    }
    callBackAccess_(sheet_, op, nullptr, nullptr);
  }
  writes_.clear();
  for (WORD op : {WORD(37), WORD(100), WORD(0xFFFF)}) EXPECT_EQ(Call(op, &on), 0) << op;
  SheetState copyOfState = *sheet_;
  WORD out = 0xEEEE;
  EXPECT_EQ(callBackAccess_(&copyOfState, kCbaSetStatusMonitorSwitch, &on, &out), 0u);
  EXPECT_EQ(callBackAccess_(nullptr, kCbaCommitSettings, nullptr, nullptr), 0u);
  EXPECT_TRUE(writes_.empty());
}

TEST_F(CallBackAccessTest, TheCommitStoresTheConfigurationAndReachesSetResult) {
  sheet_->printerConfig.words[1] = 0x4242;
  // A block with the status-monitor switch: its low byte is stored.
  NumericSetting monitor{};
  monitor.h.size = sizeof monitor;
  monitor.h.id = 86;
  monitor.current = 0x0102;
  sheet_->settingIndex[86] = &monitor.h;
  writes_.clear();
  callBackAccess_(sheet_, kCbaCommitSettings, nullptr, nullptr);
  EXPECT_EQ(Writes(printer_data::kPrinterConfig), 2);  // the commit's, then the sheet's store
  auto config = standin::spooler::GetData("Office", printer_data::kPrinterConfig);
  ASSERT_TRUE(config && config->data.size() == 32);
  EXPECT_EQ(config->data[0], 1);
  EXPECT_EQ(config->data[8], 0x42);
  EXPECT_EQ(standin::spooler::GetData("Office", printer_data::kSwEnable)->data, std::vector<BYTE>{2});
  // The sheet's callback was called with SET_RESULT and stored the settings.
  EXPECT_EQ(host_->resultsWhileOpen_, (std::vector<LRESULT>{CPSUI_OK}));
  EXPECT_EQ(Writes(printer_data::kCurrentDevmode), 1);
  sheet_->settingIndex[86] = nullptr;

  // Without a common-UI callback the call is skipped; the configuration still goes.
  PFNCOMPROPSHEET callback = sheet_->pfnComPropSheet;
  sheet_->pfnComPropSheet = nullptr;
  callBackAccess_(sheet_, kCbaCommitSettings, nullptr, nullptr);
  sheet_->pfnComPropSheet = callback;
  EXPECT_EQ(host_->resultsWhileOpen_.size(), 1u);

  // A model without configuration stores neither, but the sheet's result is set.
  sheet_->deviceClass = kNoPrinterConfigClass;
  writes_.clear();
  callBackAccess_(sheet_, kCbaCommitSettings, nullptr, nullptr);
  EXPECT_EQ(Writes(printer_data::kPrinterConfig), 0);
  EXPECT_EQ(Writes(printer_data::kSwEnable), 0);
  EXPECT_EQ(host_->resultsWhileOpen_.size(), 2u);
  sheet_->deviceClass = 44;
}

TEST_F(CallBackAccessTest, AWatermarkWalkAndHandlesThatAreNotOpen) {
  for (const char* n : {"One", "Two", "Three"}) {
    WatermarkDefinition mark{};
    strcpy(mark.name, n);
    strcpy(mark.text, n);
    strcpy(mark.font.lfFaceName, "Arial");
    Call(kCbaSetWatermark, &mark);
  }
  PrinterDataTable* table = nullptr;
  CallDword(kCbaOpenWatermarkTable, nullptr, &table);
  ASSERT_NE(table, nullptr);
  // Fields 7 to 9 cannot be asked.
  const BYTE* id = nullptr;
  WatermarkFieldRequest later{};
  later.table = table;
  later.fieldSlots[0] = &id;
  later.laterFields[2] = 1;
  Call(kCbaGetWatermarkFields, &later);
  EXPECT_EQ(id, nullptr);
  // The walk, deleting the second record on the way.
  std::vector<std::string> walked;
  WORD more = 1;
  while (more) {
    const BYTE* name = nullptr;
    WatermarkFieldRequest fields{};
    fields.table = table;
    fields.fieldSlots[1] = &name;
    Call(kCbaGetWatermarkFields, &fields);
    ASSERT_NE(name, nullptr);
    walked.push_back(reinterpret_cast<const char*>(name));
    if (walked.back() == "Two")
      Call(kCbaDeleteCurrentTableRecord, &table);
    else
      more = Call(kCbaAdvanceTable, &table);
  }
  EXPECT_EQ(walked, (std::vector<std::string>{"One", "Two", "Three"}));
  Call(kCbaCloseWatermarkTable, &table);
  void* ids = nullptr;
  void* names = nullptr;
  ListRequest lists{&ids, &names};
  EXPECT_EQ(Call(kCbaListWatermarks, &lists), 2);
  TakeList<WORD>(ids, 2);
  EXPECT_EQ(TakeNames(names), (std::vector<std::string>{"One", "Three"}));

  // The closed handle, and one that was never opened, reach nothing.
  PrinterDataTable* never = reinterpret_cast<PrinterDataTable*>(&lists);
  for (PrinterDataTable* stale : {table, never}) {
    EXPECT_EQ(Call(kCbaAdvanceTable, &stale), 0);
    const BYTE* field = nullptr;
    WatermarkFieldRequest request{};
    request.table = stale;
    request.fieldSlots[1] = &field;
    Call(kCbaGetWatermarkFields, &request);
    EXPECT_EQ(field, nullptr);
    Call(kCbaDeleteCurrentTableRecord, &stale);
    Call(kCbaCloseWatermarkTable, &stale);
  }
  // A table left open goes with its sheet.
  CallDword(kCbaOpenWatermarkTable, nullptr, &table);
  ASSERT_NE(table, nullptr);
}

TEST_F(CallBackAccessTest, NamesAreReadWithinTheirFieldsAndCutToTheirRoom) {
  // A stored name longer than the request's room comes back as 255 characters and a NUL.
  std::vector<BYTE> record = Record({{1, Word(5)}, {2, Text(std::string(300, 'n'))}});
  standin::spooler::SetData("Office", "PType", REG_BINARY, record.data(), record.size());
  struct {
    CustomNameRequest request;
    BYTE guard[64];
  } read;
  memset(&read, 0xCC, sizeof read);
  memcpy(read.request.table, "PType", 6);
  read.request.id = 5;
  EXPECT_EQ(Call(kCbaGetCustomName, &read.request), 1);
  EXPECT_EQ(std::string(read.request.text), std::string(255, 'n'));
  for (BYTE b : read.guard) EXPECT_EQ(b, 0xCC);

  // A text and a table name that fill their fields are taken within them.
  CustomNameRequest full;
  memset(full.table, 0, sizeof full.table);
  strcpy(full.table, "Bin");
  full.id = 3;
  memset(full.text, 't', sizeof full.text);
  Call(kCbaSetCustomName, &full);
  CustomNameRequest back{};
  strcpy(back.table, "Bin");
  back.id = 3;
  EXPECT_EQ(Call(kCbaGetCustomName, &back), 1);
  EXPECT_EQ(std::string(back.text), std::string(255, 't'));
  CustomNameRequest longTable;
  memset(&longTable, 'x', sizeof longTable);
  longTable.id = 4;
  Call(kCbaSetCustomName, &longTable);  // a table name of 60 letters names no table

  // A watermark whose name and text fill their fields.
  WatermarkDefinition mark;
  memset(&mark, 'w', sizeof mark);
  mark.id = 0;
  Call(kCbaSetWatermark, &mark);
  void* ids = nullptr;
  void* names = nullptr;
  ListRequest lists{&ids, &names};
  EXPECT_EQ(Call(kCbaListWatermarks, &lists), 1);
  TakeList<WORD>(ids, 1);
  EXPECT_EQ(TakeNames(names), (std::vector<std::string>{std::string(64, 'w')}));
}

TEST_F(CallBackAccessTest, ThePaperListCountsAsItFillsWithinItsCapacity) {
  Papers counted = List(8, 0, 0, 0);
  Papers all = List(8, 0, 0, counted.count);
  EXPECT_EQ(all.count, counted.count);
  ASSERT_EQ(all.ids.size(), counted.count);
  // Standard papers in their order: ids up to 68, then from 256; none between.
  bool high = false;
  for (size_t i = 0; i < all.ids.size(); ++i) {
    WORD id = all.ids[i];
    EXPECT_FALSE(id > 68 && id < 256) << id;
    if (id >= 256) high = true;
    if (high) {
      EXPECT_GE(id, 256) << "an id up to 68 after one from 256";
    }
    if (i) {
      EXPECT_GT(id, all.ids[i - 1]);
    }
  }
  EXPECT_TRUE(high);  // the XL 4500's set has papers of both ranges
  EXPECT_EQ(all.ids[0], DMPAPER_LETTER);
  EXPECT_FALSE(all.names[0].empty());
  // A capacity of 0 with an output writes nothing there.
  PaperEnumRequest none{8, 0, 0, 0};
  WORD untouched = 0xABCD;
  CallDword(kCbaListPaperSizes, &none, &untouched);
  EXPECT_EQ(none.count, counted.count);
  EXPECT_EQ(untouched, 0xABCD);
  // A small capacity: the count is all of them, only the first are written.
  Papers few = List(8, 0, 0, 3);
  EXPECT_EQ(few.count, counted.count);
  EXPECT_EQ(few.ids, std::vector<WORD>(all.ids.begin(), all.ids.begin() + 3));
}

TEST_F(CallBackAccessTest, ThePaperListsGroupsFollowTheRequestAndTheModel) {
  PaperDefinition paper{};
  strcpy(paper.name, "Banner");
  paper.width = 9000;
  paper.height = 20000;
  Call(kCbaSetUserDefForm, &paper);
  CustomFormDefinition form{};
  strcpy(form.body.name, "Letterhead");
  form.body.paperId = 1;
  Call(kCbaSetUserAssocForm, &form);
  FORM_INFO_1A user{FORM_USER, const_cast<LPSTR>("Half Sheet"), {140000, 216000}, {0, 0, 140000, 216000}};
  ASSERT_TRUE(AddFormA(printer_, 1, reinterpret_cast<LPBYTE>(&user)));
  WORD standard = List(8, 0, 1, 0).count;

  auto own = [&](const Papers& p) { return std::vector<WORD>(p.ids.begin() + standard, p.ids.end()); };
  struct Case {
    const char* what;
    WORD size, kind, standardOnly;
    std::vector<WORD> own;
  };
  const Case cases[] = {
      {"everything", 8, 0, 0, {512, 640, 896}},
      {"standard only", 8, 0, 1, {}},
      {"the flag of a six-byte request does not count", 6, 0, 1, {512, 640, 896}},
      {"kind 2 on a model with w28 bit 15", 8, 2, 0, {512, 640, 896}},
  };
  for (const Case& c : cases) {
    Papers p = List(c.size, c.kind, c.standardOnly, 64);
    EXPECT_EQ(own(p), c.own) << c.what;
  }
  Papers p = List(8, 0, 0, 64);
  EXPECT_EQ(std::vector<std::string>(p.names.begin() + standard, p.names.end()),
            (std::vector<std::string>{"Banner", "Letterhead", "Half Sheet"}));

  // Kind 2 on a model without w28 bit 15 keeps the custom forms only; a paper set
  // without custom papers lists the standard papers alone.
  sheet_->devmode->priv.pdModel.w[kMwFeatures28] &= 0x7FFF;
  EXPECT_EQ(own(List(8, 2, 0, 64)), std::vector<WORD>{640});
  sheet_->paperSet = 0;
  Papers set0 = List(8, 0, 0, 64);
  for (WORD id : set0.ids) EXPECT_LT(id, 512) << id;

  // Without the dialog library the papers are listed with empty names.
  sheet_->paperSet = sheet_->devmode->priv.pdModel.w[kMwPaperSet];
  std::remove(standin::MapPath(std::string(standin::kDriverFolder) + "\\ZBQRN4DU.DLL").c_str());
  Papers unnamed = List(8, 0, 1, 64);
  EXPECT_EQ(unnamed.count, standard);
  for (const std::string& n : unnamed.names) EXPECT_EQ(n, "");
  host_->Destroy();
  host_.reset();
}

}  // namespace
