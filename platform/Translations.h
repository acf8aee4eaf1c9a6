#pragma once
// Qt's own texts (file, print, font and colour dialogs, standard buttons) in French whatever the
// desktop's language, like the rest of the interface.
#include <QTranslator>
#include <memory>

namespace platform {

// Installs Qt's French translations in the application; they stay as long as the answer lives.
// nullptr when they are not installed on this machine: Qt's texts then stay in English.
std::unique_ptr<QTranslator> installQtFrench();

}  // namespace platform
