// The theme button's switch over a real window: the look flips and is
// stored at once, the application's style sheet and the logo follow, and a
// second switch gives the first look back.
#include "support/shell_window.h"
#include "support/test_files.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/theme.h"
#include "utils/config_manager.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

class TestThemeSwitch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void switch_flips_stores_and_restyles();
};

void TestThemeSwitch::switch_flips_stores_and_restyles()
{
    ShellWindow w;
    MainWindow &win = *w.window;
    const bool first = w.context->is_dark();
    QSignalSpy theme_changes(w.context.get(), &AppContext::themeChanged);
    auto *logo = win.findChild<QLabel *>(QStringLiteral("app_logo"));
    QVERIFY(logo);
    const auto stored = [&w] {
        return nlohmann::ordered_json::parse(read_bytes(w.config->config_path()).toStdString())["is_dark_theme"]
            .get<bool>();
    };

    for (const bool expected : {!first, first}) {
        win.toggle_theme();
        QCOMPARE(w.context->is_dark(), expected);
        QCOMPARE(stored(), expected);
        const ColorTable &colors = expected ? ThemeColors::DARK : ThemeColors::LIGHT;
        QCOMPARE(&w.context->colors(), &colors);
        QVERIFY(qApp->styleSheet().contains(colors.bg_app));
        QCOMPARE(logo->text(), MainWindow::logo_html(colors));
    }
    QTRY_COMPARE(theme_changes.size(), 2);
}

QTEST_MAIN(TestThemeSwitch)
#include "test_theme_switch.moc"
