/*
 * Keeps the sheet's undo and redo history in a file, or in memory when no file can be made. Each
 * record carries its length before and after it, so the stream can be walked both ways. The stream
 * position splits done records, before it, from undone ones, after it. RecordChange writes at the
 * position and cuts off everything after it. Undo reverses the record that ends at the position
 * and moves back to its start. Redo replays the record that starts there and moves past it. Any
 * failure while reading raises StreamError through malformed.
 */
#include "uJournal.h"

#include <cstdio>
#include <filesystem>
#include <limits>
#include <type_traits>
#include <utility>

#include "sheet/layers/uSauve.h"

using platform::Bitmap;
using platform::MemoryStream;
using platform::Stream;
using platform::StreamError;

namespace {

namespace jk = journal_kind;

// Every structural check below ends here, so Undo and Redo see one exception type and put the
// position back.
[[noreturn]] void malformed(const char* why) {
  throw StreamError(std::string("Journal d'annulation illisible : ") + why);
}

// Calls f with the object list of kind k (0 curves, 1 segments, 2 points, 3 arcs, 4 labels).
template <class F>
decltype(auto) withList(TPage& layer, int k, F&& f) {
  // Any k other than 0 to 3 falls to the labels, so an out-of-range kind never goes out of the
  // switch without a list.
  switch (k) {
    case 0:
      return f(layer.Curves);
    case 1:
      return f(layer.Segments);
    case 2:
      return f(layer.Points);
    case 3:
      return f(layer.Arcs);
    default:
      return f(layer.Labels);
  }
}

template <class T>
std::unique_ptr<T> createObject(Stream& s, TPage& host) {
  // Segments keep their stored id: marks and later records name them by it.
  if constexpr (std::is_same_v<T, TSegment>)
    return TSegment::CreateFromStream(s, host, false);
  else
    return T::CreateFromStream(s, host);
}

// The link itself is examined, so a dangling link still counts as a taken name. An entry that
// cannot be examined counts as absent.
bool entryExists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

}  // namespace

TJournal::TJournal(std::string folder, FirstLayerRef firstLayer, PictureRef picture)
    : folder_(std::move(folder)),
      firstLayer_(std::move(firstLayer)),
      picture_(std::move(picture)) {}

TJournal::~TJournal() {
  CloseJournal();
}

// ---- Lifecycle ----

void TJournal::OpenJournal() {
  // A journal that is already open is kept, along with its records.
  if (stream_) return;
  // Exclusive creation: a second sheet finds the name taken and goes on to the next one, and
  // no other sheet's journal is ever replaced.
  for (int n = 1; n <= kMaxFileNumber; ++n) {
    char leaf[16];
    // Names run undoBlc0001, undoBlc0002 and so on, up to kMaxFileNumber.
    std::snprintf(leaf, sizeof leaf, "undoBlc%04d", n);
    const std::filesystem::path path = std::filesystem::path(folder_) / leaf;
    if (entryExists(path)) continue;
    try {
      file_ = std::make_unique<platform::FileStream>(path.string(),
                                                     platform::FileStream::Mode::CreateExclusive);
      name_ = path.string();
      stream_ = file_.get();
      return;
    } catch (const StreamError&) {
      if (entryExists(path)) continue;  // taken meanwhile
      // The name is still free, so the failure is not a race: further numbers would fail the same
      // way.
      break;                            // the folder refuses files
    }
  }
  // With no file, the history lives in memory and behaves the same, but it is lost on close.
  memory_ = std::make_unique<MemoryStream>();
  stream_ = memory_.get();
}

// Drops every record, both undoable and redoable; an unopened journal is left alone.
void TJournal::ClearJournal() {
  if (!stream_) return;
  truncate(0);
  stream_->seek(0);
}

