/*
 * Tracks the instrument programs through per-instrument arrays of window handle, registered
 * message id, state byte and check mark, each indexed by the instrument's enum value. Start must
 * run first: it registers the ids that DefaultHandler matches and forces every state to closed. A
 * state message updates the stored state and is relayed onward with post. A data record from an
 * active ruler or set square is stored and sent to the active pencil, and ruler corners also go to
 * the active set square. Pencil and compass records go to the window's callbacks. MenuClick starts
 * or closes a program and warns the pupil when its window never appears.
 */
#include "uHub.h"

#include <QCoreApplication>
#include <string>

#include "platform/Dialogs.h"
#include "platform/Streams.h"

using protocol::Instrument;

namespace {
// The order used for resetting, waking and closing. kDispatchOrder below differs only in testing
// compass before protractor, which matters only when two registered ids are equal, since the first
// match wins.
constexpr Instrument kWakeOrder[] = {Instrument::Ruler, Instrument::SetSquare, Instrument::Pencil,
                                     Instrument::Protractor, Instrument::Compass};
constexpr Instrument kDispatchOrder[] = {Instrument::Ruler, Instrument::SetSquare,
                                         Instrument::Pencil, Instrument::Compass,
                                         Instrument::Protractor};
}  // namespace

TInstrumentHub::TInstrumentHub(TMessenger& messenger) : m_(messenger) {
  // Window handles, check marks and message ids stay zero until Start and MenuClick fill them.
  state_.fill(kClosed);
}

void TInstrumentHub::Start() {
  for (const auto& info : protocol::instruments())
    msg_[idx(info.id)] = m_.RegisterMessage(info.messageName);
  // Forces the closed state and its cleared check mark whatever was stored.
  for (Instrument i : kWakeOrder) {
    // Setting the state to active first makes changeState see a difference, so it always stores
    // closed and fires OnCheckChanged with false.
    state_[idx(i)] = kActive;
    changeState(i, kClosed);
  }
}

void TInstrumentHub::setChecked(Instrument i, bool c) {
  checked_[idx(i)] = c;
  if (OnCheckChanged) OnCheckChanged(i, c);
}

// Stores first and ignores repeats: that ends the chains of nested sends.
void TInstrumentHub::changeState(Instrument i, uint8_t s) {
  if (state_[idx(i)] == s) return;
  state_[idx(i)] = s;
  // Both active and minimised count as checked; only closed clears the mark.
  setChecked(i, s == kActive || s == kMinimised);
}

void TInstrumentHub::ChangePencilState(uint8_t s) {
  // A repeated state returns before the wake and before the outlines are sent again.
  if (state_[idx(Instrument::Pencil)] == s) return;
  changeState(Instrument::Pencil, s);
  if (s != kActive) return;
  // Waking runs first because it looks up every window not yet known, including the pencil's,
  // which the sends that follow need.
  WakeInstruments();
  sendOutlinesToPencil();
}

// The pencil learns the active ruler's and set square's places: their state, then the outline.
void TInstrumentHub::sendOutlinesToPencil() {
  if (State(Instrument::Ruler) == kActive) {
    post(Instrument::Pencil, protocol::kRelayRulerState, 1);
    RegleChange(nullptr);
  }
  if (State(Instrument::SetSquare) == kActive) {
    post(Instrument::Pencil, protocol::kRelaySetSquareState, 1);
    equerreChange(nullptr);
  }
}

void TInstrumentHub::post(Instrument to, int64_t w, int64_t l) {
  if (Wnd(to)) m_.Post(Wnd(to), Message(to), w, l);
}

void TInstrumentHub::WakeInstruments() {
  for (Instrument i : kWakeOrder) {
    const auto& info = protocol::info(i);
    if (!wnd_[idx(i)]) wnd_[idx(i)] = m_.FindWindow(info.windowClass, info.caption);
    // Windows that are not found stay zero and are looked up again on the next call.
    if (wnd_[idx(i)]) m_.Send(wnd_[idx(i)], msg_[idx(i)], protocol::kRequestWake, 0);
  }
}

bool TInstrumentHub::DefaultHandler(uint32_t msg, int64_t wParam, int64_t) {
  for (Instrument i : kDispatchOrder) {
    // lParam is ignored; the first registered id equal to msg decides the handler.
    if (msg != msg_[idx(i)]) continue;
    switch (i) {
      case Instrument::Ruler:
        OnRulerMessage(wParam);
        break;
      case Instrument::SetSquare:
        OnSetSquareMessage(wParam);
        break;
      case Instrument::Pencil:
        OnPencilMessage(wParam);
        break;
      case Instrument::Compass:
        OnCompassMessage(wParam);
        break;
      case Instrument::Protractor:
        OnProtractorMessage(wParam);
        break;
    }
    return true;
  }
  return false;
}

void TInstrumentHub::stateMessage(Instrument i, int64_t w) {
  // A wire value that sheetStateFromWire rejects is ignored. A pencil state goes through
  // ChangePencilState, so becoming active wakes the instruments and resends the outlines.
  const auto s = protocol::sheetStateFromWire(w);
  if (!s) return;
  if (i == Instrument::Pencil)
    ChangePencilState(uint8_t(*s));
  else
    changeState(i, uint8_t(*s));
}

void TInstrumentHub::OnRulerMessage(int64_t w) {
  stateMessage(Instrument::Ruler, w);
  // wParam is relayed unchanged, whether or not stateMessage accepted it.
  post(Instrument::Pencil, protocol::kRelayRulerState, w);
  post(Instrument::SetSquare, protocol::kRelayRulerState, w);
}

void TInstrumentHub::OnSetSquareMessage(int64_t w) {
  stateMessage(Instrument::SetSquare, w);
  post(Instrument::Pencil, protocol::kRelaySetSquareState, w);
}

