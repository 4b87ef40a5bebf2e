// The rules page places the data-management and local API cards below the
// settings card, and the settings card's autostart and encryption boxes are
// carried out by the data-management card. With TEMPOVIA_SHOTS_DIR set the
// lower part of the page is written there as rules_page_<look>.png.
#include "platform/fake/fake_platform.h"
#include "support/recording_shell.h"
#include "support/rules_page_fixture.h"
#include "support/scripted_prompter.h"
#include "ui/app_context.h"
#include "ui/dialogs/deep_work_dialog.h"
#include "ui/main_window.h"
#include "ui/pages/data_management_card.h"
#include "ui/pages/local_api_card.h"
#include "ui/pages/rules_page.h"
#include "ui/pages/settings_card.h"
#include "utils/config_manager.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

class TestRulesPageCards : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cards_sit_below_the_settings_card();
    void the_settings_boxes_reach_the_data_card();
    void deep_work_button_opens_its_dialog();
    void page_in_the_look_data();
    void page_in_the_look();
};

void TestRulesPageCards::cards_sit_below_the_settings_card()
{
    RulesPageWindow w;
    RulesPage *page = w.page();
    QVERIFY(page->data_management());
    QVERIFY(page->local_api());
    const int settings_bottom = page->settings()->geometry().bottom();
    QVERIFY(page->data_management()->geometry().top() > settings_bottom);
    QVERIFY(page->local_api()->geometry().top() > page->data_management()->geometry().bottom());
}

void TestRulesPageCards::the_settings_boxes_reach_the_data_card()
{
    RulesPageWindow w;
    auto *chk_autostart = w.named<QCheckBox>("chk_autostart");
    chk_autostart->click();
    QCOMPARE(w.config->auto_start_enabled(), true);
    QVERIFY(w.fakes.platform->autostart_command("Tempovia").has_value());
    QVERIFY(w.shell().log_lines.contains(QStringLiteral("Автозапуск ВКЛЮЧЕН")));

    // The encryption box asks for the password; a cancel sets it back.
    auto *chk_encrypt = w.named<QCheckBox>("chk_encrypt");
    w.script().answer_text(std::nullopt);
    chk_encrypt->click();
    QVERIFY(!chk_encrypt->isChecked());
    QCOMPARE(w.script().asked_of("text").size(), std::size_t(1));
    QCOMPARE(w.config->db_encryption_enabled(), false);
}

void TestRulesPageCards::deep_work_button_opens_its_dialog()
{
    RulesPageWindow w;
    QString title;
    w.script().answer_dialog([&](QDialog &dialog) -> std::optional<int> {
        auto &deep = dynamic_cast<DeepWorkDialog &>(dialog);
        title = deep.windowTitle();
        deep.category_list->item(0)->setSelected(true);
        deep.btn_save->click();
        return std::nullopt;
    });
    w.named<QPushButton>("btn_deep_work")->click();
    QCOMPARE(w.script().asked_of("dialog").size(), std::size_t(1));
    QCOMPARE(title, QStringLiteral("Настройка Глубокой работы (Deep Work)"));
    // What the dialog stored.
    QCOMPARE(w.config_json()["deep_work_categories"].size(), std::size_t(1));
    QVERIFY(w.shell().log_lines.contains(QStringLiteral("Настройки Глубокой работы сохранены.")));
}

void TestRulesPageCards::page_in_the_look_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

void TestRulesPageCards::page_in_the_look()
{
    QFETCH(bool, dark);
    RulesPageWindow w;
    w.context->set_theme(dark);
    auto *scroll = qobject_cast<QScrollArea *>(w.page()->parentWidget()->parentWidget());
    QVERIFY(scroll);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    const QImage shot = w.window->grab().toImage();
    const QString folder = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR");
    if (!folder.isEmpty())
        QVERIFY(shot.save(folder + QStringLiteral("/rules_page_%1.png").arg(dark ? "dark" : "light")));
}

QTEST_MAIN(TestRulesPageCards)
#include "test_rules_page_cards.moc"