// The stream is unhooked before its owner is freed. The file is closed before removal, and a
// removal that fails is ignored.
void TJournal::CloseJournal() {
  stream_ = nullptr;
  memory_.reset();
  if (file_) {
    file_.reset();
    std::error_code ec;
    std::filesystem::remove(name_, ec);
  }
  name_.clear();
}

// Records before the position are the ones that can be undone; position 0 means none.
bool TJournal::CanUndo() const {
  return stream_ && stream_->position() > 0;
}

// Bytes past the position are records that were undone and not yet overwritten.
bool TJournal::CanRedo() const {
  return stream_ && stream_->position() < stream_->size();
}

// ---- Writing ----

TPage* TJournal::first() const {
  // An unset layer source is treated as having no layers.
  return firstLayer_ ? firstLayer_() : nullptr;
}

// stream_ being set implies that exactly one of file_ and memory_ exists.
void TJournal::truncate(uint64_t size) {
  if (file_)
    file_->truncate(size);
  else
    memory_->truncate(size);
}

// The payload plus five bytes for the length and kind must fit the int32 length field.
void TJournal::writeRecord(uint8_t kind, const std::vector<uint8_t>& payload) {
  if (payload.size() > uint64_t(std::numeric_limits<int32_t>::max()) - 5)
    throw StreamError("Journal d'annulation : modification trop grande");
  const int32_t length = int32_t(5 + payload.size());
  // The record is built whole in memory so that only one write touches the journal.
  MemoryStream rec;
  rec.writeI32(length);
  rec.writeU8(kind);
  rec.writeBytes(payload.data(), payload.size());
  rec.writeI32(length);

  const uint64_t start = stream_->position();
  try {
    stream_->writeBytes(rec.bytes().data(), rec.size());
    // Truncating after the write drops any redo records that followed, so a new change ends the
    // redo history.
    truncate(start + rec.size());
  } catch (...) {
    // A short write (full disk) must not leave half a record for Undo to walk into.
    try {
      // Undoes a short write. A failure here is swallowed so that the first error is the one
      // rethrown.
      truncate(start);
      stream_->seek(start);
    } catch (...) {
    }
    throw;
  }
}

// A missing stream, missing layer, or out-of-range index records nothing and raises nothing.
void TJournal::RecordChange(uint8_t kind, TPage& activeLayer) {
  if (!stream_) return;
  TPage* f = first();
  MemoryStream payload;
  // Kinds up to ObjectDeleted + 4 name one object. kind % 5 picks its list; for example, 6 gives
  // 1, the segments.
  if (kind <= jk::ObjectDeleted + 4) {
    if (!f) return;
    const int32_t position = f->IndexOfLayer(&activeLayer);
    // A layer at or past LayerCount is not in the chain, so nothing is recorded for it.
    if (position >= f->LayerCount()) return;
    const int k = kind % 5;
    const int64_t count = withList(activeLayer, k, [](auto& list) { return int64_t(list.size()); });
    // Below ObjectDeleted the record names the last object of the list, which is the one just
    // appended. From ObjectDeleted up it names LastDeletedIndex, which the caller sets while the
    // object is still in place.
    const int64_t index = kind < jk::ObjectDeleted ? count - 1 : activeLayer.LastDeletedIndex;
    if (index < 0 || index >= count) return;
    payload.writeI32(position);
    payload.writeI32(int32_t(index));
    withList(activeLayer, k, [&](auto& list) { list[size_t(index)]->SaveToStream(payload); });
  } else if (kind <= jk::LayerAdded) {
    if (!f || !f->ActiveLayer()) return;
    WriteLayerSnapshot(payload, *f);
  } else if (kind == jk::PictureChanged) {
    if (!picture_) return;
    WritePaperImage(payload, picture_());
  }
  // Kinds past LayerAdded other than PictureChanged get an empty payload.
  writeRecord(kind, payload.bytes());
}

