#include "support/report_saving.h"

#include "core/data_manager.h"
#include "core/tracker.h"
#include "support/scripted_prompter.h"
#include "support/shell_window.h"
#include "support/storage_support.h"
#include "ui/app_context.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

namespace report_saving {

std::unique_ptr<ShellWindow> report_window(const QDate &today, bool dark)
{
    auto w = std::make_unique<ShellWindow>(ShellWindow::Options{true, {}, nullptr, /*real_classifier=*/true});
    w->storage->set_reference_date(today);
    w->fakes.clock.advance(9 * 3600);
    w->context->set_theme(dark);
    w->script();
    return w;
}

QPushButton *button(QDialog &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}

PreviewPlay save_twice_each(QDialog &dialog)
{
    PreviewPlay play;
    dialog.open();
    play.shown_text = dialog.findChild<QTextEdit *>()->toPlainText();
    for (const char *name : {"btn_html", "btn_html", "btn_pdf", "btn_pdf"}) {
        QTest::mouseClick(button(dialog, name), Qt::LeftButton);
        play.open_throughout = play.open_throughout && dialog.isVisible();
    }
    QTest::mouseClick(button(dialog, "btn_close"), Qt::LeftButton);
    return play;
}

void check_choosers(const ScriptedPrompter &script, const QString &html_title, const QString &html_name,
                    const QString &pdf_name, const QWidget *preview)
{
    const auto saves = script.asked_of(QStringLiteral("save"));
    QCOMPARE(saves.size(), std::size_t(4));
    for (std::size_t i = 0; i < saves.size(); ++i) {
        const bool pdf = i >= 2;
        QCOMPARE(saves[i].title, pdf ? QStringLiteral("Сохранить PDF") : html_title);
        QCOMPARE(saves[i].text, pdf ? pdf_name : html_name);
        QCOMPARE(saves[i].choices, QStringList{pdf ? QStringLiteral("PDF (*.pdf)") : QStringLiteral("HTML (*.html)")});
        QCOMPARE(saves[i].parent, preview);
    }
}

void check_success_box(const ScriptedPrompter &script, const QString &text, const QWidget *window)
{
    const auto boxes = script.asked_of(QStringLiteral("information"));
    QCOMPARE(boxes.size(), std::size_t(1));
    QCOMPARE(boxes[0].title, QStringLiteral("Успех"));
    QCOMPARE(boxes[0].text, text);
    QCOMPARE(boxes[0].parent, window);
}

void check_failed_save(ShellWindow &w, const QString &path)
{
    ScriptedPrompter &script = w.script();
    const auto warnings = script.asked_of(QStringLiteral("warning"));
    QCOMPARE(warnings.size(), std::size_t(1));
    QVERIFY2(warnings[0].text.contains(QDir::toNativeSeparators(path)), qPrintable(warnings[0].text));
    QVERIFY(script.asked_of(QStringLiteral("information")).empty());
    QCOMPARE(w.log_lines().filter(QStringLiteral("сохранён")), QStringList());
    QVERIFY(!QFile::exists(path));
}

void buffer_one_and_run_one(ShellWindow &w)
{
    w.storage->add_session_data(make_session_record(QStringLiteral("2025-03-10T17:00:00"), 1800));
    QCOMPARE(w.storage->buffered_count(), std::size_t(1));
    w.fakes.show("code.exe", "main.cpp — Tempovia", 42);
    w.engine->start_tracking();
    w.engine->check_window_change();
    w.fakes.clock.advance(600);
    w.engine->check_window_change();
    QVERIFY(w.engine->get_current_stats().current_session.has_value());
}

} // namespace report_saving
