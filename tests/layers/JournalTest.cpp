/*
 * Tests the undo journal: the bytes each record writes, the undo and redo of drawn, deleted and
 * moved objects, of added, deleted and cleared layers and of painted pictures, and the refusal of
 * damaged journals. Each record is framed by its length, written before its kind byte and body and
 * repeated after them. The fixture installs the journal as the change recorder, so sheet
 * operations such as DeleteSelection record themselves, while the tests record other changes by
 * hand in the order the sheet's commands use. A refused step throws StreamError and must leave the
 * document, the position and the file as they were. The journal file takes the first free numbered
 * name in its directory and falls back to memory when it cannot have one.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Streams.h"
#include "platform/Surface.h"
#include "sheet/layers/uJournal.h"
#include "sheet/layers/uPages.h"
#include "sheet/layers/uSettings.h"
#include "tests/support/Bytes.h"
#include "tests/support/TempDir.h"

using platform::Bitmap;
using platform::StreamError;
using platform::Surface;
using platform::TPoint;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes, for comparison with the expected records.
std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Overwrites bytes in place: the journal keeps its size and reads the new content.
void patch(const std::string& path, uint64_t offset, const std::vector<uint8_t>& bytes) {
  // Opened for reading and writing together, the file is not truncated, so only the given bytes
  // change.
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(std::streamoff(offset));
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The four bytes of an i32 field holding v, as the Bytes helper writes them.
std::vector<uint8_t> le32(int32_t v) {
  return Bytes().i32(v).b;
}

// Three layers on a panel, the middle one active, with the journal installed as the sheet does.
struct Journal : ::testing::Test {
  TempDir dir{"journal"};
  Surface panel{900, 1200, 0xFFFFFF};
  TPage* first = nullptr;
  Bitmap paper{40, 30};
  TJournal journal{dir.path, [this]() -> TPage*& { return first; },
                   [this]() -> Bitmap& { return paper; }};

  void SetUp() override {
    first = TPage::Create(nullptr, &panel);
    first->SetBounds(20, 30, 794, 1123);
    first->AddLayer();
    first->AddLayer();
    // Layer 1, the middle one, is active, so records made through draw name layer 1.
    first->ActivateOnly(1);
    journal.OpenJournal();
    SetChangeRecorder(&journal);
  }
  void TearDown() override {
    // The recorder is uninstalled before the journal is closed, and closing deletes the journal
    // file.
    SetChangeRecorder(nullptr);
    journal.CloseJournal();
    first->freeAll();
  }
  TPage* active() { return first->ActiveLayer(); }
  // Drawn as the pencil does: appended, then recorded.
  TSegment* draw(TPoint a, TPoint b) {
    TPage* l = active();
    l->Segments.push_back(std::make_unique<TSegment>(1, *l, 2, a, b));
    // Recorded after the append, as kind ObjectAdded + 1, which is the byte 1 expected in the
    // first test.
    journal.RecordChange(journal_kind::ObjectAdded + 1, *l);
    return l->Segments.back().get();
  }
  std::vector<int32_t> ids(TPage* l) {
    std::vector<int32_t> r;
    for (auto& s : l->Segments) r.push_back(s->id);
    return r;
  }
  void undoAll() {
    while (journal.CanUndo()) journal.Undo();
  }
};

TEST_F(Journal, RecordsCarryTheirLengthBeforeAndAfter) {
  ASSERT_FALSE(journal.InMemory());
  // In a fresh temporary directory the first free number is 1.
  EXPECT_EQ(fs::path(journal.JournalName()).filename(), "undoBlc0001");

  journal.RecordChange(16, *active());  // a kind without payload
  TSegment* s = draw({10, 10}, {50, 60});
  platform::MemoryStream segment;
  s->SaveToStream(segment);

  Bytes expected;
  // A record without payload is 9 bytes: the length 5 (four length bytes plus the kind byte), the
  // kind, and the same length again.
  expected.i32(5).u8(16).i32(5);
  // The opening length covers itself, the kind, the layer index and the list position (8 bytes)
  // and the segment's bytes, but not the closing copy; here the layer is 1 and the list position
  // 0.
  const int32_t length = int32_t(5 + 8 + segment.size());
  expected.i32(length).u8(1).i32(1).i32(0);
  expected.b.insert(expected.b.end(), segment.bytes().begin(), segment.bytes().end());
  expected.i32(length);
  EXPECT_EQ(fileBytes(journal.JournalName()), expected.b);
  EXPECT_EQ(journal.Position(), expected.b.size());
  EXPECT_EQ(journal.Size(), expected.b.size());

  // A new record at the position cuts off the redo part.
  journal.Undo();
  // Undo moves the position back to the end of the first 9-byte record and keeps the segment
  // record after it for redo.
  EXPECT_EQ(journal.Position(), 9u);
  EXPECT_TRUE(journal.CanRedo());
  journal.RecordChange(17, *active());
  EXPECT_FALSE(journal.CanRedo());
  // The file now ends after the new record: two 9-byte records, the segment's bytes gone.
  EXPECT_EQ(fileBytes(journal.JournalName()), Bytes().i32(5).u8(16).i32(5).i32(5).u8(17).i32(5).b);
}

TEST_F(Journal, DrawnSegmentsComeBackWithTheirPositionsAndIds) {
  draw({10, 10}, {100, 10});
  draw({10, 40}, {100, 40});
  draw({10, 80}, {100, 80});
  const std::vector<int32_t> drawn = ids(active());

  journal.Undo();
  // Each undo removes the last drawn segment and keeps the earlier ids in their order.
  EXPECT_EQ(ids(active()), std::vector<int32_t>(drawn.begin(), drawn.begin() + 2));
  journal.Undo();
  EXPECT_EQ(ids(active()), std::vector<int32_t>{drawn[0]});
  journal.Redo();
  journal.Redo();
  EXPECT_EQ(ids(active()), drawn);
  // Redo restores the recorded points as well as the id.
  EXPECT_EQ(active()->Segments[1]->P1, (TPoint{10, 40}));
  EXPECT_FALSE(journal.CanRedo());

  journal.Undo();
  // Drawing after an undo discards the redo part, as any record at the position does.
  draw({0, 0}, {5, 5});
  EXPECT_FALSE(journal.CanRedo());
}

TEST_F(Journal, EachDeletedObjectComesBackAtItsListPosition) {
  TPage* l = active();
  for (int i = 0; i < 5; ++i)
    l->Segments.push_back(
        std::make_unique<TSegment>(1, *l, 2, TPoint{10, 20 + 30 * i}, TPoint{200, 20 + 30 * i}));
  l->Labels.push_back(std::make_unique<TLibelle>(TPoint{300, 300}, *l, platform::Font{}, "angle"));
  l->Labels.back()->SetLayerActive(true);
  const std::vector<int32_t> all = ids(l);
  // Segments 0, 2 and 3 and the label are selected.
  for (int i : {0, 2, 3}) l->Segments[size_t(i)]->SetSelected(true);
  l->Labels[0]->SetSelected(true);

  first->DeleteSelection();  // records each deletion before it
  ASSERT_EQ(ids(l), (std::vector<int32_t>{all[1], all[4]}));
  ASSERT_TRUE(l->Labels.empty());

  // Deletions are undone in reverse: the label, deleted last, comes back first, with its text and
  // its layer-active flag.
  journal.Undo();
  ASSERT_EQ(l->Labels.size(), 1u);
  EXPECT_EQ(l->Labels[0]->Text(), "angle");
  EXPECT_TRUE(l->Labels[0]->LayerActive());
  journal.Undo();
  // Segment 3 returns at index 1, the place it had once segments 0 and 2 were gone, so it lands
  // between segments 1 and 4.
  EXPECT_EQ(ids(l), (std::vector<int32_t>{all[1], all[3], all[4]}));
  journal.Undo();
  EXPECT_EQ(ids(l), (std::vector<int32_t>{all[1], all[2], all[3], all[4]}));
  journal.Undo();
  EXPECT_EQ(ids(l), all);
  EXPECT_FALSE(journal.CanUndo());

  // Redo replays the deletions in their first order, so segment 0 goes first.
  journal.Redo();
  EXPECT_EQ(ids(l), (std::vector<int32_t>{all[1], all[2], all[3], all[4]}));
}

TEST_F(Journal, ADragIsOneStepEachWay) {
  TSegment* s = draw({10, 10}, {100, 10});
  s->SetSelected(true);
  journal.RecordChange(journal_kind::BeforeChange);
  first->MoveSelection(1, 1);
  panel.render();
  // The two moves add up to (30, 40), taking P1 from (10, 10) to (40, 50); the render between them
  // does not split the drag.
  first->MoveSelection(29, 39);
  first->EndMove();
  ASSERT_EQ(s->P1, (TPoint{40, 50}));
  journal.RecordChange(journal_kind::AfterChange);
  const uint64_t end = journal.Position();

  // One undo spans both bracketing records and restores P1.
  journal.Undo();
  ASSERT_EQ(active()->Segments.size(), 1u);
  EXPECT_EQ(active()->Segments[0]->P1, (TPoint{10, 10}));
  EXPECT_TRUE(journal.CanUndo());  // the drawing is still there to undo
  journal.Redo();
  EXPECT_EQ(active()->Segments[0]->P1, (TPoint{40, 50}));
  // Redo lands exactly where the AfterChange record ended.
  EXPECT_EQ(journal.Position(), end);
}

// Runs the deletion for the bottom, middle and top layer.
struct DeletedLayer : Journal, ::testing::WithParamInterface<int> {};

TEST_P(DeletedLayer, ComesBackWhereItWas) {
  const int p = GetParam();
  first->ActivateOnly(p);
  TPage* doomed = active();
  doomed->Rename("figure");
  doomed->Segments.push_back(
      std::make_unique<TSegment>(1, *doomed, 2, TPoint{1, 2}, TPoint{60, 70}));
  const int32_t id = doomed->Segments[0]->id;
  doomed->Background = std::make_unique<Bitmap>(8, 6, platform::TColor(0x123456));
  doomed->BackgroundLeft = 11;
  doomed->BackgroundTop = 12;
  // Kept to check that undo leaves the neighbouring layer where it was.
  const std::string neighbour = first->LayerAt(p == 0 ? 1 : 0)->Name;

  // "Supprimer ...": record, move the activation, delete.
  TPage* other = first->OtherActivatableLayer(p);
  // The record is made before the activation moves and the layer is freed; first is reassigned
  // from DeleteLayer because deleting index 0 changes the head.
  journal.RecordChange(journal_kind::LayerDeleted);
  other->SetActive(true);
  first = first->DeleteLayer(p);
  ASSERT_EQ(first->LayerCount(), 2);

  journal.Undo();
  // Undo rebuilds the layer at index p with its name, flags, objects and their ids, picture and
  // picture offsets.
  ASSERT_EQ(first->LayerCount(), 3);
  TPage* back = first->LayerAt(p);
  EXPECT_EQ(back->Name, "figure");
  EXPECT_TRUE(back->Visible);
  EXPECT_FALSE(back->Protected);
  ASSERT_EQ(back->Segments.size(), 1u);
  EXPECT_EQ(back->Segments[0]->id, id);
  ASSERT_TRUE(back->Background);
  EXPECT_EQ(back->Background->pixel(3, 3), platform::TColor(0x123456));
  EXPECT_EQ(back->BackgroundLeft, 11);
  EXPECT_EQ(back->BackgroundTop, 12);
  EXPECT_EQ(first->LayerAt(p == 0 ? 1 : 0)->Name, neighbour);
  // The head after undo has no predecessor, including when the restored layer is the head again.
  EXPECT_EQ(first->Previous, nullptr);

  journal.Redo();
  EXPECT_EQ(first->LayerCount(), 2);
  ASSERT_NE(active(), nullptr);
  // Redo deletes it again and leaves another layer active.
  EXPECT_NE(active()->Name, "figure");
}

INSTANTIATE_TEST_SUITE_P(Journal, DeletedLayer, ::testing::Values(0, 1, 2));

TEST_F(Journal, UndoingAnAddedLayerRemovesItAndActivatesAnother) {
  first->AddLayer();
  first->ActivateOnly(3);
  // The layer is appended and made active before the record, as the sheet's command does.
  journal.RecordChange(journal_kind::LayerAdded);

  journal.Undo();
  EXPECT_EQ(first->LayerCount(), 3);
  int actives = 0;
  for (TPage* l = first; l; l = l->Next) actives += l->Active;
  // Exactly one layer is active after the undo.
  EXPECT_EQ(actives, 1);
  EXPECT_FALSE(journal.CanUndo());

  journal.Redo();
  EXPECT_EQ(first->LayerCount(), 4);
  // Redo appends the fourth layer again, under the name "calque 4".
  EXPECT_EQ(first->LayerAt(3)->Name, "calque 4");
}

TEST_F(Journal, UndoOfAnAddedLayerKeepsTheOnlyActivatableOne) {
  // Layer 2, added in SetUp, is recorded as added; protecting layers 0 and 1 then leaves it the
  // only layer that can be active.
  TPage* added = first->LayerAt(2);
  first->ActivateOnly(2);
  journal.RecordChange(journal_kind::LayerAdded);
  first->SetProtected(true);
  first->Next->SetProtected(true);

  journal.Undo();  // nothing else can be active: nothing changes, the position moves
  EXPECT_EQ(first->LayerCount(), 3);
  // The very same layer object stays in the chain.
  EXPECT_EQ(first->LayerAt(2), added);
  EXPECT_FALSE(journal.CanUndo());
}

TEST_F(Journal, ClearedLayerIsRestoredAndClearedAgain) {
  draw({5, 5}, {50, 5});
  draw({5, 25}, {50, 25});
  // The layer is recorded before Clear, so undo puts both segments back and redo clears them
  // again.
  journal.RecordChange(journal_kind::LayerCleared);
  active()->Clear();
  journal.Undo();
  EXPECT_EQ(active()->Segments.size(), 2u);
  journal.Redo();
  EXPECT_TRUE(active()->Segments.empty());
}

TEST_F(Journal, UndoingEverythingLeavesTheDocumentUnmodified) {
  draw({5, 5}, {50, 5});
  first->AddLayer();
  first->ActivateOnly(3);
  journal.RecordChange(journal_kind::LayerAdded);
  draw({1, 1}, {9, 9});
  active()->Segments[0]->SetSelected(true);
  journal.RecordChange(journal_kind::BeforeChange);
  first->MoveSelection(3, 3);
  first->EndMove();
  journal.RecordChange(journal_kind::AfterChange);
  // DeleteSelection records the deletion of the selected segment on the fourth layer.
  first->DeleteSelection();
  EXPECT_TRUE(journal.CanUndo());  // the sheet counts this as modified

  // With every record undone, the added layer is gone and the middle layer is empty again.
  undoAll();
  EXPECT_FALSE(journal.CanUndo());
  EXPECT_EQ(first->LayerCount(), 3);
  EXPECT_TRUE(first->Next->Segments.empty());

  draw({5, 5}, {50, 5});
  // ClearJournal empties the file and discards both the undo and the redo part.
  journal.ClearJournal();  // saving a block file
  EXPECT_FALSE(journal.CanUndo());
  EXPECT_FALSE(journal.CanRedo());
  EXPECT_EQ(fileBytes(journal.JournalName()).size(), 0u);
}

TEST_F(Journal, PaintingTwiceIsUndoneAndRedoneThroughTheLatestPicture) {
  auto paint = [this](platform::TColor c) {
    // Each paint records the picture before changing it.
    journal.RecordChange(journal_kind::PictureChanged);
    paper.fill(c);
  };
  paint(0x0000FF);
  paint(0x00FF00);

  journal.Undo();
  EXPECT_EQ(paper.pixel(5, 5), platform::TColor(0x0000FF));
  journal.Undo();
  // Two undos reach the paper's first state, white.
  EXPECT_EQ(paper.pixel(5, 5), platform::clWhite);
  EXPECT_FALSE(journal.CanUndo());
  journal.Redo();
  EXPECT_EQ(paper.pixel(5, 5), platform::TColor(0x0000FF));
  journal.Redo();
  EXPECT_EQ(paper.pixel(5, 5), platform::TColor(0x00FF00));
  const uint64_t at = journal.Position();
  // After two redos the position stands before a last record holding the latest picture; Redo over
  // it neither moves nor changes the paper, so CanRedo stays true.
  journal.Redo();  // the record of the latest picture: nothing to go to
  EXPECT_EQ(paper.pixel(5, 5), platform::TColor(0x00FF00));
  EXPECT_EQ(journal.Position(), at);
  EXPECT_TRUE(journal.CanRedo());
}

TEST_F(Journal, PictureClaimingMoreThanTheBoundIsRefused) {
  // Noise does not compress: the claimed size stays within zlib's ratio to the record.
  paper = Bitmap(170, 170);
  uint32_t seed = 12345;
  for (int y = 0; y < paper.height(); ++y)
    for (int x = 0; x < paper.width(); ++x) {
      // A linear congruential sequence fills the bitmap with colours that rarely repeat, so the
      // stored picture hardly shrinks.
      seed = seed * 1664525u + 1013904223u;
      paper.setPixel(x, y, platform::TColor(seed >> 8));
    }
  journal.RecordChange(journal_kind::PictureChanged);
  // Checks that a claim of kMaxPictureBytes + 1 is still under 1032 times the record's size, so
  // the refusal can only come from the bound itself.
  ASSERT_GT(uint64_t(journal.Position()) * 1032, uint64_t(TJournal::kMaxPictureBytes) + 1);
  paper.fill(0x0000FF);
  const uint64_t end = journal.Position();
  // Offset 5, right after the first record's length and kind, holds the picture's claimed size,
  // set here one past the bound.
  patch(journal.JournalName(), 5, le32(TJournal::kMaxPictureBytes + 1));

  EXPECT_THROW(journal.Undo(), StreamError);
  EXPECT_EQ(paper.pixel(0, 0), platform::TColor(0x0000FF));
  EXPECT_EQ(journal.Position(), end);
  EXPECT_EQ(journal.Size(), end);  // no picture record appended for a refused step
}

// A journal changed under the sheet: each fault refuses the step, and the document, the
// position and the journal stay usable.
struct Fault {
  const char* name;
  // Each fault names itself for SCOPED_TRACE, so a failure tells which patch caused it.
  int64_t offset;  // from the end of the record when negative
  std::vector<uint8_t> bytes;
};

TEST_F(Journal, MalformedRecordsAreRefusedCleanly) {
  draw({5, 5}, {50, 5});  // ObjectAdded, then a snapshot
  const uint64_t before = journal.Position();
  active()->Rename("abc");
  journal.RecordChange(journal_kind::LayerCleared);
  active()->Clear();
  // Changed since, unrecorded: a refused step must leave this as it is.
  active()->Rename("after");
  active()->Segments.push_back(
      std::make_unique<TSegment>(1, *active(), 2, TPoint{7, 7}, TPoint{70, 7}));
  const std::vector<uint8_t> good = fileBytes(journal.JournalName());
  const int64_t size = int64_t(good.size());
  // The snapshot: position, visible, protected, name "abc", then the curve count.
  const int64_t curveCount = int64_t(before) + 5 + 4 + 1 + 1 + 4 + 3;
  // In the third fault, size - before at the last record's opening length is 4 more than its
  // closing length, which does not count itself.
  const Fault faults[] = {
      {"closing length beyond the journal", size - 4, le32(0x7FFFFFFF)},
      {"closing length below a header", size - 4, le32(2)},
      {"lengths that disagree", int64_t(before), le32(int32_t(size - int64_t(before)))},
      {"count beyond the record", curveCount, le32(1000000)},
      {"layer outside the chain", int64_t(before) + 5, le32(7)},
  };
  // Each fault is patched into the good bytes, refused, then undone by rewriting the good file, so
  // faults never accumulate.
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    patch(journal.JournalName(), uint64_t(f.offset), f.bytes);
    EXPECT_THROW(journal.Undo(), StreamError);
    // The position stays at the end of the journal after each refusal.
    EXPECT_EQ(journal.Position(), uint64_t(size));
    ASSERT_EQ(active()->Segments.size(), 1u);
    EXPECT_EQ(active()->Segments[0]->P1, (TPoint{7, 7}));
    EXPECT_EQ(active()->Name, "after");
    EXPECT_EQ(first->LayerCount(), 3);
    patch(journal.JournalName(), 0, good);
  }
  // With the good file the undo restores the snapshot, the segment at (5, 5) and the name "abc",
  // replacing the unrecorded changes.
  journal.Undo();
  ASSERT_EQ(active()->Segments.size(), 1u);
  EXPECT_EQ(active()->Segments[0]->P1, (TPoint{5, 5}));
  EXPECT_EQ(active()->Name, "abc");

  // An object record whose list position is not in the list.
  patch(journal.JournalName(), 9, le32(4));
  EXPECT_THROW(journal.Undo(), StreamError);
  EXPECT_EQ(active()->Segments.size(), 1u);
  patch(journal.JournalName(), 0, good);
  journal.Undo();
  EXPECT_TRUE(active()->Segments.empty());
}

TEST_F(Journal, AJournalCutShortIsRefusedAndTheSheetGoesOn) {
  draw({5, 5}, {50, 5});
  draw({5, 25}, {50, 25});
  const uint64_t end = journal.Position();
  // The file is cut 3 bytes short of the position, inside the last record's closing length.
  ASSERT_EQ(::truncate(journal.JournalName().c_str(), off_t(end - 3)), 0);

  EXPECT_THROW(journal.Undo(), StreamError);
  EXPECT_EQ(active()->Segments.size(), 2u);
  EXPECT_EQ(journal.Position(), end);

  // Recording resumes at the position, past the cut.
  draw({5, 45}, {50, 45});  // recording goes on at the position
  journal.Undo();
  // Only the new segment is undone, leaving the first two.
  EXPECT_EQ(active()->Segments.size(), 2u);
}

// ---- The journal file ----

struct JournalFile : ::testing::Test {
  TempDir dir{"journal"};
  TPage* none = nullptr;
  // An empty chain, for journals that record only kinds without payload.
  TJournal::FirstLayerRef noLayers = [this]() -> TPage*& { return none; };
  // Pads the number to four digits: name(1) gives undoBlc0001 and name(9999) undoBlc9999; the min
  // keeps longer numbers unpadded.
  std::string name(int n) {
    std::string leaf = std::to_string(n);
    leaf = "undoBlc" + std::string(4 - std::min<size_t>(4, leaf.size()), '0') + leaf;
    return (fs::path(dir.path) / leaf).string();
  }
  void touch(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }
};

TEST_F(JournalFile, TakesTheFirstFreeNameAndDeletesItOnClose) {
  // Number 1, held by another file, must be skipped and left intact.
  touch(name(1), "another sheet");
  TJournal a(dir.path, noLayers), b(dir.path, noLayers);
  a.OpenJournal();
  b.OpenJournal();
  EXPECT_EQ(a.JournalName(), name(2));
  EXPECT_EQ(b.JournalName(), name(3));
  EXPECT_TRUE(fs::exists(name(3)));

  a.RecordChange(16);
  a.CloseJournal();
  EXPECT_FALSE(fs::exists(name(2)));
  EXPECT_FALSE(a.IsOpen());
  // A closed journal ignores recording.
  a.RecordChange(16);  // closed: nothing
  EXPECT_FALSE(a.CanUndo());
  const std::vector<uint8_t> other = fileBytes(name(1));
  EXPECT_EQ(std::string(other.begin(), other.end()), "another sheet");
}

TEST_F(JournalFile, FallsBackToMemoryWithTheSameBehaviour) {
  // Every name taken: no other sheet's journal is replaced.
  for (int n = 1; n <= TJournal::kMaxFileNumber; ++n) touch(name(n), n == 9999 ? "last" : "");
  TJournal full(dir.path, noLayers);
  full.OpenJournal();
  EXPECT_TRUE(full.InMemory());
  const std::vector<uint8_t> last = fileBytes(name(9999));
  EXPECT_EQ(std::string(last.begin(), last.end()), "last");

  // A directory that does not exist also leads to memory.
  TJournal nowhere((fs::path(dir.path) / "missing").string(), noLayers);
  nowhere.OpenJournal();
  EXPECT_TRUE(nowhere.InMemory());
  nowhere.RecordChange(16);
  nowhere.RecordChange(17);
  // Two payload-less records of 9 bytes each.
  EXPECT_EQ(nowhere.Size(), 18u);
  nowhere.Undo();
  EXPECT_EQ(nowhere.Position(), 9u);
  EXPECT_TRUE(nowhere.CanRedo());
  nowhere.Redo();
  EXPECT_FALSE(nowhere.CanRedo());
  nowhere.CloseJournal();
  EXPECT_FALSE(nowhere.IsOpen());
}

}  // namespace
