#pragma once

#include <QString>

#include <functional>

class AppContext;
class QDialog;
class QWidget;

// The preview window of a report: the report's HTML in a read-only text
// view (800 x 700 at first) and, at the right end of a row below it, the
// buttons "Сохранить HTML" (`btn_html`), "Сохранить PDF" (`btn_pdf`) and
// "Закрыть" (`btn_close`), found by their object names. It takes the
// application's style sheet; the page itself stays white, as the report is
// drawn for paper. The page is laid out as Qt can draw the report: its
// pictures as resources of the page, standing under their captions, and its
// share bars as tables (report_files, report_text). Answered hidden, no
// button connected; GUI thread.
QDialog *_report_dialog(QWidget *parent, const QString &title, const QString &html);

// Shows a report's preview: the dialog of `_report_dialog` over the window,
// its save buttons running `save_html` and `save_pdf` (each given the dialog,
// the parent of their questions), "Закрыть" accepting it; run modally
// through the prompter and scheduled for deletion once it closed. The saves
// leave the preview open, so one report can be saved several times.
void run_report_preview(AppContext &context, const QString &title, const QString &html,
                        const std::function<void(QWidget *dialog)> &save_html,
                        const std::function<void(QWidget *dialog)> &save_pdf);
