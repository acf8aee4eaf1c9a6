#pragma once
// A layer ("calque") of the page and the chain of layers. The first layer, held by the sheet,
// stands for the page: chain operations are called on it and walk through Next.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Surface.h"
#include "sheet/objects/uArcs.h"
#include "sheet/objects/uCourbes.h"
#include "sheet/objects/uLibelle.h"
#include "sheet/objects/uObjet.h"
#include "sheet/objects/uPointGs.h"
#include "sheet/objects/usegments.h"

template <class T>
using TObjectList = std::vector<std::unique_ptr<T>>;

class TPage : public platform::Control, public TLayerHost {
 public:
  using LayersChanged = std::function<void(TPage* sender)>;

  // A new layer after `previous` (not linked into it) on the page panel. Mouse and drag
  // handlers are those of `previous`; the first layer gets the sheet's afterwards.
  static TPage* Create(TPage* previous, platform::Surface* panel);

  // Clear, then the layer itself. The caller has unlinked it.
  void free();
  // `free` this layer and every layer after it.
  void freeAll();

  // From here: this layer and every following one.
  void SetBounds(int left, int top, int width, int height);

  // Chain queries, called on the first layer.
  int LayerCount() const;
  TPage* LayerAt(int position);
  int IndexOfLayer(const TPage* layer) const;
  TPage* ActiveLayer();
  TPage* LastLayer();

  void AddLayer();
  TPage* InsertLayer(int position);
  // Answers the new first layer (this one unless position 0 was deleted).
  TPage* DeleteLayer(int position);
  TPage* OtherActivatableLayer(int position);

  bool CanBeActive() const { return Visible && !Protected; }
  void SetActive(bool flag);
  void ActivateOnly(int position);  // from here
  void ActivateFirstAvailable();    // from here
  void SetVisible(bool flag);
  void SetProtected(bool flag);
  void Rename(const std::string& name);
  void Clear();
  void SelectAll(bool selected);    // this layer only
  void RestackLayers();             // from here
  void PlaceLabels();               // every layer
  void FollowScroll();              // every layer
  void TurnPage(bool landscape);    // every layer
  void SuspendPainting(bool flag);  // from here

  // The layer's background picture (UFond.cpp). A new picture is centred on the page (a
  // larger one gets negative offsets), the layers are restacked from here and the page is
  // repainted where the old and the new picture lie.
  // Decodes the file first: when it cannot be read this raises PictureError or StreamError
  // and the layer keeps its picture and offsets.
  void LoadBackground(const std::string& path);
  void PasteBackground(platform::Bitmap picture);
  void RemoveBackground();  // repaints where the picture was
  bool HasBackground() const { return Background != nullptr; }

  // Paints the chain from here onto a foreign canvas (printing, pictures): visible layers
  // only, backgrounds stretched with AND, objects scaled.
  void PaintTo(platform::Canvas& canvas, double scale);
  // Union of every object's bounds on every layer, in page coordinates (those of a layer's
  // client area); inverted (Left > Right) when there is no object.
  platform::TRect ContentBounds();
  // The first active layer accepts a dragged label or picture and puts its top-left corner
  // at the pointer (x, y in the sender's client coordinates).
  void PageDragOver(platform::Control& sender, platform::Control& dragged, int x, int y,
                    bool& accept);

