// The default prompter asks with Qt's own dialogs: what the user does in
// them is what the caller gets back.
#include "ui/prompter.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Runs `act` on the next modal widget (or popup menu) that opens.
void on_next_modal(std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        QWidget *w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        if (!w)
            return;
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start(20);
}

} // namespace

class TestPrompter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void message_boxes_answer_the_button_pressed_data();
    void message_boxes_answer_the_button_pressed();
    void inputs_answer_nothing_when_cancelled();
    void menu_answers_the_chosen_entry();
    void menu_separates_groups_of_entries();
    void notify_does_not_wait();
    void rich_box_reads_its_markup();
    void inputs_are_wide_enough_for_their_title_data();
    void inputs_are_wide_enough_for_their_title();
};

void TestPrompter::message_boxes_answer_the_button_pressed_data()
{
    QTest::addColumn<int>("press"); // a button, or -1 for Escape
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << int(QMessageBox::Yes);
    QTest::newRow("No") << int(QMessageBox::No) << int(QMessageBox::No);
    QTest::newRow("Escape is Cancel") << -1 << int(QMessageBox::Cancel);
}

void TestPrompter::message_boxes_answer_the_button_pressed()
{
    QFETCH(int, press);
    QFETCH(int, answer);
    Prompter prompter;
    QWidget window;
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    on_next_modal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        format = box->textFormat();
        if (press < 0)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(QMessageBox::StandardButton(press))->click();
    });
    const auto got = prompter.question(&window, QStringLiteral("Закрытие"), QStringLiteral("<b>Свернуть</b> в трей?"),
                                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(int(got), answer);
    QCOMPARE(title, QStringLiteral("Закрытие"));
    // Outside names may stand in the text: it is shown as it is.
    QCOMPARE(text, QStringLiteral("<b>Свернуть</b> в трей?"));
    QCOMPARE(format, Qt::PlainText);
}

void TestPrompter::inputs_answer_nothing_when_cancelled()
{
    Prompter prompter;
    on_next_modal([](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        QVERIFY(dialog);
        dialog->setTextValue(QStringLiteral("слово"));
        dialog->accept();
    });
    QCOMPARE(prompter.text(nullptr, QStringLiteral("Автоматизация проекта"), QStringLiteral("Ключевое слово:"),
                           QStringLiteral("заголовок")),
             std::optional<QString>(QStringLiteral("слово")));

    on_next_modal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    QCOMPARE(prompter.item(nullptr, QStringLiteral("Изменить"), QStringLiteral("Категория:"),
                           {QStringLiteral("a"), QStringLiteral("b")}),
             std::optional<QString>());

    // The password field hides what is typed.
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    on_next_modal([&](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        echo = dialog->textEchoMode();
        dialog->setTextValue(QStringLiteral("secret"));
        dialog->accept();
    });
    QCOMPARE(prompter.password(nullptr, QStringLiteral("Пароль"), QStringLiteral("Пароль:")),
             std::optional<QString>(QStringLiteral("secret")));
    QCOMPARE(echo, QLineEdit::Password);
}

void TestPrompter::menu_answers_the_chosen_entry()
{
    Prompter prompter;
    QWidget window;
    const QStringList entries = {QStringLiteral("разработка"), QStringLiteral("видео"), QStringLiteral("R&D")};
    QStringList bold;
    QStringList shown;
    QString sheet;
    on_next_modal([&](QWidget *w) {
        auto *menu = qobject_cast<QMenu *>(w);
        QVERIFY(menu);
        sheet = menu->styleSheet();
        for (QAction *a : menu->actions()) {
            // What the menu draws: the text without its shortcut marks.
            shown << a->iconText();
            if (a->font().bold())
                bold << a->iconText();
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(2)).center());
    });
    QCOMPARE(prompter.menu(&window, QPoint(100, 100), entries, 1, QStringLiteral("QMenu { border: 1px; }")),
             std::optional<int>(2));
    QCOMPARE(bold, QStringList{QStringLiteral("видео")});
    // A user's name with "&" keeps it.
    QCOMPARE(shown, entries);
    QCOMPARE(sheet, QStringLiteral("QMenu { border: 1px; }"));

    on_next_modal([](QWidget *w) { w->close(); });
    QCOMPARE(prompter.menu(&window, QPoint(100, 100), entries), std::optional<int>());
}