// With no active layer, only PictureChanged and the kinds after it are still recorded, since they
// need no layer.
void TJournal::RecordChange(uint8_t kind) {
  TPage* f = first();
  TPage* a = f ? f->ActiveLayer() : nullptr;
  if (a) {
    RecordChange(kind, *a);
  } else if (kind >= jk::PictureChanged && stream_) {
    // Neither the picture nor the kinds beyond it concern a layer.
    MemoryStream payload;
    if (kind == jk::PictureChanged) {
      if (!picture_) return;
      WritePaperImage(payload, picture_());
    }
    writeRecord(kind, payload.bytes());
  }
}

// ---- Reading ----

TJournal::Record TJournal::readRecordAt(uint64_t start) {
  stream_->seek(start);
  const int32_t length = stream_->readI32();
  // Five is the smallest length: the kind byte plus the closing four-byte length.
  if (length < 5) malformed("longueur d'enregistrement invalide");
  // Kind, payload and the closing length: known to be there before anything is sized.
  stream_->require(uint64_t(length));
  Record r;
  r.start = start;
  r.kind = stream_->readU8();
  r.payload.resize(size_t(length - 5));
  stream_->readBytes(r.payload.data(), r.payload.size());
  if (stream_->readI32() != length) malformed("longueurs d'enregistrement discordantes");
  return r;
}

TJournal::Record TJournal::readRecordBefore(uint64_t end) {
  // Nine bytes is the smallest whole record: two lengths and the kind.
  if (end < 9) malformed("enregistrement tronqué");
  stream_->seek(end - 4);
  const int32_t length = stream_->readI32();
  if (length < 5 || uint64_t(length) + 4 > end) malformed("longueur d'enregistrement invalide");
  // The record starts length + 4 bytes before its end. For example, a 10-byte payload gives length
  // 15 and a 19-byte record.
  Record r = readRecordAt(end - 4 - uint64_t(length));
  if (r.end() != end) malformed("longueurs d'enregistrement discordantes");
  return r;
}

// A record naming a layer that no longer exists counts as a malformed journal.
TPage& TJournal::layerAt(int32_t position) {
  TPage* f = first();
  TPage* layer = f ? f->LayerAt(position) : nullptr;
  if (!layer) malformed("calque introuvable");
  return *layer;
}

void TJournal::removeObject(TPage& layer, int kind, int32_t index) {
  withList(layer, kind, [&](auto& list) {
    using T = typename std::decay_t<decltype(list)>::value_type::element_type;
    // A bad index throws before anything is changed.
    if (index < 0 || size_t(index) >= list.size()) malformed("objet introuvable");
    const platform::TRect bounds = list[size_t(index)]->GetBounds();
    if constexpr (std::is_same_v<T, TSegment>) {
      // Marks added since are not recorded: they must not keep the freed segment, and they
      // are its marks again when a redo brings it back.
      layer.DetachMarks(*list[size_t(index)]);
    }
    list.erase(list.begin() + ptrdiff_t(index));
    // Labels are controls: the panel repaints where they were when they go.
    if constexpr (!std::is_same_v<T, TLibelle>)
      if (layer.Owner()) layer.Owner()->invalidate(bounds, true);
  });
}

void TJournal::insertObject(TPage& layer, int kind, int32_t index, Stream& s) {
  withList(layer, kind, [&](auto& list) {
    using T = typename std::decay_t<decltype(list)>::value_type::element_type;
    // An index equal to the list size appends.
    if (index < 0 || size_t(index) > list.size()) malformed("position d'objet invalide");
    std::unique_ptr<T> object = createObject<T>(s, layer);
    if constexpr (std::is_same_v<T, TLibelle>) {
      object->SetLayerVisible(layer.Visible);
      object->SetLayerActive(layer.Active);
    } else if (layer.Owner()) {
      layer.Owner()->invalidate(object->GetBounds(), false);
    }
    // Marks deleted after their segment come back before it: they wait for it by its id.
    if constexpr (std::is_same_v<T, TSegment>) layer.BindWaitingMarks(*object);
    list.insert(list.begin() + ptrdiff_t(index), std::move(object));
  });
}

