#pragma once

#include <QDate>
#include <QString>

#include <memory>

class QDialog;
class QPushButton;
class QWidget;
class ScriptedPrompter;
struct ShellWindow;

// The day and the week report as the window's header buttons open them, and
// what their saves leave: the shared steps of their tests. The checks use
// QCOMPARE and QVERIFY; after one the caller returns when
// QTest::currentTestFailed().
namespace report_saving {

// The window on real storage at 18:00 of `today`, questions answered by
// script, in the dark or the light look.
std::unique_ptr<ShellWindow> report_window(const QDate &today, bool dark = false);

// The preview's button `name` ("btn_html", "btn_pdf", "btn_close").
QPushButton *button(QDialog &dialog, const char *name);

// A preview used the way a user saves it twice in each form: opened, its
// text read, "btn_html" clicked twice and "btn_pdf" twice (each save's file
// chooser answered by the script), then closed with "btn_close".
struct PreviewPlay
{
    QString shown_text;
    bool open_throughout = true; // the preview stayed open across the saves
};
PreviewPlay save_twice_each(QDialog &dialog);

// The four file choosers of those saves, in order: two titled `html_title`
// proposing `html_name` ("HTML (*.html)"), two titled "Сохранить PDF"
// proposing `pdf_name` ("PDF (*.pdf)"), each over `preview`.
void check_choosers(const ScriptedPrompter &script, const QString &html_title, const QString &html_name,
                    const QString &pdf_name, const QWidget *preview);

// The one information box of the saves: "Успех" / `text`, over `window`.
void check_success_box(const ScriptedPrompter &script, const QString &text, const QWidget *window);

// A save into `path` that failed: one warning naming the path, no success
// box, no log line of a save, and no file.
void check_failed_save(ShellWindow &w, const QString &path);

// A finished session of 30 minutes at 17:00 of 10 March 2025 waiting in
// the write buffer, and a running session of ten minutes in the editor.
void buffer_one_and_run_one(ShellWindow &w);

} // namespace report_saving
