// The theme button's switch over a real window: the look flips and is
// stored at once, the application's style sheet and the logo follow, and a
// second switch gives the first look back.
#include "support/shell_window.h"
#include "support/test_files.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/pages/dashboard_page.h"
#include "ui/theme.h"
#include "utils/config_manager.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class TestThemeSwitch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void switch_flips_stores_and_restyles();
    void insights_lose_every_inline_colour();
};

void TestThemeSwitch::insights_lose_every_inline_colour()
{
    const QString before = QStringLiteral("🔥 Фокус: <b style='color:#10b981;'>2ч 5м</b><br>"
                                          "<span style=\"color: #ef4444\">Отвлечения</span>: <b>3</b>");
    const QString after = recolour_insights(before, ThemeColors::LIGHT);
    QCOMPARE(after, QStringLiteral("<span style='color:#0f172a;'>🔥 Фокус: <b>2ч 5м</b><br>Отвлечения: <b>3</b></span>"));
    // A second switch keeps one span.
    QCOMPARE(recolour_insights(after, ThemeColors::DARK),
             QStringLiteral("<span style='color:#f8fafc;'>🔥 Фокус: <b>2ч 5м</b><br>Отвлечения: <b>3</b></span>"));
}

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
        auto *timer = win.findChild<QLabel *>(QStringLiteral("lbl_timer"));
        QVERIFY(timer->styleSheet().endsWith(QStringLiteral("color:") + colors.text_main + QStringLiteral(";")));
        auto *insights = win.findChild<QLabel *>(QStringLiteral("lbl_insights"));
        QCOMPARE(insights->styleSheet(),
                 QStringLiteral("color:") + colors.text_main + QStringLiteral("; font-size: 13px; line-height: 1.5;"));
        // The dashboard's figures, captions, separators and the icon's box
        // (built, or last styled by a pass, in the other look) show none of
        // the other look's colours.
        auto *dashboard = win.findChild<DashboardPage *>();
        const ColorTable &other = expected ? ThemeColors::LIGHT : ThemeColors::DARK;
        for (QFrame *frame : dashboard->findChildren<QFrame *>()) {
            if (!qobject_cast<QLabel *>(frame) && frame->frameShape() != QFrame::VLine)
                continue;
            for (const QString &colour : {other.text_main, other.text_dim, other.success, other.error, other.border,
                                          other.bg_app})
                QVERIFY2(!frame->styleSheet().contains(colour, Qt::CaseInsensitive),
                         qPrintable(frame->objectName() + ": " + frame->styleSheet()));
        }
        QVERIFY(dashboard->lbl_time_to_goal->styleSheet().contains(colors.text_main));
        QVERIFY(dashboard->lbl_icon->styleSheet().contains(colors.bg_app));
        // The header's theme button ring and focus button in the new look.
        QVERIFY(win.findChild<QPushButton *>(QStringLiteral("btn_theme"))->styleSheet().contains(colors.border));
        QVERIFY(win.findChild<QPushButton *>(QStringLiteral("btn_focus"))->styleSheet().contains(colors.error));
    }
    QTRY_COMPARE(theme_changes.size(), 2);
}

QTEST_MAIN(TestThemeSwitch)
#include "test_theme_switch.moc"
