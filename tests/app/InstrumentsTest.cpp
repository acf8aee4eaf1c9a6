// The sheet's window against scripted instrument programs in other processes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "platform/ScriptedDialogs.h"
#include "protocol/Protocol.h"
#include "sheet/app/uZeridaz.h"
#include "sheet/layers/uChangeRecorder.h"
#include "sheet/layers/uSauve.h"

using platform::TPoint;

namespace {

// Lower-case hex, two digits per byte with the high nibble first, e.g. {0x0f, 0xa0} gives "0fa0";
// record bytes are written into peer scripts in this form.
std::string hex(const std::vector<uint8_t>& bytes) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (uint8_t b : bytes) {
    s += d[b >> 4];
    s += d[b & 15];
  }
  return s;
}

template <class F>
bool waitFor(F&& done, int ms = 8000) {
  // Pumps the event loop in waits of up to 20 ms until done holds or ms pass; the final call lets
  // a condition met on the last pass still count.
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  return done();
}

// Keeps only the kind byte of each change, so tests can assert how many changes of which kind the
// sheet recorded.
struct Kinds : TChangeRecorder {
  std::vector<int> kinds;
  void RecordChange(uint8_t kind, TPage&) override { kinds.push_back(kind); }
};

// The sheet's real window in this process and peers started as separate programs, on the
// private rendezvous folder of the test main.
struct Instruments : ::testing::Test {
  std::unique_ptr<TFZeridazKWZ> sheet;
  std::vector<std::unique_ptr<QProcess>> peers;
  QTemporaryDir work;
  Kinds journal;

  void SetUp() override {
    sheet = std::make_unique<TFZeridazKWZ>();
    // A fixed panel size keeps page coordinates, and the screen points computed from them, the
    // same on every run.
    sheet->Layout().Panel6->setFixedSize(900, 1200);
    sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    // Runs the activation handler directly when the window has not run it yet.
    if (sheet->FirstActivation) sheet->FormActivate();
    SetChangeRecorder(&journal);
  }
  void TearDown() override {
    // The recorder is detached before the sheet goes, and peers are killed before the sheet is
    // destroyed so none is left sending to a destroyed window.
    SetChangeRecorder(nullptr);
    for (auto& p : peers) {
      p->kill();
      p->waitForFinished(2000);
    }
    sheet.reset();
  }
  // Starts a peer as `who` with a script; answers its log file.
  QString peer(protocol::Instrument who, const std::string& script) {
    const auto& info = protocol::info(who);
    const QString name = QString::fromUtf8(info.windowClass.data(), int(info.windowClass.size()));
    // Script and log are named after the window class inside the temporary folder, so each peer
    // kind has its own pair.
    const QString scriptPath = work.filePath(name + ".script");
    const QString logPath = work.filePath(name + ".log");
    std::ofstream(scriptPath.toStdString()) << script;
    auto p = std::make_unique<QProcess>();
    p->start(PEER_INSTRUMENT,
             {"--class", name, "--caption",
              QString::fromUtf8(info.caption.data(), int(info.caption.size())), "--message",
              QString::fromUtf8(info.messageName.data(), int(info.messageName.size())), "--log",
              logPath, "--script", scriptPath});
    EXPECT_TRUE(p->waitForStarted(5000));
    peers.push_back(std::move(p));
    return logPath;
  }
  static std::string log(const QString& path) {
    // A file that cannot be opened reads as an empty string, which the polling callers treat as
    // not yet logged.
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll().toStdString();
  }
  // Runs the event loop meanwhile: the peer's sends wait for this process to answer them.
  bool finished(size_t i) {
    return waitFor([&] { return peers[i]->state() == QProcess::NotRunning; });
  }
  TPoint screenOf(TPoint page) {
    // Pencil records carry screen coordinates: the page point is shifted by the first layer's
    // client origin on screen.
    const TPoint o = sheet->FirstLayer()->clientToScreen({0, 0});
    return {o.x + page.x, o.y + page.y};
  }
  std::string pencilLine(TPoint page, char c) {
    // A script line that copies an encoded pencil record, in hex, to the sheet window under code
    // 2.
    return "copy TFZeridazKWZ 2 " +
           hex(protocol::encode(protocol::PencilRecord{0xFF0000, 3, screenOf(page), c})) + "\n";
  }
};

