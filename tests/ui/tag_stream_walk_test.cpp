// Damaged tag streams, as printer data or other components may hand them over: small
// malformed fixtures and seeded mutations of a valid tree, each attached as a global
// block and walked whole by a reader that knows no tags. The walk ends, refused
// elements are never entered, and every element entered, its payload and every read
// stay within its parent.
#include <gtest/gtest.h>

#include <standin/memory.h>
#include <ui/settings/tagstream/tag_stream.h>
#include <win/memory.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

void Put32(Bytes& bytes, size_t at, DWORD value) { memcpy(bytes.data() + at, &value, 4); }
DWORD Get32(const BYTE* at) {
  DWORD value;
  memcpy(&value, at, 4);
  return value;
}
// An element header followed by `payload`.
Bytes Element(DWORD tag, DWORD length, const Bytes& payload = {}) {
  Bytes bytes(8);
  Put32(bytes, 0, tag);
  Put32(bytes, 4, length);
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct Walk {
  std::vector<DWORD> tags;  // of the elements entered, in order
  int steps = 0;
  bool ended = false;
};

// Walks every element as if each payload held children, checking at each step that the
// stream keeps inside the element being read.
Walk WalkAll(const Bytes& bytes, int maxSteps) {
  Walk walk;
  TagStream* s = nullptr;
  EXPECT_EQ(TagStreamCreate(&s), 1);
  if (!bytes.empty()) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, bytes.size());
    auto* data = static_cast<BYTE*>(GlobalLock(block));
    memcpy(data, bytes.data(), bytes.size());
    EXPECT_EQ(TagStreamAttach(&s, data, DWORD(bytes.size())), 1);
  }
  struct Bounds {
    DWORD start, end;
  };
  std::vector<Bounds> open{{0, DWORD(bytes.size())}};
  Bytes buffer(bytes.size() + 16);
  while (walk.steps++ < maxSteps) {
    const Bounds parent = open.back();
    DWORD at = s->readPosition;
    DWORD tag = 0xDEADBEEF;
    if (TagStreamOpenNext(&s, &tag)) {
      DWORD length = Get32(s->data + at + 4);
      EXPECT_GE(at, parent.start);
      EXPECT_GE(length, 8u);
      EXPECT_LE(length, parent.end - at) << "an element entered past its parent";
      walk.tags.push_back(tag);
      open.push_back({at + 8, at + length});
      // Payload and Read give exactly the element's payload; Rewind goes back to it.
      const BYTE* payload = nullptr;
      DWORD n = TagStreamPayload(&s, &payload);
      EXPECT_EQ(payload, s->data + at + 8);
      EXPECT_EQ(n, length - 8);
      EXPECT_EQ(TagStreamRead(&s, buffer.data(), DWORD(buffer.size())), length - 8);
      EXPECT_EQ(memcmp(buffer.data(), bytes.data() + at + 8, length - 8), 0);
      EXPECT_EQ(TagStreamRewind(&s), 1);
      EXPECT_EQ(s->readPosition, at + 8);
      continue;
    }
    EXPECT_EQ(tag, 0u);
    if (open.size() == 1) {
      walk.ended = true;
      break;
    }
    EXPECT_EQ(TagStreamEnd(&s), 1);
    open.pop_back();
    EXPECT_EQ(s->readPosition, parent.end);
  }
  EXPECT_EQ(s->error, kTagStreamUsable);
  TagStreamDestroy(&s);
  return walk;
}

class TagStreamWalkTest : public ::testing::Test {
 protected:
  void SetUp() override { baseline_ = standin::memory::UsageOf(standin::memory::Kind::Global).liveBlocks; }
  void TearDown() override {
    EXPECT_EQ(standin::memory::UsageOf(standin::memory::Kind::Global).liveBlocks, baseline_);
  }
  int64_t baseline_ = 0;
};

