/*
 * Applies each pencil or compass record to the first layer's curve operations. Style-only commands
 * update colour and thickness and stop there. Other commands convert the tip, or the lead and
 * needle, to page coordinates, start a curve on the first down, extend it on later downs and
 * finish it at lift. Whether a down continues a stroke depends on the previous command and on the
 * serial of the layer the stroke began on. Finished strokes are journalled on the active layer
 * through record, which then notifies the sheet.
 */
#include "uInstrumentDrawing.h"

#include "sheet/layers/uChangeRecorder.h"

namespace pc = protocol::pencil_cmd;
namespace cc = protocol::compass_cmd;

TPage* TInstrumentDrawing::activeLayer() const {
  TPage* first = deps_.firstLayer ? deps_.firstLayer() : nullptr;
  return first ? first->ActiveLayer() : nullptr;
}

// True only when the previous command is the drawing one and an active layer exists whose Serial
// equals the one stored when the stroke started.
bool TInstrumentDrawing::strokeGoesOn(char previous, char drawing, uint64_t layerSerial) const {
  if (previous != drawing) return false;
  TPage* a = activeLayer();
  return a && a->Serial == layerSerial;
}

void TInstrumentDrawing::record(uint8_t kind) {
  RecordOnActiveLayer(deps_.firstLayer ? deps_.firstLayer() : nullptr, kind);
  // "Défaire" and the other menu items follow the stroke at once.
  if (deps_.recorded) deps_.recorded();
}

void TInstrumentDrawing::crayonChange(const protocol::PencilRecord& r) {
  char previous = PencilCommand;
  PencilCommand = r.command;
  if (protocol::setsColour(r.command)) PencilColour = r.colour;
  if (protocol::setsThickness(r.command)) PencilWidth = r.thickness;
  if (protocol::isStyleCommand(r.command)) return;

  PencilPoint = deps_.screenToPage(r.tip);
  if (deps_.relayPosition) deps_.relayPosition(r);

  // 'D' and 'T' are one stroke; a stroke whose layer is no longer active has ended.
  const bool drawing = previous == pc::kDownAlongEdge || previous == pc::kDownFree;
  // Clearing previous makes the next down start a new curve on the new active layer and a lift
  // record nothing, so no stroke spans two layers.
  if (drawing && !strokeGoesOn(previous, previous, pencilLayer_)) previous = 0;

  TPage* first = deps_.firstLayer ? deps_.firstLayer() : nullptr;
  if (!first) return;
  if (r.command == pc::kLifted) {
    if (previous == pc::kDownAlongEdge) {
      // Recorded as kind 1 only when CurveToSegment reports success; a free stroke is always
      // recorded as kind 0.
      if (first->CurveToSegment()) record(1);
    } else if (previous == pc::kDownFree) {
      record(0);
    }
  } else if (r.command == pc::kDownAlongEdge || r.command == pc::kDownFree) {
    if (previous == pc::kDownAlongEdge || previous == pc::kDownFree) {
      first->ExtendCurve(PencilPoint);
    } else if (TPage* a = first->ActiveLayer()) {
      // Only the low byte of the width is kept, so a width of 300 starts the curve with 44.
      first->StartCurve(PencilPoint, uint8_t(PencilWidth & 0xFF), PencilColour);
      pencilLayer_ = a->Serial;
    }
  }
}

void TInstrumentDrawing::compasChange(const protocol::CompassRecord& r) {
  char previous = CompassCommand;
  CompassCommand = r.command;
  if (protocol::setsColour(r.command)) CompassColour = r.colour;
  if (protocol::setsThickness(r.command)) CompassWidth = r.thickness;
  if (protocol::isStyleCommand(r.command)) return;

  LeadPoint = deps_.screenToPage(r.lead);
  NeedlePoint = deps_.screenToPage(r.needle);
  if (previous == cc::kLeadDown && !strokeGoesOn(previous, cc::kLeadDown, compassLayer_))
    previous = 0;

  TPage* first = deps_.firstLayer ? deps_.firstLayer() : nullptr;
  if (!first) return;
  if (r.command == cc::kLeadLifted && previous == cc::kLeadDown) {
    if (first->CurveToArc(NeedlePoint)) record(3);
  } else if (r.command == cc::kLeadDown) {
    if (previous == cc::kLeadDown) {
      first->ExtendCurveArc(LeadPoint, NeedlePoint);
    } else if (TPage* a = first->ActiveLayer()) {
      first->StartCurve(LeadPoint, uint8_t(CompassWidth & 0xFF), CompassColour);
      compassLayer_ = a->Serial;
    }
  }
}
