// The projects page and the deep-work dialog in both looks, as the window
// shows them, over a month of project sessions. With TEMPOVIA_SHOTS_DIR set,
// they are written there as projects_<look>.png and deep_work_<look>.png.
#include "core/classifier.h"
#include "core/data_manager.h"
#include "support/query_fixture.h"
#include "support/scripted_prompter.h"
#include "support/shell_window.h"
#include "ui/app_context.h"
#include "ui/dialogs/deep_work_dialog.h"
#include "ui/main_window.h"
#include "ui/pages/projects_page.h"
#include "ui/theme.h"
#include "utils/config_manager.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QTableWidget>
#include <QtTest>

class TestProjectsLook : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void page_in_the_look_data();
    void page_in_the_look();
    void dialog_in_the_look_data() { page_in_the_look_data(); }
    void dialog_in_the_look();
};

namespace {

using json = ConfigManager::json;

void save_shot(const QImage &shot, const QString &name)
{
    const QString folder = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR");
    if (!folder.isEmpty())
        QVERIFY(shot.save(folder + QLatin1Char('/') + name));
}

} // namespace

void TestProjectsLook::page_in_the_look_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

void TestProjectsLook::page_in_the_look()
{
    QFETCH(bool, dark);
    ShellWindow w({true, {}});
    w.context->set_theme(dark);
    const QDate today = QDate::currentDate();
    w.storage->set_reference_date(today);
    json projects = json::object();
    projects["Сайт клиента"] = {{"keywords", {"client_site", "figma", "Клиент"}}, {"budget", 80}};
    projects["Мобильное приложение"] = {{"keywords", {"mobile_app", "android studio"}}, {"budget", 0}};
    projects["Исследование рынка"] = {{"keywords", {"рынок", "конкуренты"}}, {"budget", 12}};
    projects["Отчётность"] = {{"keywords", {"отчёт", "report.xlsx"}}, {"budget", 5}};
    w.config->set_projects(projects);
    std::vector<StoredSession> sessions;
    const char *apps[] = {"code.exe", "figma.exe", "chrome.exe", "slack.exe", "winword.exe", "explorer.exe"};
    const int weights[] = {9, 5, 4, 2, 1, 1};
    for (int day = 0; day < 28; ++day)
        for (int a = 0; a < 6; ++a) {
            StoredSession s = productive_session(
                today.addDays(-day).toString(Qt::ISODate) + QStringLiteral("T%1:00:00").arg(9 + a, 2, 10, QChar('0')),
                weights[a] * 300);
            s.app_name = QString::fromLatin1(apps[a]);
            s.project = QStringLiteral("Сайт клиента");
            sessions.push_back(s);
        }
    store_sessions(w.storage->db_name(), sessions);

    auto *page = w.window->findChild<ProjectsPage *>();
    w.window->show_page(MainWindow::PAGE_PROJECTS);
    w.window->resize(1280, 900);
    w.window->show();
    QCoreApplication::processEvents();
    page->projects_table->selectRow(0);
    page->projects_table->setCurrentCell(0, 0);
    page->on_project_selected();
    QVERIFY(page->lbl_proj_details->text().contains(dark ? ThemeColors::DARK.accent : ThemeColors::LIGHT.accent));
    QTest::qWait(50);
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    // The whole page, below the frame's header.
    auto *scroll = qobject_cast<QScrollArea *>(page->parentWidget()->parentWidget());
    QVERIFY(scroll);
    const QImage window = w.window->grab().toImage();
    save_shot(window, dark ? QStringLiteral("projects_dark.png") : QStringLiteral("projects_light.png"));
    QVERIFY(!window.isNull());
}

void TestProjectsLook::dialog_in_the_look()
{
    QFETCH(bool, dark);
    ShellWindow w;
    w.context->set_theme(dark);
    MLCategoryClassifier classifier;
    json projects = w.config->projects();
    projects["Сайт клиента"] = {{"keywords", {"client_site"}}, {"budget", 0}};
    projects["API"] = {{"keywords", {"api"}}, {"budget", 0}};
    w.config->set_projects(projects);
    DeepWorkDialog dialog(classifier.category_patterns()->names(), {"Сайт клиента", "API", "Проверка"},
                          {"разработка", "чтение", "работа_офис"}, {"Сайт клиента"}, w.context->colors(),
                          w.window.get());
    dialog.show();
    QCoreApplication::processEvents();
    const QImage shot = dialog.grab().toImage();
    save_shot(shot, dark ? QStringLiteral("deep_work_dark.png") : QStringLiteral("deep_work_light.png"));
    QCOMPARE(shot.size(), QSize(400, 500));
}

QTEST_MAIN(TestProjectsLook)
#include "test_projects_look.moc"
