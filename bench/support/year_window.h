#pragma once

#include "support/query_year.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class AppContext;
class ConfigManager;
class DataManager;
class MLCategoryClassifier;
class MainWindow;
class Tempovia;
class ShellActions;
namespace platform {
class FakePlatform;
}

// The program's main window, every page built, over a private copy of the
// synthetic history in a data folder of its own: the settings, the storage
// (encrypted with `password` when one is given), the engine on the fake
// platform backend (installed as the process's services while the window
// lives), the application context and the tracker thread, as start-up builds
// them. The window is shown (1200 x 850) in the stored look.
//
// The exit sequence is kept out: the context's frame is the window with its
// exit_application answered by a counter, so a card that ends the program
// after its work (the switch of encryption) leaves the benchmark running.
struct YearWindow
{
    YearWindow(const SyntheticYear &year, const std::optional<QString> &password);
    ~YearWindow();
    YearWindow(const YearWindow &) = delete;
    YearWindow &operator=(const YearWindow &) = delete;

    QTemporaryDir appdata;
    std::shared_ptr<platform::FakePlatform> platform;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<DataManager> dm;
    std::unique_ptr<MLCategoryClassifier> classifier;
    std::unique_ptr<Tempovia> engine;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<MainWindow> window;
    int exits_asked = 0;

private:
    std::unique_ptr<ShellActions> frame_;
};

// A private copy of the cached history (plain, or encrypted with `password`)
// as "activity_data.db" in the data folder of the current APPDATA; the copy
// may be written.
void place_private_copy(const SyntheticYear &year, const std::optional<QString> &password);
