#include "uPrint.h"

#include "platform/Dialogs.h"
#include "platform/Screen.h"
#include "sheet/layers/uImpression.h"

TPrintCommand::~TPrintCommand() = default;

void TPrintCommand::Imprimer1Click() {
  if (!printer_) printer_ = platform::SystemPrinter::create();
  platform::SystemPrinter* printer = printer_.get();
  const bool landscape = deps_.orientation() == 1;
  // The dialog shows the paper as it will print; the page's orientation holds whatever is
  // picked there.
  printer->setLandscape(landscape);
  if (!printer->choose("Imprimer")) return;
  try {
    PrintPage(*printer, deps_.firstLayer(), deps_.paperImage(), landscape,
              platform::screenPixelsPerInch());
  } catch (const platform::PrintError& e) {
    platform::dialogs().error(e.what());
  }
}