// The snapshot is read first into a throwaway layer of the same bounds. A malformed snapshot then
// throws before the real layer is touched, and the scratch layer is freed on both paths.
void TJournal::checkSnapshot(const std::vector<uint8_t>& payload) {
  TPage* f = first();
  if (!f) malformed("aucun calque");
  TPage* scratch = TPage::Create(nullptr, f->Panel());
  scratch->SetBounds(f->left(), f->top(), f->width(), f->height());
  try {
    MemoryStream s(payload);
    s.seek(4);
    ReadLayerSnapshot(s, *scratch);
  } catch (...) {
    scratch->free();
    throw;
  }
  scratch->free();
}

void TJournal::loadSnapshot(const std::vector<uint8_t>& payload, TPage& layer) {
  MemoryStream s(payload);
  s.seek(4);
  ReadLayerSnapshot(s, layer);
}

TPage& TJournal::insertLayer(int32_t position) {
  TPage* f = first();
  TPage* layer = f ? f->InsertLayer(position) : nullptr;
  if (!layer) malformed("position de calque invalide");
  // A layer with no Previous is now the head of the chain, so the sheet's first-layer reference is
  // moved to it. A non-null first() implies that firstLayer_ is set.
  if (!layer->Previous) firstLayer_() = layer;
  return *layer;
}

void TJournal::deleteLayer(int32_t position) {
  TPage* f = first();
  TPage& doomed = layerAt(position);
  // When no other layer can take the activation, the deletion is skipped silently, and Undo or
  // Redo still moves past the record.
  TPage* other = f->OtherActivatableLayer(position);
  if (!other) return;  // the last layer that can be active stays
  // Only the deleted layer's activation moves: another active layer keeps it.
  if (doomed.Active) other->SetActive(true);
  // DeleteLayer returns the chain's head, which changes when the first layer goes.
  firstLayer_() = f->DeleteLayer(position);
}

Bitmap TJournal::readPicture(const std::vector<uint8_t>& payload) {
  MemoryStream s(payload);
  const int32_t size = s.readI32();
  // The stored size is checked against kMaxPictureBytes before any picture is read. The seek back
  // lets ReadPaperImage read the size itself.
  if (size < 0 || size > kMaxPictureBytes) malformed("image trop grande");
  s.seek(0);
  Bitmap picture;
  ReadPaperImage(s, payload.size(), picture);
  return picture;
}

void TJournal::showPicture(Bitmap picture) {
  if (picture_) picture_() = std::move(picture);
}

namespace {
// Only the first four bytes are copied; snapshot payloads can be large.
int32_t leadingI32(const std::vector<uint8_t>& payload) {
  MemoryStream s(std::vector<uint8_t>(
      payload.begin(), payload.begin() + ptrdiff_t(std::min<size_t>(4, payload.size()))));
  return s.readI32();
}
}  // namespace

// ---- Undo and Redo ----

void TJournal::Undo() {
  if (!CanUndo()) return;
  const uint64_t p0 = stream_->position();
  try {
    undoAt(p0);
  } catch (...) {
    // On any failure the position goes back, so the record can be tried again and the split
    // between done and undone stays the same.
    stream_->seek(p0);
    throw;
  }
}

