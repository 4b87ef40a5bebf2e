// The data-management and local API cards and the support dialog in both
// looks. With TEMPOVIA_SHOTS_DIR set they are written there as
// rules_cards_<look>.png and support_<look>.png.
#include "support/shell_window.h"
#include "ui/app_context.h"
#include "ui/dialogs/support_dialog.h"
#include "ui/main_window.h"
#include "ui/pages/data_management_card.h"
#include "ui/pages/local_api_card.h"
#include "ui/theme.h"
#include "utils/config_manager.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

class TestRulesCardsLook : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cards_in_the_look_data();
    void cards_in_the_look();
    void support_in_the_look_data() { cards_in_the_look_data(); }
    void support_in_the_look();
};

namespace {

void save_shot(const QImage &shot, const QString &name)
{
    const QString folder = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR");
    if (!folder.isEmpty())
        QVERIFY(shot.save(folder + QLatin1Char('/') + name));
}

// Pixels of the image that differ from its corner: a blank grab has none.
int painted_pixels(const QImage &image)
{
    const QRgb corner = image.pixel(0, 0);
    int count = 0;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            count += image.pixel(x, y) != corner;
    return count;
}

} // namespace

void TestRulesCardsLook::cards_in_the_look_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

void TestRulesCardsLook::cards_in_the_look()
{
    QFETCH(bool, dark);
    ShellWindow w;
    w.context->set_theme(dark);
    w.config->set_data_retention_days(90);
    w.config->set_api_token(QStringLiteral("b6XbW1o9vQmC5u3kq8tJr2yZpLs4nAeHdG7fIcK0wUx"));
    w.config->set_local_api_enabled(true);

    QWidget page;
    page.setObjectName(QStringLiteral("scroll_content"));
    page.setAttribute(Qt::WA_StyledBackground);
    page.setStyleSheet(QStringLiteral("#scroll_content { background-color: ") + w.context->colors().bg_app
                       + QStringLiteral("; }"));
    auto *layout = new QVBoxLayout(&page);
    layout->setContentsMargins(25, 25, 25, 25);
    layout->setSpacing(20);
    layout->addWidget(new DataManagementCard(*w.context, &page));
    auto *api = new LocalApiCard(*w.context, &page);
    layout->addWidget(api);
    page.resize(1000, 470);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QImage shot = page.grab().toImage();
    QVERIFY(painted_pixels(shot) > 1000);
    save_shot(shot, QStringLiteral("rules_cards_%1.png").arg(dark ? "dark" : "light"));
}

void TestRulesCardsLook::support_in_the_look()
{
    QFETCH(bool, dark);
    ShellWindow w;
    w.context->set_theme(dark);
    SupportDialog dialog(w.context->colors(), w.window.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QImage shot = dialog.grab().toImage();
    QVERIFY(painted_pixels(shot) > 200);
    save_shot(shot, QStringLiteral("support_%1.png").arg(dark ? "dark" : "light"));
}

QTEST_MAIN(TestRulesCardsLook)
#include "test_rules_cards_look.moc"