void TInstrumentHub::OnPencilMessage(int64_t w) {
  stateMessage(Instrument::Pencil, w);
}
void TInstrumentHub::OnCompassMessage(int64_t w) {
  stateMessage(Instrument::Compass, w);
}
void TInstrumentHub::OnProtractorMessage(int64_t w) {
  stateMessage(Instrument::Protractor, w);
}

void TInstrumentHub::RegleChange(const std::vector<uint8_t>* record) {
  // A null record keeps the stored corners. Otherwise only the first kRulerCornersSize bytes are
  // copied, so the record must be at least that long.
  if (record) rulerCorners_.assign(record->begin(), record->begin() + protocol::kRulerCornersSize);
  if (State(Instrument::Pencil) == kActive)
    m_.SendRecord(Wnd(Instrument::Pencil), protocol::kRulerCornersCode, rulerCorners_);
  if (State(Instrument::SetSquare) == kActive)
    m_.SendRecord(Wnd(Instrument::SetSquare), protocol::kRulerCornersCode, rulerCorners_);
}

void TInstrumentHub::equerreChange(const std::vector<uint8_t>* record) {
  // Only the pencil receives the set square's corners.
  if (record) setSquareCorners_.assign(record->begin(), record->begin() + protocol::kSetSquareSize);
  if (State(Instrument::Pencil) == kActive)
    m_.SendRecord(Wnd(Instrument::Pencil), protocol::kSetSquareCode, setSquareCorners_);
}

void TInstrumentHub::WMCopyData(uint64_t code, std::span<const uint8_t> bytes) {
  const auto from = protocol::instrumentForRecordCode(code);
  // Unknown codes and records from an instrument that is not active are dropped.
  if (!from || State(*from) != kActive) return;
  // A record shorter than its layout is dropped, never read past its end.
  try {
    switch (*from) {
      case Instrument::Ruler: {
        // The decoded value is unused. The call checks the record's length by throwing on a short
        // record before kRulerCornersSize bytes are copied from it.
        protocol::decodeRulerCorners(bytes);
        const std::vector<uint8_t> copy(bytes.begin(), bytes.end());
        RegleChange(&copy);
        break;
      }
      case Instrument::Pencil:
        if (OnPencilRecord) OnPencilRecord(protocol::decodePencil(bytes));
        break;
      case Instrument::SetSquare: {
        protocol::decodeSetSquare(bytes);
        const std::vector<uint8_t> copy(bytes.begin(), bytes.end());
        equerreChange(&copy);
        break;
      }
      case Instrument::Compass:
        if (OnCompassRecord) OnCompassRecord(protocol::decodeCompass(bytes));
        break;
      case Instrument::Protractor:
        // Protractor records are accepted and ignored.
        break;
    }
  } catch (const platform::StreamError&) {
  }
}

void TInstrumentHub::RelayPencilPosition(const protocol::PencilRecord& r) {
  // Only the record's position is encoded, once, and sent to each known window whatever its state.
  const std::vector<uint8_t> position = protocol::encode(protocol::positionOf(r));
  for (Instrument to : {Instrument::Ruler, Instrument::SetSquare, Instrument::Protractor})
    if (Wnd(to)) m_.SendRecord(Wnd(to), protocol::kPencilCode, position);
}

void TInstrumentHub::MenuClick(Instrument i) {
  // Unchecking posts a close request and leaves the stored state alone until the instrument
  // reports it.
  setChecked(i, !Checked(i));
  if (!Checked(i)) {
    post(i, protocol::kRequestClose, 0);
    return;
  }
  const auto& info = protocol::info(i);
  const bool started = m_.StartProgram(info.program, info.windowClass, info.caption);
  // The window is looked up whatever StartProgram answered.
  wnd_[idx(i)] = m_.FindWindow(info.windowClass, info.caption);
  if (!wnd_[idx(i)]) {
    // The state is set directly rather than through changeState, while setChecked still tells
    // OnCheckChanged.
    state_[idx(i)] = kClosed;
    setChecked(i, false);
    tellNotStarted(i, started);
    return;
  }
  m_.Send(wnd_[idx(i)], msg_[idx(i)], protocol::kRequestWake, 0);
  if (i == Instrument::Pencil) {
    sendOutlinesToPencil();
  } else if (i == Instrument::SetSquare && State(Instrument::Ruler) == kActive) {
    post(Instrument::SetSquare, protocol::kRelayRulerState, 1);
    RegleChange(nullptr);
  }
}

// An item that unchecks itself without a word leaves the pupil clicking again and again.
void TInstrumentHub::tellNotStarted(Instrument i, bool started) {
  const std::string name(InstrumentName(i));
  // started true gives "ne répond pas", and false gives "est introuvable"; the box's title is the
  // application's name.
  const std::string text = started ? "Le programme « " + name + " » ne répond pas."
                                   : "Le programme « " + name + " » est introuvable.";
  platform::dialogs().message(text, QCoreApplication::applicationName().toStdString(),
                              platform::MessageKind::Warning);
}

std::string_view TInstrumentHub::InstrumentName(Instrument i) {
  switch (i) {
    case Instrument::Ruler:
      return "Règle";
    case Instrument::Pencil:
      return "Crayon";
    case Instrument::SetSquare:
      return "Équerre";
    case Instrument::Compass:
      return "Compas";
    case Instrument::Protractor:
      return "Rapporteur";
  }
  // Reached only for a value outside the five instruments, which gets an empty name.
  return {};
}

void TInstrumentHub::FormClose() {
  // post skips every instrument whose window is unknown, and no stored state changes here.
  for (Instrument i : kWakeOrder) post(i, protocol::kRequestClose, 0);
}
