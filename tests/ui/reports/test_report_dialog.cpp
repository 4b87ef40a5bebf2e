// The report preview: its widgets found by object name, a read-only page,
// the save buttons leaving it open, the three ways of closing it, and its
// deletion once closed.
#include "support/report_fixture.h"
#include "support/scripted_prompter.h"
#include "ui/app_context.h"
#include "ui/reports/report_dialog.h"

#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

class TestReportDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void preview_window();
    void long_page_with_pictures_opens_at_its_top();
    void saves_keep_it_open_until_closed_data();
    void saves_keep_it_open_until_closed();
};

void TestReportDialog::preview_window()
{
    QWidget window;
    const QString html = QStringLiteral("<html><body><h2>Отчёт</h2><p>Tom &amp; Jerry</p></body></html>");
    const std::unique_ptr<QDialog> dialog(_report_dialog(&window, QStringLiteral("Отчёт дня"), html));
    QCOMPARE(dialog->parentWidget(), &window);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Отчёт дня"));
    QCOMPARE(dialog->size(), QSize(800, 700));
    QVERIFY(!dialog->isVisible());
    QVERIFY(dialog->styleSheet().isEmpty());

    auto *preview = dialog->findChild<QTextEdit *>();
    QVERIFY(preview);
    QVERIFY(preview->isReadOnly());
    QCOMPARE(preview->toPlainText(), QStringLiteral("Отчёт\nTom & Jerry"));
    // Typing changes nothing.
    dialog->show();
    preview->setFocus();
    QTest::keyClicks(preview, QStringLiteral("xyz"));
    QTest::keyClick(preview, Qt::Key_Backspace);
    QCOMPARE(preview->toPlainText(), QStringLiteral("Отчёт\nTom & Jerry"));

    // The page above, the buttons at the right end of the row below it.
    auto *outer = qobject_cast<QVBoxLayout *>(dialog->layout());
    QVERIFY(outer);
    QCOMPARE(outer->itemAt(0)->widget(), preview);
    auto *row = qobject_cast<QHBoxLayout *>(outer->itemAt(1)->layout());
    QVERIFY(row);
    QVERIFY(row->itemAt(0)->spacerItem());
    const std::pair<const char *, const char *> buttons[] = {
        {"btn_html", "Сохранить HTML"}, {"btn_pdf", "Сохранить PDF"}, {"btn_close", "Закрыть"}};
    int i = 1;
    for (const auto &[name, text] : buttons) {
        auto *button = dialog->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        QCOMPARE(button->text(), QString::fromUtf8(text));
        QCOMPARE(row->itemAt(i++)->widget(), button);
    }
    QCOMPARE(dialog->findChild<QPushButton *>("btn_close")->geometry().right(), preview->geometry().right());

    // An empty report gives an empty page.
    const std::unique_ptr<QDialog> empty(_report_dialog(nullptr, QStringLiteral("Отчёт"), QString()));
    QCOMPARE(empty->findChild<QTextEdit *>()->toPlainText(), QString());
}

void TestReportDialog::long_page_with_pictures_opens_at_its_top()
{
    QImage strip(1000, 80, QImage::Format_RGB32);
    strip.fill(QColor("#10b981"));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    strip.save(&buffer, "PNG");
    QString html = QStringLiteral("<html><body>");
    for (int day = 0; day < 7; ++day)
        html += QStringLiteral("<h2>День %1</h2><img src='data:image/png;base64,").arg(day)
                + QString::fromLatin1(png.toBase64()) + QStringLiteral("' width='650'>");
    html += QStringLiteral("</body></html>");
    const std::unique_ptr<QDialog> dialog(_report_dialog(nullptr, QStringLiteral("Отчёт за неделю"), html));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto *preview = dialog->findChild<QTextEdit *>();
    QVERIFY(preview->verticalScrollBar()->maximum() > 0);
    QCOMPARE(preview->verticalScrollBar()->value(), 0);
    // The pictures are drawn: the page shows the strip's green.
    const QImage page = preview->viewport()->grab().toImage();
    bool green = false;
    for (int y = 0; y < page.height() && !green; ++y)
        green = page.pixelColor(page.width() / 2, y) == QColor("#10b981");
    QVERIFY(green);
}

void TestReportDialog::saves_keep_it_open_until_closed_data()
{
    QTest::addColumn<QString>("close_by");
    QTest::addColumn<int>("result");
    QTest::newRow("Закрыть") << "button" << int(QDialog::Accepted);
    QTest::newRow("Escape") << "escape" << int(QDialog::Rejected);
    QTest::newRow("title bar") << "close" << int(QDialog::Rejected);
}

void TestReportDialog::saves_keep_it_open_until_closed()
{
    QFETCH(QString, close_by);
    QFETCH(int, result);
    ReportFixture f;
    QStringList saves;
    QPointer<QDialog> shown;
    bool open_after_saves = false;
    f.script->answer_dialog([&](QDialog &dialog) -> std::optional<int> {
        shown = &dialog;
        dialog.open();
        for (const char *name : {"btn_html", "btn_pdf", "btn_html"})
            QTest::mouseClick(dialog.findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
        open_after_saves = dialog.isVisible() && dialog.result() == 0;
        if (close_by == QLatin1String("button"))
            QTest::mouseClick(dialog.findChild<QPushButton *>("btn_close"), Qt::LeftButton);
        else if (close_by == QLatin1String("escape"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        return std::nullopt;
    });
    int answered = -1;
    const auto recorder = [&](const char *what) {
        return [&saves, what, &shown](QWidget *dialog) {
            QCOMPARE(dialog, shown.data());
            saves << QString::fromLatin1(what);
        };
    };
    run_report_preview(*f.context, QStringLiteral("Отчёт дня"), QStringLiteral("<p>x</p>"), recorder("html"),
                       recorder("pdf"));
    QCOMPARE(saves, (QStringList{"html", "pdf", "html"}));
    QVERIFY(open_after_saves);
    QVERIFY(shown);
    QVERIFY(!shown->isVisible());
    answered = shown->result();
    QCOMPARE(answered, result);
    QCOMPARE(shown->parentWidget(), &f.window);
    QCOMPARE(f.script->asked_of("dialog").size(), std::size_t(1));
    QCOMPARE(f.script->asked_of("dialog")[0].title, QStringLiteral("Отчёт дня"));
    // Deleted once control is back in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(shown.isNull());
}

QTEST_MAIN(TestReportDialog)
#include "test_report_dialog.moc"
