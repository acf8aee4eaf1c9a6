// Dragging a selection of 200 objects on a layer of 2,000 (curves, segments, points, arcs) on
// a page-sized white surface: one drag step (MoveSelection, then a render that shows it)
// against a full repaint of the same page. The selection is either scattered (every 10th
// object of the layer in list order: the hard case, spread over the whole page) or clustered
// (the 200 objects whose bounds centres lie nearest the page centre). Also timed: the first
// step, which lifts the selection (a render of the page without it and a copy of the
// image), and the end of the drag (EndMove and the render that repaints the moved objects in
// place). The summary prints each as a ratio to the full repaint.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchCollector.h"
#include "BenchPage.h"
#include "platform/Surface.h"
#include "platform/Types.h"
#include "sheet/layers/uPages.h"

namespace {

using bench::kPageHeight;
using bench::kPageWidth;
using platform::TRect;

constexpr size_t kSelected = 200;

enum class Selection { Scattered, Clustered };

// One layer of the shared geometry on a white surface of the page's size, rendered.
class DragPage {
 public:
  explicit DragPage(Selection selection) : surface_(kPageWidth, kPageHeight, platform::clWhite) {
    layer_ = TPage::Create(nullptr, &surface_);
    layer_->SetBounds(0, 0, kPageWidth, kPageHeight);
    layer_->ActivateOnly(0);
    bench::Fill(*layer_, bench::Geometry()[0], bench::kAll);
    Select(selection);
    surface_.invalidateAll();
    surface_.render();
  }
  ~DragPage() { layer_->freeAll(); }
  DragPage(const DragPage&) = delete;
  DragPage& operator=(const DragPage&) = delete;

  // Alternately +3 and -3 on both axes: the objects stay where they are on average.
  void Step() {
    const int d = (steps_++ % 2) ? -3 : 3;
    layer_->MoveSelection(d, d);
    surface_.render();
  }
  void End() {
    layer_->EndMove();
    surface_.render();
  }
  void Repaint() {
    surface_.invalidateAll();
    surface_.render();
  }
  const platform::Surface& surface() const { return surface_; }

 private:
  // Every object of the layer in list order (the layer's lists one after the other).
  std::vector<TObjetGraphique*> Objects() {
    std::vector<TObjetGraphique*> all;
    for (auto& o : layer_->Curves) all.push_back(o.get());
    for (auto& o : layer_->Segments) all.push_back(o.get());
    for (auto& o : layer_->Points) all.push_back(o.get());
    for (auto& o : layer_->Arcs) all.push_back(o.get());
    return all;
  }

  void Select(Selection selection) {
    std::vector<TObjetGraphique*> all = Objects();
    std::vector<TObjetGraphique*> chosen;
    if (selection == Selection::Scattered) {
      for (size_t i = 0; i < all.size(); i += all.size() / kSelected) chosen.push_back(all[i]);
    } else {
      auto distance = [](const TObjetGraphique* o) {
        const TRect b = o->GetBounds();
        const int64_t dx = int64_t(b.Left + b.Right) - kPageWidth;
        const int64_t dy = int64_t(b.Top + b.Bottom) - kPageHeight;
        return dx * dx + dy * dy;
      };
      std::stable_sort(all.begin(), all.end(),
                       [&](auto* a, auto* b) { return distance(a) < distance(b); });
      chosen.assign(all.begin(), all.begin() + ptrdiff_t(kSelected));
    }
    for (TObjetGraphique* o : chosen) o->SetSelected(true);
  }

  platform::Surface surface_;
  TPage* layer_ = nullptr;
  int steps_ = 0;
};

void Touch(const DragPage& page) {
  benchmark::DoNotOptimize(page.surface().image().scanLine(kPageHeight / 2));
  benchmark::ClobberMemory();
}

void FullRepaint(benchmark::State& state, Selection selection) {
  DragPage page(selection);
  for (auto _ : state) {
    page.Repaint();
    Touch(page);
  }
}

// One step of a drag under way: the first step (the lift) is made before the timing.
void DragStep(benchmark::State& state, Selection selection) {
  DragPage page(selection);
  page.Step();
  for (auto _ : state) {
    page.Step();
    Touch(page);
  }
  page.End();
}

// The first step of a drag; the drag is ended outside the timing.
void FirstStep(benchmark::State& state, Selection selection) {
  DragPage page(selection);
  for (auto _ : state) {
    page.Step();
    Touch(page);
    state.PauseTiming();
    page.End();
    state.ResumeTiming();
  }
}

// EndMove and the render after a drag of two steps made outside the timing.
void EndOfDrag(benchmark::State& state, Selection selection) {
  DragPage page(selection);
  for (auto _ : state) {
    state.PauseTiming();
    page.Step();
    page.Step();
    state.ResumeTiming();
    page.End();
    Touch(page);
  }
}

struct Case {
  const char* name;
  Selection selection;
};
constexpr Case kCases[] = {{"scattered", Selection::Scattered},
                           {"clustered", Selection::Clustered}};

std::string Name(const char* what, const char* selection) {
  return std::string(what) + "/" + selection;
}

}  // namespace

int main(int argc, char** argv) {
  for (const Case& c : kCases) {
    benchmark::RegisterBenchmark(Name("FullRepaint", c.name).c_str(), FullRepaint, c.selection)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(Name("DragStep", c.name).c_str(), DragStep, c.selection)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(Name("FirstStep", c.name).c_str(), FirstStep, c.selection)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(Name("EndOfDrag", c.name).c_str(), EndOfDrag, c.selection)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  bench::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  auto t = [&](const char* what, const char* selection) {
    return collector.median(Name(what, selection));
  };
  std::printf(
      "\ndrag of %zu objects on a layer of %d, as a ratio to a full repaint of the page "
      "(lower is better; target for a step: 0.25)\n",
      kSelected, bench::kObjectsPerLayer);
  std::printf("%-10s %14s %10s %12s %12s\n", "selection", "full (ns)", "step", "first step",
              "end of drag");
  for (const Case& c : kCases) {
    const double full = t("FullRepaint", c.name);
    const double step = t("DragStep", c.name), first = t("FirstStep", c.name);
    const double end = t("EndOfDrag", c.name);
    if (full <= 0 || step <= 0 || first <= 0 || end <= 0) continue;
    // Times are reported in microseconds.
    std::printf("%-10s %14.0f %10.3f %12.3f %12.3f\n", c.name, full * 1e3, step / full,
                first / full, end / full);
  }
  benchmark::Shutdown();
  return 0;
}