void TestPrompter::menu_separates_groups_of_entries()
{
    Prompter prompter;
    QWidget window;
    const QStringList entries = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    QStringList shown; // "-" for a separator
    on_next_modal([&](QWidget *w) {
        auto *menu = qobject_cast<QMenu *>(w);
        QVERIFY(menu);
        for (QAction *a : menu->actions())
            shown << (a->isSeparator() ? QStringLiteral("-") : a->iconText());
        // "c", below the first separator, answers its own index among the entries.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(3)).center());
    });
    QCOMPARE(prompter.menu(&window, QPoint(100, 100), entries, -1, QString(), {0, 2}), std::optional<int>(2));
    QCOMPARE(shown, QStringList({"a", "-", "b", "c", "-", "d"}));
}

void TestPrompter::notify_does_not_wait()
{
    Prompter prompter;
    QWidget window;
    window.show();
    prompter.notify(&window, QStringLiteral("Фокус завершен"), QStringLiteral("Отличная работа!"));
    // Returned at once, with the box open over the window.
    auto *box = window.findChild<QMessageBox *>();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QCOMPARE(box->text(), QStringLiteral("Отличная работа!"));
    QPointer<QMessageBox> guard(box);
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(guard.isNull()); // deleted once closed
}

void TestPrompter::rich_box_reads_its_markup()
{
    Prompter prompter;
    QWidget window;
    const QString shots = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR");
    for (const bool dark : {true, false}) {
        apply_theme(*qApp, dark);
        Qt::TextFormat format = Qt::AutoText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString shown;
        on_next_modal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            format = box->textFormat();
            icon = box->icon();
            // What the label draws: the text of its document, no tags.
            auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            QTextDocument document;
            document.setHtml(label->text());
            shown = document.toPlainText();
            if (!shots.isEmpty())
                box->grab().save(shots + QStringLiteral("/rich_question_%1.png").arg(dark ? "dark" : "light"));
            box->button(QMessageBox::Cancel)->click();
        });
        const auto answer = prompter.rich_box(
            &window, QMessageBox::Warning, QStringLiteral("Внимание! Безвозвратное удаление"),
            QStringLiteral("Удалить историю с <b>2026-12-20</b> по <b>") + QStringLiteral("<2026>").toHtmlEscaped()
                + QStringLiteral("</b>?<br><br>⚠️ <i>Это действие нельзя отменить.</i>"),
            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
        QCOMPARE(answer, QMessageBox::Cancel);
        QCOMPARE(format, Qt::RichText);
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(shown, QStringLiteral("Удалить историю с 2026-12-20 по <2026>?\n\n⚠️ Это действие нельзя отменить."));
    }
}

void TestPrompter::inputs_are_wide_enough_for_their_title_data()
{
    QTest::addColumn<bool>("choice"); // an item choice, else a line of text
    QTest::addColumn<QString>("title");
    QTest::newRow("journal's project binding") << true << "Привязка к проекту";
    QTest::newRow("long title over a short label") << false << "Автоматизация проекта: ключевое слово окна";
}

void TestPrompter::inputs_are_wide_enough_for_their_title()
{
    QFETCH(bool, choice);
    QFETCH(QString, title);
    Prompter prompter;
    int width = 0;
    int needed = 0;
    on_next_modal([&](QWidget *w) {
        width = w->width();
        // The title's text in the dialog's font and room for the frame's buttons.
        needed = w->fontMetrics().horizontalAdvance(title) + 100;
        qobject_cast<QDialog *>(w)->reject();
    });
    if (choice)
        prompter.item(nullptr, title, QStringLiteral("Проект:"), {QStringLiteral("A"), QStringLiteral("B")});
    else
        prompter.text(nullptr, title, QStringLiteral("Слово:"));
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 px for a title of %2 px").arg(width).arg(needed)));
}

QTEST_MAIN(TestPrompter)
#include "test_prompter.moc"
