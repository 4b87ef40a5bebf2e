#pragma once

class QCoreApplication;

// Puts Qt's own Russian translation on the application (qtbase_ru from Qt's
// translations folder): the standard buttons of message boxes ("Да", "Нет",
// "Отмена"), the file dialogs and the other texts Qt writes itself then read
// in Russian like the rest of the window, whatever the system's locale.
// Answers false, with a warning in the log, when the translation is missing
// (Qt's English texts stay).
bool install_qt_translations(QCoreApplication &app);