void TJournal::undoAt(uint64_t p0) {
  Record r = readRecordBefore(p0);
  // An AfterChange is undone with the BeforeChange before it, as one step.
  while (r.kind == jk::AfterChange) {
    // An AfterChange with nothing before it is passed over: the position goes to 0 and nothing is
    // changed.
    if (r.start == 0) {
      stream_->seek(0);
      return;
    }
    p0 = r.start;
    r = readRecordBefore(p0);
  }

  // An object that was added is removed again at its recorded index.
  if (r.kind < jk::ObjectDeleted) {
    MemoryStream s(r.payload);
    const int32_t layer = s.readI32();
    const int32_t index = s.readI32();
    removeObject(layerAt(layer), r.kind, index);
  } else if (r.kind < jk::LayerCleared) {
    MemoryStream s(r.payload);
    const int32_t layer = s.readI32();
    const int32_t index = s.readI32();
    insertObject(layerAt(layer), r.kind - jk::ObjectDeleted, index, s);
  } else if (r.kind == jk::LayerCleared || r.kind == jk::BeforeChange) {
    // The BeforeChange snapshot restores the layer as it was before the change; LayerCleared
    // restores the layer as it was before clearing.
    TPage& layer = layerAt(leadingI32(r.payload));
    checkSnapshot(r.payload);
    loadSnapshot(r.payload, layer);
  } else if (r.kind == jk::LayerDeleted) {
    const int32_t position = leadingI32(r.payload);
    checkSnapshot(r.payload);
    loadSnapshot(r.payload, insertLayer(position));
  } else if (r.kind == jk::LayerAdded) {
    deleteLayer(leadingI32(r.payload));
  } else if (r.kind == jk::PictureChanged) {
    Bitmap before = readPicture(r.payload);
    // A picture record holds the picture from before its change. When this is the last record, the
    // current picture is added after it so that Redo has something to return to.
    if (p0 == stream_->size()) {
      // The picture as it is now, so that Redo can come back to it.
      stream_->seek(p0);
      RecordChange(jk::PictureChanged);
    }
    showPicture(std::move(before));
  }
  // Moving to the record's start turns it, and any AfterChange skipped above, into redo history.
  stream_->seek(r.start);
}

void TJournal::Redo() {
  if (!CanRedo()) return;
  const uint64_t s0 = stream_->position();
  try {
    stream_->seek(redoAt(s0));
  } catch (...) {
    stream_->seek(s0);
    throw;
  }
}

// Returns the new position. This is normally the record's end, and when nothing is replayed it can
// be where the record starts.
uint64_t TJournal::redoAt(uint64_t s) {
  Record r = readRecordAt(s);
  // A BeforeChange is redone with the AfterChange after it, as one step.
  while (r.kind == jk::BeforeChange) {
    // A BeforeChange with no AfterChange after it is stepped over without changing anything.
    if (r.end() >= stream_->size()) return r.end();
    r = readRecordAt(r.end());
  }
  const uint64_t end = r.end();

  if (r.kind < jk::ObjectDeleted) {
    MemoryStream p(r.payload);
    const int32_t layer = p.readI32();
    const int32_t index = p.readI32();
    insertObject(layerAt(layer), r.kind, index, p);
  } else if (r.kind < jk::LayerCleared) {
    MemoryStream p(r.payload);
    const int32_t layer = p.readI32();
    const int32_t index = p.readI32();
    removeObject(layerAt(layer), r.kind - jk::ObjectDeleted, index);
  } else if (r.kind == jk::LayerCleared) {
    // Redo of LayerCleared clears the layer again; the snapshot is needed only for undo.
    layerAt(leadingI32(r.payload)).Clear();
  } else if (r.kind == jk::LayerDeleted) {
    deleteLayer(leadingI32(r.payload));
  } else if (r.kind == jk::AfterChange) {
    TPage& layer = layerAt(leadingI32(r.payload));
    checkSnapshot(r.payload);
    loadSnapshot(r.payload, layer);
  } else if (r.kind == jk::LayerAdded) {
    const int32_t position = leadingI32(r.payload);
    checkSnapshot(r.payload);
    loadSnapshot(r.payload, insertLayer(position));
  } else if (r.kind == jk::PictureChanged) {
    // The picture after this change is in the record that follows; the last record has none.
    if (end >= stream_->size()) return r.start;
    // The picture from before the next change is the picture after this one. With [P1][P2][P3],
    // redoing P1 shows the picture stored in P2.
    showPicture(readPicture(readRecordAt(end).payload));
  }
  return end;
}
