#pragma once

#include "support/analytics_fixture.h"
#include "support/engine_fakes.h"
#include "support/recording_shell.h"
#include "support/temp_appdata.h"

#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class AppContext;
class ConfigManager;
class DataManager;
class DataManagerTrackerStorage;
class MLCategoryClassifier;
class ScriptedPrompter;

// The reports over real settings, storage and rules (the default categories)
// in a temporary data folder, without the main window: a scripted prompter
// and a recording frame whose window is a plain widget. The engine's clock,
// and storage's "today", stand at 17:30 of `today`.
struct ReportFixture
{
    static inline const QDate kToday{2025, 3, 12}; // a Wednesday

    explicit ReportFixture(const QDate &today = kToday, bool dark = false);
    ~ReportFixture();

    QString db() const;

    QDate today;
    TempAppData env;
    std::unique_ptr<ConfigManager> config;
    EngineFakes fakes;
    std::unique_ptr<DataManager> storage;
    std::unique_ptr<DataManagerTrackerStorage> adapter;
    std::unique_ptr<MLCategoryClassifier> classifier;
    std::unique_ptr<Tempovia> engine;
    std::unique_ptr<AppContext> context;
    QWidget window;        // the parent of the reports' dialogs
    RecordingShell shell;  // the log lines and pages asked of the frame
    ScriptedPrompter *script = nullptr; // owned by the context
};

// Reading a report back.
namespace report_probe {

// The summary cards of a preview's document: "title|value attributes|value".
QStringList cards(const QString &html);

// The preview's sections: heading, header cells and body rows.
struct Section
{
    QString heading, header, body;
};
std::vector<Section> sections(const QString &html);

// The standard output of a tool (poppler's pdfinfo, pdftotext, pdfimages),
// or a text saying that it failed.
QString run_tool(const QString &program, const QStringList &args);
// The PDF's text laid out as on its pages.
QString pdf_text(const QString &path);
// The pictures the PDF holds, one line of `pdfimages -list` each.
QStringList pdf_images(const QString &path);
// The number of A4 pages, or -1 when the pages are not A4.
int a4_pages(const QString &path);

// A report picture's Base64 text decoded into its PNG image.
QImage decoded(const QString &base64);

// Copies the file into TEMPOVIA_SHOTS_DIR as `name`, when it is set.
void keep_file(const QString &path, const QString &name);

} // namespace report_probe
