// The sheet's main window with its work area forced to a given size, shown and activated
// once, for the tests that drive the window itself.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "platform/Screen.h"
#include "sheet/app/uZeridaz.h"
#include "sheet/overlays/UGrille.h"

namespace testsupport {

struct SheetWindow {
  std::unique_ptr<TFZeridazKWZ> w;
  int pageW = PageWidthPx(platform::screenPixelsPerInch());
  int pageH = PageHeightPx(platform::screenPixelsPerInch());

  void open(int panelW, int panelH) {
    w = std::make_unique<TFZeridazKWZ>();
    w->Layout().Panel6->setFixedSize(panelW, panelH);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->FormActivate();
  }
  TPage* page() { return w->FirstLayer(); }
};

}  // namespace testsupport