TEST_F(Instruments, APencilStrokeAlongTheRulerBecomesASegment) {
  // Reports the pencil active (wire 1) first; without this the sheet drops the records, as the
  // inactive-pencil test shows.
  std::string script = "send TFZeridazKWZ CM_KWQCrayonMessage 1 0\n";
  script += pencilLine({100, 200}, 'A');
  // Seven points from x 100 to 400 in steps of 50 along y 200, then a final 't' record at the end
  // point.
  for (int x = 100; x <= 400; x += 50) script += pencilLine({x, 200}, 'D');
  script += pencilLine({400, 200}, 't');
  script += "wait 100\nexit\n";
  const QString logPath = peer(protocol::Instrument::Pencil, script);
  TPage* page = sheet->FirstLayer();
  ASSERT_TRUE(waitFor([&] { return !page->Segments.empty(); }));
  EXPECT_TRUE(finished(0));
  ASSERT_EQ(page->Segments.size(), 1u);
  EXPECT_EQ(page->Segments[0]->P1, (TPoint{100, 200}));
  EXPECT_EQ(page->Segments[0]->P2, (TPoint{400, 200}));
  EXPECT_EQ(page->Segments[0]->Color(), 0xFF0000u);
  EXPECT_TRUE(page->Curves.empty());
  // One recorded change, of kind 1, for the whole stroke.
  EXPECT_EQ(journal.kinds, (std::vector<int>{1}));
  EXPECT_TRUE(sheet->Crayon1->isChecked());
}

std::vector<uint8_t> documentBytes(TPage& first) {
  // Serialises the page with an empty document description so that two pages can be compared byte
  // for byte.
  platform::MemoryStream m;
  WriteBlockFile(m, first, TBlockDocument{});
  return m.bytes();
}

// Drawn by a pencil in another process, saved whole to a file, opened again, undone and redone:
// the same document every time.
TEST_F(Instruments, ADrawnDocumentSurvivesSaveOpenUndoAndRedo) {
  // The sheet's own journal replaces the fixture recorder, so undo and redo have entries.
  SetChangeRecorder(&sheet->Journal());
  std::string script = "send TFZeridazKWZ CM_KWQCrayonMessage 1 0\n";
  for (int x = 100; x <= 300; x += 50) script += pencilLine({x, 200}, 'D');
  script += pencilLine({300, 200}, 't');
  // y = 400 + (x % 100) / 2 zigzags: x 100, 150, 200, 250, 300 give y 400, 425, 400, 425, 400, so
  // this stroke becomes a curve while the straight one becomes a segment.
  for (int x = 100; x <= 300; x += 50) script += pencilLine({x, 400 + (x % 100) / 2}, 'T');
  script += pencilLine({300, 400}, 't') + "exit\n";
  peer(protocol::Instrument::Pencil, script);
  ASSERT_TRUE(finished(0));
  TPage* page = sheet->FirstLayer();
  ASSERT_EQ(page->Segments.size(), 1u);
  ASSERT_EQ(page->Curves.size(), 1u);
  const std::vector<uint8_t> drawn = documentBytes(*page);

  const std::string path = work.filePath("dessin.blc").toStdString();
  {
    platform::SaveFile f(path);
    WriteBlockFile(f, *page, TBlockDocument{});
    f.commit();
  }
  platform::Surface panel(900, 1200, platform::clWhite);
  // A separate page on its own white surface, so reading the file does not touch the sheet's
  // layers.
  TPage* opened = TPage::Create(nullptr, &panel);
  // Layer records carry the bounds: the opened page stands where the sheet shows its own.
  opened->SetBounds(page->left(), page->top(), page->width(), page->height());
  {
    platform::FileStream f(path, platform::FileStream::Mode::Read);
    TBlockDocument doc;
    ReadBlockFile(f, *opened, doc);
  }
  EXPECT_EQ(documentBytes(*opened), drawn);
  opened->freeAll();

  // The teachers' tool prints it on a true A4 page.
  QProcess tool;
  const QString pdf = work.filePath("dessin.pdf");
  // The document tool renders the saved file to PDF; its stderr is shown if it fails.
  tool.start(ZERIDAZ_DOC, {"render", QString::fromStdString(path), pdf});
  ASSERT_TRUE(tool.waitForFinished(30000));
  EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  QFile out(pdf);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  // A4 in whole points, as Qt's PDF writer gives the paper.
  const auto box = QRegularExpression(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])")
                       .match(QString::fromLatin1(out.readAll()));
  ASSERT_TRUE(box.hasMatch());
  // 595.28 by 841.89 points is A4; half a point of slack absorbs the writer's rounding.
  EXPECT_NEAR(box.captured(1).toDouble(), 595.28, 0.5);
  EXPECT_NEAR(box.captured(2).toDouble(), 841.89, 0.5);

  ASSERT_TRUE(sheet->Journal().CanUndo());
  // Two undos clear both strokes and leave nothing to undo, so each stroke was exactly one journal
  // entry.
  sheet->Annuler1Click();
  sheet->Annuler1Click();
  EXPECT_TRUE(sheet->FirstLayer()->Segments.empty());
  EXPECT_TRUE(sheet->FirstLayer()->Curves.empty());
  EXPECT_FALSE(sheet->Journal().CanUndo());
  // Redo must restore the same bytes as drawn, not just the same counts.
  sheet->Refaire1Click();
  sheet->Refaire1Click();
  EXPECT_EQ(documentBytes(*sheet->FirstLayer()), drawn);
}

