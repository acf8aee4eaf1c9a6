// The folder the programs run from, as built and as installed: the sheet finds the ruler and its
// help page beside itself.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/Messaging.h"
#include "platform/Shell.h"

namespace {

TEST(Layout, TheProgramsAndTheHelpShareOneFolder) {
  const QDir bin = QFileInfo(SHEET_PROGRAM).absoluteDir();
  EXPECT_EQ(QFileInfo(RULER_PROGRAM).absoluteDir(), bin);
  EXPECT_EQ(QFileInfo(DOC_TOOL).absoluteDir(), bin);
  EXPECT_TRUE(QFileInfo(bin.filePath("aide/index.htm")).isFile());
}

// Read offline, the page must find every picture, style sheet and page it names beside it.
TEST(Layout, EveryFileTheHelpPageNamesIsThere) {
  const QDir help(QFileInfo(SHEET_PROGRAM).absoluteDir().filePath("aide"));
  QFile page(help.filePath("index.htm"));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(page.readAll());
  const QRegularExpression named(R"re((?:src|href)\s*=\s*"([^"#]*)")re");
  int pictures = 0;
  for (const auto& m : named.globalMatch(html)) {
    const QString target = m.captured(1);
    if (target.isEmpty() || target.contains(':')) continue;  // in-page anchors, URLs
    EXPECT_TRUE(QFileInfo(help.filePath(target)).isFile()) << target.toStdString();
    if (target.endsWith(".png")) ++pictures;
  }
  EXPECT_GT(pictures, 0);
}

// The built ruler starts on its own, shows its window and closes at the sheet's request (on the
// test's private rendezvous folder, which it inherits).
TEST(Layout, TheBuiltRulerStartsAndClosesOnRequest) {
  platform::StartOptions options;
  options.windowClass = "TFRegle";
  options.caption = "RegleVastoplume";
  options.timeoutMs = 10000;
  const platform::StartedProgram ruler = platform::startProgram(RULER_PROGRAM, options);
  ASSERT_GT(ruler.pid, 0);
  ASSERT_NE(ruler.window, 0u);
  EXPECT_TRUE(
      platform::postMessage(ruler.window, platform::registerMessage("CM_KWQRegleMessage"), 100, 0));
  const QDeadlineTimer deadline(10000);
  while (platform::isWindow(ruler.window) && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  const bool closed = !platform::isWindow(ruler.window);
  if (!closed) ::kill(pid_t(ruler.pid), SIGKILL);
  EXPECT_TRUE(closed);
}

}  // namespace
