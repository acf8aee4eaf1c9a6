#include <QApplication>
#include <cstdio>

#include "platform/Session.h"
#include "platform/Translations.h"
#include "ruler/Unit1.h"

int main(int argc, char** argv) {
  if (!platform::hasGraphicalSession()) {
    std::fputs(
        "La règle graduée a besoin d'une session graphique : aucun affichage n'est disponible.\n",
        stderr);
    return 1;
  }
  QApplication app(argc, argv);
  // The application title; a display name would be appended to every window caption.
  QApplication::setApplicationName("La règle graduée");
  const auto qtFrench = platform::installQtFrench();
  TFRegle window;
  window.showFullScreen();
  return app.exec();
}