TEST_F(TagStreamWalkTest, MalformedElementsAreRefusedAndTheWalkEnds) {
  const Bytes good = Element(1, 8);
  struct Fixture {
    const char* what;
    Bytes bytes;
    std::vector<DWORD> entered;
  } fixtures[] = {
      {"a length of 0", Join({good, Element(2, 0), Element(3, 8)}), {1}},
      {"a length of 7", Join({good, Element(2, 7), Element(3, 8)}), {1}},
      {"a header cut short", Join({good, Bytes{3, 0, 0, 0, 8}}), {1}},
      {"a length past the data", Join({good, Element(2, 100, Bytes(8))}), {1}},
      {"a length that wraps the offset", Join({good, Element(2, 0xFFFFFFF8, Bytes(8))}), {1}},
      {"a child past its parent", Join({Element(1, 16, Element(2, 24)), Element(3, 24, Bytes(16, 0))}), {1, 3}},
      {"a child that wraps inside its parent", Element(1, 32, Join({good, Element(2, 0xFFFFFFF8, Bytes(8))})),
       {1, 1}},
      {"children that fill their parent exactly", Element(1, 24, Join({Element(2, 8), Element(3, 8)})), {1, 2, 3}},
      {"an empty stream", {}, {}},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.what);
    Walk walk = WalkAll(f.bytes, 1000);
    EXPECT_TRUE(walk.ended);
    EXPECT_EQ(walk.tags, f.entered);
  }
}

TEST_F(TagStreamWalkTest, DeepNestingEndsAtTheSlotLimit) {
  constexpr DWORD kDepth = 10000;
  Bytes bytes(8 * kDepth);
  for (DWORD depth = 0; depth < kDepth; ++depth) {
    Put32(bytes, 8 * depth, depth + 1);
    Put32(bytes, 8 * depth + 4, 8 * (kDepth - depth));
  }
  Walk walk = WalkAll(bytes, 3 * kDepth);
  EXPECT_TRUE(walk.ended);
  ASSERT_EQ(walk.tags.size(), 8184u);  // as deep as the slots reach
  EXPECT_EQ(walk.tags.back(), 8184u);
}

TEST_F(TagStreamWalkTest, MutatedStreamsAreWalkedSafely) {
  // A valid tree of items holding children, data, or both (a leaf, then data); the
  // offsets of its length words are what one kind of mutation aims at.
  TagStream* s = nullptr;
  ASSERT_EQ(TagStreamCreate(&s), 1);
  std::vector<size_t> lengthWords;
  auto begin = [&](DWORD tag) {
    lengthWords.push_back(s->dataLength + 4);
    TagStreamBegin(&s, tag);
  };
  for (DWORD item = 1; item <= 6; ++item) {
    begin(item);
    for (DWORD child = 0; child < item % 4; ++child) {
      begin(100 * item + child);
      if (child == 1) {
        begin(999);
        TagStreamWrite(&s, "leaf", 4);
        TagStreamEnd(&s);
      }
      Bytes data(child * 5 + 1, BYTE(item));
      TagStreamWrite(&s, data.data(), DWORD(data.size()));
      TagStreamEnd(&s);
    }
    TagStreamEnd(&s);
  }
  const Bytes valid(s->data, s->data + s->dataLength);
  TagStreamDestroy(&s);
  // Every item, child and leaf is entered; data, which reads as no element, is not.
  ASSERT_EQ(WalkAll(valid, 1000).tags.size(), lengthWords.size());

  std::mt19937 random(113);
  auto pick = [&](size_t high) { return std::uniform_int_distribution<size_t>(0, high)(random); };
  for (int round = 0; round < 4000; ++round) {
    Bytes mutant = valid;
    switch (round % 3) {
      case 0:
        for (size_t flips = pick(3) + 1; flips > 0; --flips) mutant[pick(mutant.size() - 1)] ^= BYTE(1u << pick(7));
        break;
      case 1: {
        const DWORD boundaries[] = {0, 1, 7, 8, 9, 0x7FFFFFFF, 0x80000000, 0xFFFFFFF8, 0xFFFFFFFF,
                                    DWORD(valid.size()), DWORD(valid.size() + 1)};
        size_t at = lengthWords[pick(lengthWords.size() - 1)];
        Put32(mutant, at, boundaries[pick(std::size(boundaries) - 1)]);
        break;
      }
      default:
        mutant.resize(pick(mutant.size() - 1));
    }
    SCOPED_TRACE(round);
    // Each element entered moves the read position on by its header, so a walk takes
    // at most two steps per eight bytes.
    int bound = 2 * int(mutant.size() / 8) + 2;
    Walk walk = WalkAll(mutant, bound);
    ASSERT_TRUE(walk.ended) << "the walk did not end within " << bound << " steps";
    if (HasFailure()) break;
  }
}

}  // namespace
