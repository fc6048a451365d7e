// The printer's profiles in the engine's tree, through the loaded interface library, the
// engine's stand-in and the profile library's stand-in: listed by kind, applied, saved
// by an administrator and by a user, deleted, and refused ids.
#include "engine_fixture.h"

namespace {

using zbtest::SheetHost;

constexpr DWORD kInvalid = 0x80070057;

const char kTree[] = R"(DeviceContext
  SettingsChanged = bool false
Templates
  Profile
    resId = string "" ro
    ptype = string "" ro
    CFIUUID = block 00000000000000000000000000000000 ro
    flags = long 0 ro
    lastUsed = long 0 ro
PrivateDevmode
  Copies @100 = word 1
  Profiles
    NextId = word 1 ro
    Options @2050 = none
Procedures
  Save @9100 = none
    Description = string ""
  Apply @9110 = none
    Profile = option
  Delete @9120 = none
    Profile = option
)";

class EngineProfilesTest : public zbtest::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    InstallDriverFile("ZBQRN4PU.DLL");
    WriteTree(kTree);
    header_ = DocumentHeader(DM_PROMPT | DM_COPY);
    host_ = DocumentHost(&header_);
    ASSERT_EQ(host_->Open(), 1);
  }
  void TearDown() override {
    if (host_) host_->Destroy();
    host_.reset();
    EXPECT_EQ(GetModuleHandleA("ZBQRN4PU.DLL"), nullptr);
    EngineFixture::TearDown();
  }
  // name -> kind of every listed profile node.
  std::map<std::string, std::string> Profiles() {
    std::map<std::string, std::string> out;
    for (int n = 1; n < 20; ++n) {
      std::string node = "\\PrivateDevmode\\Profiles\\Options\\profile" + std::to_string(n);
      std::string name = ValueOf(node + "\\resId");
      if (!name.empty()) out[name] = ValueOf(node + "\\ptype");
    }
    return out;
  }
  std::string NodeOf(const std::string& quotedName) {
    for (int n = 1; n < 20; ++n) {
      std::string node = "\\PrivateDevmode\\Profiles\\Options\\profile" + std::to_string(n);
      if (ValueOf(node + "\\resId") == quotedName) return node;
    }
    return {};
  }
  SHORT& Copies() { return reinterpret_cast<NumericSetting*>(host_->State()->settingIndex[3])->current; }
  DOCUMENTPROPERTYHEADER header_;
  std::unique_ptr<SheetHost> host_;
};

TEST_F(EngineProfilesTest, ListsSavesAppliesAndDeletes) {
  // The built-in factory defaults are listed at INIT.
  auto listed = Profiles();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed.begin()->second, "\"factory\"");

  SheetState* s = host_->State();
  SHORT saved = Copies();
  Copies() = SHORT(saved + 2);
  EXPECT_EQ(Run("set \\Procedures\\Save\\Description string \"Two more\""), 0u);
  EXPECT_EQ(Run("action \\Procedures\\Save"), 0u);
  std::string kind = s->adminAccess && !s->dataWriteFailed ? "\"admin\"" : "\"user\"";
  EXPECT_EQ(Profiles()["\"Two more\""], kind);
  std::string mine = NodeOf("\"Two more\"");
  ASSERT_FALSE(mine.empty());

  // The factory defaults put the copies back; the saved profile brings its own again.
  Copies() = saved;
  EXPECT_EQ(Run("select \\Procedures\\Apply\\Profile " + mine), 0u);
  EXPECT_EQ(Run("action \\Procedures\\Apply"), 1u);
  EXPECT_EQ(Copies(), saved + 2);
  EXPECT_EQ(ValueOf("\\DeviceContext\\SettingsChanged"), "true");

  // A listing made again holds both.
  EXPECT_EQ(Run("populate \\PrivateDevmode\\Profiles\\Options"), 0u);
  EXPECT_GE(Profiles().size(), 2u);

  // The built-in is not deleted; the saved one goes with its node.
  std::string factory = NodeOf(ValueOf("\\PrivateDevmode\\Profiles\\Options\\profile1\\resId"));
  EXPECT_EQ(Run("select \\Procedures\\Delete\\Profile " + factory), 0u);
  EXPECT_EQ(Run("action \\Procedures\\Delete"), 1u);
  EXPECT_EQ(Run("select \\Procedures\\Delete\\Profile " + mine), 0u);
  EXPECT_EQ(Run("action \\Procedures\\Delete"), 0u);
  EXPECT_TRUE(NodeOf("\"Two more\"").empty() || NodeOf("\"Two more\"") != mine);
}

TEST_F(EngineProfilesTest, RefusedRequests) {
  // A description is needed; an id that is not 16 bytes is refused.
  EXPECT_EQ(Run("action \\Procedures\\Save"), 1u);
  EXPECT_EQ(Run("action \\Procedures\\Apply"), 1u);  // nothing chosen
  std::string factory = "\\PrivateDevmode\\Profiles\\Options\\profile1";
  EXPECT_EQ(Run("select \\Procedures\\Apply\\Profile " + factory), 0u);
  EXPECT_EQ(Run("set " + factory + "\\CFIUUID long 5"), 0u);
  EXPECT_EQ(Run("action \\Procedures\\Apply"), kInvalid);
  EXPECT_EQ(Run("select \\Procedures\\Delete\\Profile " + factory), 0u);
  EXPECT_EQ(Run("action \\Procedures\\Delete"), kInvalid);
  // A built-in of neither kind applies nothing.
  SHORT copies = Copies();
  Copies() = SHORT(copies + 1);
  EXPECT_EQ(Run("set " + factory + "\\CFIUUID block 04000000000000000000000000000000"), 0u);
  EXPECT_EQ(Run("action \\Procedures\\Apply"), 1u);
  EXPECT_EQ(Copies(), copies + 1);
  EXPECT_EQ(Run("action \\PrivateDevmode\\Copies"), kInvalid);
}

}  // namespace
