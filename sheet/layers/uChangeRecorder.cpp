/*
 * Keeps the installed recorder in one file-scope pointer and records through it: one record for a
 * chain's active layer, or a BeforeChange and AfterChange pair around a change. Without a recorder
 * nothing is recorded, but the change still runs.
 */
#include "uChangeRecorder.h"

#include "uJournal.h"
#include "uPages.h"

namespace {
TChangeRecorder* recorder = nullptr;
}

void SetChangeRecorder(TChangeRecorder* r) {
  recorder = r;
}
TChangeRecorder* ChangeRecorder() {
  return recorder;
}

void RecordOnActiveLayer(TPage* first, uint8_t kind) {
  TPage* a = first ? first->ActiveLayer() : nullptr;
  if (recorder && a) recorder->RecordChange(kind, *a);
}

void RecordedChange(TPage& layer, const std::function<void()>& change) {
  if (recorder) recorder->RecordChange(journal_kind::BeforeChange, layer);
  change();
  if (recorder) recorder->RecordChange(journal_kind::AfterChange, layer);
}
