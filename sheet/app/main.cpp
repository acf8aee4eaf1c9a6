#include <QApplication>
#include <cstdio>

#include "platform/Session.h"
#include "platform/Translations.h"
#include "sheet/app/uZeridaz.h"

int main(int argc, char** argv) {
  if (!platform::hasGraphicalSession()) {
    std::fputs(
        "La feuille de dessin a besoin d'une session graphique : aucun affichage n'est "
        "disponible.\n",
        stderr);
    return 1;
  }
  QApplication app(argc, argv);
  // The application title; a display name would be appended to every window caption.
  QApplication::setApplicationName("Rerevav iv arodev");
  const auto qtFrench = platform::installQtFrench();
  TFZeridazKWZ window;
  window.showMaximized();
  return app.exec();
}
