// What the programs check and install before their first window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>
#include <map>
#include <string>

#include "platform/Session.h"
#include "platform/Translations.h"

namespace {

// The lookup lambda returns an empty string for a missing name, so an absent variable and one set
// to "" look the same to hasGraphicalSession; in these cases only a non-empty DISPLAY,
// WAYLAND_DISPLAY or QT_QPA_PLATFORM gives true.
TEST(Session, AWindowNeedsADisplayOrAChosenPlatform) {
  struct Case {
    std::map<std::string, std::string> env;
    bool graphical;
  };
  const Case cases[] = {
      {{}, false},
      {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false},
      {{{"HOME", "/home/eleve"}, {"XDG_SESSION_TYPE", "tty"}}, false},
      {{{"DISPLAY", ":0"}}, true},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
      {{{"QT_QPA_PLATFORM", "offscreen"}}, true},
  };
  for (const Case& c : cases) {
    const auto lookup = [&](const char* name) {
      const auto it = c.env.find(name);
      return it == c.env.end() ? std::string() : it->second;
    };
    std::string shown;
    // The environment is printed as "K=V " pairs so a failed expectation shows which case it came
    // from.
    for (const auto& [k, v] : c.env) shown += k + "=" + v + " ";
    EXPECT_EQ(platform::hasGraphicalSession(lookup), c.graphical) << shown;
  }
}

// A new button box is built on each call so the Yes text reflects whatever translator is installed
// at that moment.
std::string yesText() {
  QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No);
  return box.button(QDialogButtonBox::Yes)->text().toStdString();
}

// Qt's standard buttons and dialogs speak French while the translator lives, and only then.
TEST(Translations, QtsOwnTextsAreFrenchWhileInstalled) {
  const std::string before = yesText();
  {
    // The returned handle keeps the translator installed; leaving the block destroys it, and the
    // last expectations show the English texts come back.
    const auto french = platform::installQtFrench();
    ASSERT_NE(french, nullptr) << "qtbase_fr.qm is missing: scripts/setup.sh installs it";
    EXPECT_EQ(yesText(), "&Oui");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Open"), "Ouvrir");
  }
  EXPECT_EQ(yesText(), before);
  // Guards against a run already in French, which would make the restore check prove nothing.
  EXPECT_NE(before, "&Oui");
}

}  // namespace