TEST_F(Instruments, RecordsOfAnInactivePencilAreDropped) {
  std::string script = pencilLine({100, 200}, 'D') + pencilLine({300, 200}, 'D') +
                       pencilLine({300, 200}, 't') + "exit\n";
  peer(protocol::Instrument::Pencil, script);
  EXPECT_TRUE(finished(0));
  // One more pass delivers anything the peer queued before exiting.
  QCoreApplication::processEvents();
  EXPECT_TRUE(sheet->FirstLayer()->Segments.empty());
  EXPECT_TRUE(sheet->FirstLayer()->Curves.empty());
}

// The ruler closes by its own button: the item is unchecked and the pencil is told (1, 0).
TEST_F(Instruments, TheRulerClosingUnchecksItAndTellsThePencil) {
  // This pencil peer only waits, so its window stays up to receive the relay.
  const QString pencilLog = peer(protocol::Instrument::Pencil, "wait 6000\n");
  ASSERT_TRUE(waitFor([&] { return platform::findWindow("TFCrayon") != 0; }));
  // The ruler answers the wake request with active, inside the wake loop.
  peer(protocol::Instrument::Ruler,
       "on CM_KWQRegleMessage 99 send sender CM_KWQRegleMessage 1 0\n"
       "wait 300\npost TFZeridazKWZ CM_KWQRegleMessage 0 0\nwait 200\nexit\n");
  ASSERT_TRUE(waitFor([&] { return platform::findWindow("TFRegle") != 0; }));
  // The wake runs synchronously: the ruler's nested active reply is handled before WakeInstruments
  // returns, which is why the checks below hold at once.
  sheet->Hub().WakeInstruments();
  EXPECT_EQ(sheet->Hub().State(protocol::Instrument::Ruler), TInstrumentHub::kActive);
  EXPECT_TRUE(sheet->Rgle1->isChecked());
  // The ruler's later close post (wire 0) arrives through the event loop and unchecks the item.
  ASSERT_TRUE(waitFor([&] { return !sheet->Rgle1->isChecked(); }));
  EXPECT_EQ(sheet->Hub().State(protocol::Instrument::Ruler), TInstrumentHub::kClosed);
  const uint32_t pencilMsg = platform::registerMessage("CM_KWQCrayonMessage");
  // The pencil's log must show the relay w=1 l=0, the same post the fake messenger logs as 1,0.
  ASSERT_TRUE(waitFor([&] {
    return log(pencilLog).find("msg=" + std::to_string(pencilMsg) + " w=1 l=0") !=
           std::string::npos;
  }));
}

// The pencil, set square, compass and protractor programs are not installed: each item says so
// and stays unchecked, through the real menu, shell and messaging.
TEST_F(Instruments, AnInstrumentProgramThatIsNotInstalledIsNamed) {
  platform::ScriptedDialogs told;
  platform::setDialogs(&told);
  const std::pair<QAction*, std::string> items[] = {
      {sheet->Crayon1, "Le programme « Crayon » est introuvable."},
      {sheet->Equerre1, "Le programme « Équerre » est introuvable."},
      {sheet->Compas1, "Le programme « Compas » est introuvable."},
      {sheet->Rapporteur1, "Le programme « Rapporteur » est introuvable."},
  };
  for (const auto& [item, text] : items) {
    item->trigger();
    EXPECT_FALSE(item->isChecked()) << text;
  }
  // Uninstalls told before it goes out of scope; the messages are then read from the object
  // itself.
  platform::setDialogs(nullptr);
  const auto messages = told.callsOf("message");
  // One message per trigger, in the order the items were triggered.
  ASSERT_EQ(messages.size(), std::size(items));
  for (size_t i = 0; i < messages.size(); ++i) EXPECT_EQ(messages[i].text, items[i].second);
}

TEST_F(Instruments, APeerKilledInTheMiddleOfASendDoesNotHangTheSheet) {
  // The peer dies when asked to wake, in the middle of the hub's send.
  peer(protocol::Instrument::Ruler, "on CM_KWQRegleMessage 99 die\nwait 6000\n");
  ASSERT_TRUE(waitFor([&] { return platform::findWindow("TFRegle") != 0; }));
  QElapsedTimer t;
  t.start();
  sheet->Hub().WakeInstruments();
  // The wake must return within 4 seconds, and the dead ruler stays closed rather than being
  // counted as running.
  EXPECT_LT(t.elapsed(), 4000);
  EXPECT_EQ(sheet->Hub().State(protocol::Instrument::Ruler), TInstrumentHub::kClosed);
}

}  // namespace