  // Editing, called on the first layer and performed by the first active layer.
  void StartCurve(platform::TPoint start, uint8_t width, platform::TColor colour);
  void ExtendCurve(platform::TPoint p);
  void ExtendCurveArc(platform::TPoint lead, platform::TPoint needle);
  bool CurveToSegment();
  bool CurveToArc(platform::TPoint needle);
  void PlacePoint(platform::TPoint p);
  void AddStyledPoint(platform::TPoint p, uint8_t width, platform::TColor colour);
  void AddMark(platform::TPoint p);
  void AddLabel(platform::TPoint page, const std::string& text, const platform::Font& font);
  // Selects what lies under the page point (x, y), labels included (the sheet passes page
  // coordinates for every press); group becomes the CurrentGroup of the last object hit.
  void HitSelect(int32_t x, int32_t y, bool add, int32_t& group);
  void SelectGroup(int32_t g);
  bool HasObjects();
  bool HasSelection();
  bool HasMultipleSelection();
  int32_t SelectionGroup();
  bool GroupInUse(int32_t g);  // this layer
  int32_t FreeGroupNumber();
  // One group number of a paste or an import through GroupMap: a number new to the map gets
  // the smallest one free in the active layer and not yet given by the map, so groups that
  // were distinct stay distinct and nested ones stay nested.
  int32_t RemapGroup(int32_t g);
  void Group();
  void Ungroup(int32_t g);
  void DeleteSelection();
  bool GrabBackground(int32_t x, int32_t y);
  // Every step applies its delta. Without labels in the selection and without a grabbed
  // picture, the first step lifts the selected objects (the layer renders the page without
  // them and keeps that image); each step then puts the image back where they were and draws
  // them at their new place. Otherwise each object invalidates where it was and where it goes.
  void MoveSelection(int32_t dx, int32_t dy);
  // Ends the drag or rotation: the moved objects are invalidated where they end, so the next
  // render shows the page exactly as a fresh paint would.
  void EndMove();
  void BeginRotation();
  void RotateSelection(double cx, double cy, double c, double s);
  void MirrorSelection(int axis);  // this layer
  void SetSelectionColour(platform::TColor c);
  void SetSelectionThickness(uint8_t w);
  void SetSelectionArrows(uint8_t a);
  // This layer, if active; else none.
  TSegment* FirstSelectedSegment();
  TPointG* FirstSelectedPoint();
  TLibelle* FirstSelectedLabel();
  bool HasSelectedSegment() { return FirstSelectedSegment() != nullptr; }
  bool HasSelectedPoint() { return FirstSelectedPoint() != nullptr; }
  void MarkSegmentPoints(const TSegment& s, bool selected);
  // This layer: its marks of s become free points that still name s, before s is freed.
  void DetachMarks(const TSegment& s);
  // This layer: free points that name s by its id become its marks again.
  void BindWaitingMarks(TSegment& s);
  bool SegmentHasTwoMarks();
  void FitSegmentToMarks();
  void EraseMarks();  // this layer, if active
  bool CanMergeSegments();
  void MergeSegments();
  std::string SelectedLabelsText();             // this layer, if active
  void SetLabelsFont(const platform::Font& f);  // this layer
  bool SelectedLabelFont(platform::Font& f);    // this layer, if active

  // What the objects ask of their layer.
  platform::Canvas& LayerCanvas() override;
  platform::Surface* Owner() const override { return parent(); }
  platform::TPoint PanelOrigin() const override;
  void MarksFollowSelection(const TSegment& segment, bool selected) override;
  TSegment* FindSegmentById(int32_t id) override;
  const platform::Control* PointerHandlers() const override { return this; }

  void paint(platform::Canvas& canvas) override;

  // Unique for the program's life: tells a layer apart from one made later at the same address.
  const uint64_t Serial;
  TPage* Previous = nullptr;
  TPage* Next = nullptr;
  bool Active = false;
  TObjectList<TCourbeLibre> Curves;
  TObjectList<TSegment> Segments;
  TObjectList<TPointG> Points;
  TObjectList<TArc> Arcs;
  TObjectList<TLibelle> Labels;
  bool Visible = true;
  bool Protected = false;
  int32_t LastDeletedIndex = 0;
  LayersChanged OnLayersChanged;
  int32_t Number = 1;
  std::string Name;
  std::unique_ptr<platform::Bitmap> Background;
  int32_t BackgroundLeft = 0;
  int32_t BackgroundTop = 0;
  bool BackgroundGrabbed = false;
  bool PaintingSuspended = false;
  std::vector<std::pair<int32_t, int32_t>> GroupMap;

  platform::Surface* Panel() const { return parent(); }
  TPage* FirstLayer();
  const TPage* FirstLayer() const;

 private:
  TPage();
  ~TPage() override;
  void raiseLayersChanged(TPage* sender);
  platform::TRect backgroundRect() const;  // layer coordinates; empty without a picture
  void placeBackground(platform::Bitmap picture);
  template <class F>
  void forEachObject(F&& f);
  // Frees the object at i of `list` after recording its deletion; labels leave no repaint.
  template <class T>
  void deleteAt(TObjectList<T>& list, size_t i, uint8_t recordKind, bool invalidate);

  // The drag of the selection (uEdition.cpp).
  template <class F>
  void forEachPlain(F&& f);
  bool canLift();
  void lift();
  // One step: puts the page back where the lifted objects are, calls `moveAll` (which moves
  // every selected object), then draws the lifted objects at their new place.
  void dragStep(const std::function<void()>& moveAll);
  // Drops the page image and invalidates what was repainted while the drag went on.
  void endLift();

  struct TLift {
    platform::Bitmap backdrop;  // the page without the lifted objects, in panel coordinates
    // Repainted since the backdrop was taken: the backdrop may be out of date there.
    std::vector<platform::TRect> stale;
  };
  std::unique_ptr<TLift> lift_;
  std::optional<platform::Canvas> canvas_;
  bool painting_ = false;
};
