/*
 * Exercises TInstrumentHub against a fake messenger that logs every send, post, record and program
 * start as a string, so each test can compare the exact traffic the hub produces. The fixture
 * routes the hub's check and pencil-record callbacks into vectors, installs scripted dialogs and
 * starts the hub before each test. An instrument appears when its window class is put in the
 * fake's running map and WakeInstruments is called. State reports then arrive through
 * DefaultHandler, as the instrument's registered message would. Records enter through WMCopyData,
 * whose code selects the record kind.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/ScriptedDialogs.h"
#include "sheet/app/uHub.h"

using protocol::Instrument;

namespace {

// Records every call in order; instruments "run" when their class is in `running`, and a
// send can be answered by a nested call into the hub (as a real instrument answers a wake).
struct FakeMessenger : TMessenger {
  std::vector<std::string> log;
  std::map<std::string, uint64_t> running;  // class -> window
  std::function<void(uint64_t to, int64_t w)> onSend;
  bool programsExist = true;  // false: no program can be started

  // Ids fall in 0xC000..0xFFFE, so a low id such as 0x0400 can never equal an instrument's
  // message; distinct names get distinct ids unless their hashes collide modulo 0x3FFF.
  uint32_t RegisterMessage(std::string_view name) override {
    return 0xC000 + uint32_t(std::hash<std::string_view>{}(name) % 0x3FFF);
  }
  uint64_t FindWindow(std::string_view cls, std::string_view) override {
    auto it = running.find(std::string(cls));
    return it == running.end() ? 0 : it->second;
  }
  // onSend runs after the send is logged, so anything the callback triggers is logged after this
  // send, as with a real send that is answered before it returns.
  int64_t Send(uint64_t to, uint32_t, int64_t w, int64_t l) override {
    log.push_back("send " + std::to_string(to) + " " + std::to_string(w) + "," + std::to_string(l));
    if (onSend) onSend(to, w);
    return 0;
  }
  void Post(uint64_t to, uint32_t, int64_t w, int64_t l) override {
    log.push_back("post " + std::to_string(to) + " " + std::to_string(w) + "," + std::to_string(l));
  }
  // Logs the size and appends zero when the buffer is empty or its first byte is 0, so tests can
  // tell such a record from one carrying data like the corners in the last test.
  void SendRecord(uint64_t to, uint32_t code, const std::vector<uint8_t>& b) override {
    log.push_back("record " + std::to_string(to) + " code " + std::to_string(code) + " " +
                  std::to_string(b.size()) + (b.size() && b[0] ? "" : " zero"));
  }
  // Logs the attempt even when it fails; a true result alone does not make an instrument run,
  // since FindWindow still looks only at running.
  bool StartProgram(std::string_view program, std::string_view, std::string_view) override {
    log.push_back("start " + std::string(program));
    return programsExist;
  }
};

// Arbitrary distinct window handles; they are the numbers seen in logged lines, e.g. post 22 goes
// to the pencil.
constexpr uint64_t kRuler = 11, kPencil = 22, kSquare = 33;

struct Hub : ::testing::Test {
  FakeMessenger m;
  TInstrumentHub hub{m};
  platform::ScriptedDialogs dialogs;
  std::vector<std::pair<Instrument, bool>> checks;
  std::vector<protocol::PencilRecord> pencilRecords;

  // checks is cleared after Start so each test sees only the check changes it causes.
  void SetUp() override {
    platform::setDialogs(&dialogs);
    hub.OnCheckChanged = [this](Instrument i, bool c) { checks.push_back({i, c}); };
    hub.OnPencilRecord = [this](const protocol::PencilRecord& r) { pencilRecords.push_back(r); };
    hub.Start();
    checks.clear();
  }
  void TearDown() override { platform::setDialogs(nullptr); }
  // Delivers a state report as the instrument's own registered message, with the wire value in w.
  void report(Instrument i, int64_t wire) { hub.DefaultHandler(hub.Message(i), wire, 0); }
  // Ruler and set square running and active, known to the sheet.
  void rulerAndSquareActive() {
    m.running = {{"TFRegle", kRuler}, {"TFEquerre", kSquare}};
    hub.WakeInstruments();
    report(Instrument::Ruler, 1);
    report(Instrument::SetSquare, 1);
    m.log.clear();
  }
};

TEST_F(Hub, StartsWithEveryInstrumentClosedAndDistinctMessages) {
  for (const auto& info : protocol::instruments()) {
    EXPECT_EQ(hub.State(info.id), TInstrumentHub::kClosed);
    EXPECT_FALSE(hub.Checked(info.id));
  }
  EXPECT_NE(hub.Message(Instrument::Ruler), hub.Message(Instrument::Pencil));
  // 0x0400 is below every id the fake registers, so the hub reports it as not handled.
  EXPECT_FALSE(hub.DefaultHandler(0x0400, 1, 0));
}

TEST_F(Hub, StatesMapFromTheWireAndTheRulerRelaysEveryReport) {
  m.running = {{"TFRegle", kRuler}, {"TFCrayon", kPencil}, {"TFEquerre", kSquare}};
  hub.WakeInstruments();
  m.log.clear();
  // Each ruler report is relayed as a post to the pencil (22) and then to the set square (33),
  // with w 1 and the ruler's wire value in l; the ruler itself gets nothing.
  report(Instrument::Ruler, 1);
  EXPECT_EQ(hub.State(Instrument::Ruler), TInstrumentHub::kActive);
  EXPECT_TRUE(hub.Checked(Instrument::Ruler));
  report(Instrument::Ruler, 2);  // minimised: still checked
  EXPECT_EQ(hub.State(Instrument::Ruler), TInstrumentHub::kMinimised);
  EXPECT_TRUE(hub.Checked(Instrument::Ruler));
  report(Instrument::Ruler, 7);  // unknown: unchanged, relayed as received
  EXPECT_EQ(hub.State(Instrument::Ruler), TInstrumentHub::kMinimised);
  report(Instrument::Ruler, 0);  // closed by its own button
  EXPECT_FALSE(hub.Checked(Instrument::Ruler));
  EXPECT_EQ(m.log,
            (std::vector<std::string>{"post 22 1,1", "post 33 1,1", "post 22 1,2", "post 33 1,2",
                                      "post 22 1,7", "post 33 1,7", "post 22 1,0", "post 33 1,0"}));
}

TEST_F(Hub, RecordsCountOnlyFromActiveInstrumentsAndShortOnesAreDropped) {
  protocol::PencilRecord r{0xFF, 3, {100, 200}, 'D'};
  std::vector<uint8_t> bytes = protocol::encode(r);
  hub.WMCopyData(2, bytes);  // the pencil is closed
  EXPECT_TRUE(pencilRecords.empty());
  m.running = {{"TFCrayon", kPencil}};
  hub.WakeInstruments();
  report(Instrument::Pencil, 1);
  hub.WMCopyData(2, bytes);
  ASSERT_EQ(pencilRecords.size(), 1u);
  EXPECT_EQ(pencilRecords[0], r);
  // A buffer one byte short of an encoded pencil record is dropped, as are codes 0 and 5, which
  // are not the pencil code 2.
  bytes.pop_back();
  hub.WMCopyData(2, bytes);  // 16 bytes
  hub.WMCopyData(0, protocol::encode(r));
  hub.WMCopyData(5, protocol::encode(r));
  EXPECT_EQ(pencilRecords.size(), 1u);
  // A minimised pencil no longer counts as active, so its records are dropped too.
  report(Instrument::Pencil, 2);
  hub.WMCopyData(2, protocol::encode(r));
  EXPECT_EQ(pencilRecords.size(), 1u);
}

TEST_F(Hub, CheckingThePencilResynchronisesItInOrder) {
  rulerAndSquareActive();
  m.running["TFCrayon"] = kPencil;
  // The pencil answers the wake request by reporting active, inside the send.
  m.onSend = [this](uint64_t to, int64_t w) {
    if (to == kPencil && w == protocol::kRequestWake) report(Instrument::Pencil, 1);
  };
  // The nested active report triggers one wake round and resync. Inside that round the send to the
  // pencil reports active again, which changes nothing, so only one nested round appears in the
  // log.
  hub.Crayon1Click();
  EXPECT_TRUE(hub.Checked(Instrument::Pencil));
  // Resync sequence: the ruler's state posted to the pencil, the stored corner record (first byte
  // 0) to the pencil and square, a post to the pencil with w 3, and a 24-byte code-3 record to it.
  const std::vector<std::string> resync{"post 22 1,1", "record 22 code 1 32 zero",
                                        "record 33 code 1 32 zero", "post 22 3,1",
                                        "record 22 code 3 24 zero"};
  std::vector<std::string> expected{"start Crayon.exe", "send 22 99,0"};
  // Inside the wake: the pencil turned active, which wakes everyone and re-sends.
  expected.insert(expected.end(), {"send 11 99,0", "send 33 99,0", "send 22 99,0"});
  expected.insert(expected.end(), resync.begin(), resync.end());
  // Then the menu click's own steps.
  expected.insert(expected.end(), resync.begin(), resync.end());
  EXPECT_EQ(m.log, expected);
  // No dialog is shown, because the instrument answered.
  EXPECT_TRUE(dialogs.calls().empty());
}

TEST_F(Hub, AMissingProgramLeavesTheItemUnchecked) {
  // programsExist is still true, yet the ruler never enters running, so nothing is sent after the
  // start and the item stays unchecked.
  hub.Rgle1Click();
  EXPECT_EQ(m.log, (std::vector<std::string>{"start regle.exe"}));
  EXPECT_FALSE(hub.Checked(Instrument::Ruler));
  EXPECT_EQ(hub.State(Instrument::Ruler), TInstrumentHub::kClosed);
}

// The pupil is told which program did not come, whether it is missing or never showed its
// window; the item stays unchecked either way.
TEST_F(Hub, AnInstrumentThatDoesNotStartIsNamedInAMessage) {
  struct Case {
    void (TInstrumentHub::*click)();
    Instrument which;
    bool exists;
    const char* text;
  };
  const Case cases[] = {
      {&TInstrumentHub::Rgle1Click, Instrument::Ruler, false,
       "Le programme « Règle » est introuvable."},
      {&TInstrumentHub::Crayon1Click, Instrument::Pencil, false,
       "Le programme « Crayon » est introuvable."},
      {&TInstrumentHub::Equerre1Click, Instrument::SetSquare, false,
       "Le programme « Équerre » est introuvable."},
      {&TInstrumentHub::Compas1Click, Instrument::Compass, false,
       "Le programme « Compas » est introuvable."},
      {&TInstrumentHub::Rapporteur1Click, Instrument::Protractor, false,
       "Le programme « Rapporteur » est introuvable."},
      {&TInstrumentHub::Rgle1Click, Instrument::Ruler, true,
       "Le programme « Règle » ne répond pas."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    platform::ScriptedDialogs told;
    // A fresh dialogs object per case makes the one-message count hold for that case alone.
    platform::setDialogs(&told);
    m.programsExist = c.exists;
    (hub.*c.click)();
    EXPECT_FALSE(hub.Checked(c.which));
    EXPECT_EQ(hub.State(c.which), TInstrumentHub::kClosed);
    const auto messages = told.callsOf("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, c.text);
  }
  // Reinstalls the fixture's dialogs so the global no longer holds the address of told, which ends
  // with each iteration.
  platform::setDialogs(&dialogs);
}

TEST_F(Hub, UncheckingPostsCloseAndTheStateWaitsForTheAnswer) {
  rulerAndSquareActive();
  hub.Equerre1Click();  // unchecks
  EXPECT_FALSE(hub.Checked(Instrument::SetSquare));
  // Unchecking only posts the close; the state stays active until the instrument reports 0.
  EXPECT_EQ(hub.State(Instrument::SetSquare), TInstrumentHub::kActive);
  EXPECT_EQ(m.log, (std::vector<std::string>{"post 33 100,0"}));
  EXPECT_TRUE(dialogs.calls().empty());
  report(Instrument::SetSquare, 0);
  EXPECT_EQ(hub.State(Instrument::SetSquare), TInstrumentHub::kClosed);
}

TEST_F(Hub, RulerCornersGoToTheActiveOnesAndThePencilPositionToEveryKnownWindow) {
  rulerAndSquareActive();
  protocol::RulerCorners c{{{{1, 2}, {3, 4}, {5, 6}, {7, 8}}}};
  hub.WMCopyData(1, protocol::encode(c));
  EXPECT_EQ(hub.RulerCorners(), protocol::encode(c));
  // Only the set square receives the corners: the ruler sent them and the pencil is not running.
  EXPECT_EQ(m.log, (std::vector<std::string>{"record 33 code 1 32"}));
  m.log.clear();
  hub.RelayPencilPosition({0, 0, {9, 9}, 'x'});
  // Pencil positions go to the ruler and the square as 8-byte code-2 records, even though the
  // pencil itself is absent.
  EXPECT_EQ(m.log, (std::vector<std::string>{"record 11 code 2 8", "record 33 code 2 8"}));
  m.log.clear();
  hub.FormClose();
  // Closing the form posts the close to each running instrument, ruler first, then square.
  EXPECT_EQ(m.log, (std::vector<std::string>{"post 11 100,0", "post 33 100,0"}));
}

}  // namespace
