#include "core/classifier.h"
#include "support/scripted_prompter.h"
#include "support/shell_window.h"
#include "support/test_files.h"
#include "ui/app_context.h"
#include "ui/dialogs/deep_work_dialog.h"
#include "ui/main_window.h"
#include "ui/pages/dashboard/focus_card.h"
#include "ui/pages/dashboard_page.h"
#include "ui/theme.h"
#include "utils/config_manager.h"

#include <QFrame>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

// The deep-work settings over the real settings (config.json read back) and
// the real rules.
class TestDeepWorkDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void code_point_order_and_preselection();
    void save_data();
    void save();
    void closing_stores_nothing();
    void tooltip_text_data();
    void tooltip_text();
};

namespace {

using json = ConfigManager::json;

QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList selected(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out << list->item(i)->text();
    return out;
}

// A window over the real settings and rules, its context with a classifier.
struct Fixture
{
    Fixture()
    {
        classifier = std::make_unique<MLCategoryClassifier>();
        context = std::make_unique<AppContext>(AppContext::Services{w.config.get(), w.engine.get(), nullptr,
                                                                    classifier.get(), w.context->app()});
        context->set_shell(w.window.get());
        auto owned = std::make_unique<ScriptedPrompter>();
        script = owned.get();
        context->set_prompter(std::move(owned));
        dashboard = w.window->findChild<DashboardPage *>();
    }
    ~Fixture() { context->set_shell(nullptr); }
    json stored(const char *key) const
    {
        return json::parse(read_bytes(w.config->config_path()).toStdString()).at(key);
    }

    ShellWindow w;
    std::unique_ptr<MLCategoryClassifier> classifier;
    std::unique_ptr<AppContext> context;
    ScriptedPrompter *script = nullptr;
    DashboardPage *dashboard = nullptr;
};

} // namespace

void TestDeepWorkDialog::code_point_order_and_preselection()
{
    // Upper case before lower case, Latin before Cyrillic, ё after я; names
    // compared exactly; a stored name not offered is not shown.
    const QStringList categories = {"ёлка", "яблоко", "Яхта", "abc", "Zeta", "бездействие", "Разное"};
    DeepWorkDialog dialog(categories, {"Сайт", "API", "сайт"}, {"яблоко", "Разное", "удалённая", "ABC"}, {"сайт"},
                          ThemeColors::DARK);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Настройка Глубокой работы (Deep Work)"));
    QCOMPARE(dialog.size(), QSize(400, 500));
    QCOMPARE(texts(dialog.category_list),
             (QStringList{"Zeta", "abc", "Разное", "Яхта", "бездействие", "яблоко", "ёлка"}));
    QCOMPARE(selected(dialog.category_list), (QStringList{"Разное", "яблоко"}));
    QCOMPARE(texts(dialog.project_list), (QStringList{"API", "Сайт", "сайт"}));
    QCOMPARE(selected(dialog.project_list), QStringList{"сайт"});
    QCOMPARE(dialog.category_list->selectionMode(), QAbstractItemView::MultiSelection);
    QCOMPARE(dialog.btn_save->objectName(), QStringLiteral("btn_primary"));

    // A click toggles one entry and leaves the others.
    dialog.show();
    QListWidget *list = dialog.category_list;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QCOMPARE(selected(list), (QStringList{"Zeta", "Разное", "яблоко"}));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    QCOMPARE(dialog.selected_categories(), (QStringList{"Zeta", "яблоко"}));
}

void TestDeepWorkDialog::save_data()
{
    QTest::addColumn<QStringList>("pick_categories");
    QTest::addColumn<QStringList>("pick_projects");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("some of each, stale names dropped")
        << QStringList{"чтение", "разработка"} << QStringList{"Сайт"}
        << "<b>Настройки Глубокой работы:</b><br>📂 Категории: разработка, чтение<br>🚀 Проекты: Сайт";
    QTest::newRow("nothing") << QStringList{} << QStringList{}
                             << "<b>Настройки Глубокой работы:</b><br>📂 Категории: Нет<br>🚀 Проекты: Нет";
}

void TestDeepWorkDialog::save()
{
    QFETCH(QStringList, pick_categories);
    QFETCH(QStringList, pick_projects);
    QFETCH(QString, tooltip);
    Fixture f;
    json projects = f.w.config->projects();
    projects["Сайт"] = {{"keywords", {"site"}}, {"budget", 0}};
    f.w.config->set_projects(projects);
    f.w.config->set_deep_work_categories(json::array({"игры", "старая категория"}));
    f.w.config->set_deep_work_projects(json::array({"удалённый проект"}));
    QTRY_VERIFY(!f.dashboard->findChild<FocusCard *>()->toolTip().isEmpty());

    const QStringList log_before = f.w.log_lines();
    QStringList offered;
    QStringList preselected;
    f.script->answer_dialog([&](QDialog &d) -> std::optional<int> {
        auto &dialog = static_cast<DeepWorkDialog &>(d);
        offered = texts(dialog.category_list);
        preselected = selected(dialog.category_list) + selected(dialog.project_list);
        dialog.category_list->clearSelection();
        for (const QString &name : pick_categories)
            dialog.category_list->findItems(name, Qt::MatchExactly).at(0)->setSelected(true);
        for (const QString &name : pick_projects)
            dialog.project_list->findItems(name, Qt::MatchExactly).at(0)->setSelected(true);
        dialog.btn_save->click();
        return std::nullopt;
    });
    show_deep_work_settings(*f.context);

    QStringList rules = f.classifier->category_patterns()->names();
    std::sort(rules.begin(), rules.end());
    QCOMPARE(offered, rules);
    QVERIFY(offered.contains("бездействие"));
    QCOMPARE(preselected, QStringList{"игры"});
    // Display order, whatever the order of the clicks.
    QStringList categories = pick_categories;
    std::sort(categories.begin(), categories.end());
    json want_categories = json::array();
    for (const QString &name : categories)
        want_categories.push_back(name.toStdString());
    json want_projects = json::array();
    for (const QString &name : pick_projects)
        want_projects.push_back(name.toStdString());
    QCOMPARE(QString::fromStdString(f.stored("deep_work_categories").dump()),
             QString::fromStdString(want_categories.dump()));
    QCOMPARE(QString::fromStdString(f.stored("deep_work_projects").dump()),
             QString::fromStdString(want_projects.dump()));
    QCOMPARE(f.w.log_lines(), log_before + QStringList{"Настройки Глубокой работы сохранены."});
    QTRY_COMPARE(f.dashboard->findChild<FocusCard *>()->toolTip(), tooltip);
}

void TestDeepWorkDialog::closing_stores_nothing()
{
    Fixture f;
    f.w.config->set_deep_work_categories(json::array({"игры"}));
    QTRY_VERIFY(!f.dashboard->findChild<FocusCard *>()->toolTip().isEmpty());
    const QString tooltip = f.dashboard->findChild<FocusCard *>()->toolTip();
    const QByteArray file = read_bytes(f.w.config->config_path());
    const QStringList log_before = f.w.log_lines();
    f.script->answer_dialog([](QDialog &d) -> std::optional<int> {
        auto &dialog = static_cast<DeepWorkDialog &>(d);
        dialog.category_list->clearSelection();
        dialog.reject(); // Escape or the close button
        return std::nullopt;
    });
    show_deep_work_settings(*f.context);
    QCOMPARE(read_bytes(f.w.config->config_path()), file);
    QCOMPARE(f.w.log_lines(), log_before);
    QTest::qWait(20);
    QCOMPARE(f.dashboard->findChild<FocusCard *>()->toolTip(), tooltip);
}

void TestDeepWorkDialog::tooltip_text_data()
{
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("projects");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("both") << QStringList{"a", "b"} << QStringList{"P"}
                          << "<b>Настройки Глубокой работы:</b><br>📂 Категории: a, b<br>🚀 Проекты: P";
    QTest::newRow("no projects") << QStringList{"a"} << QStringList{}
                                 << "<b>Настройки Глубокой работы:</b><br>📂 Категории: a<br>🚀 Проекты: Нет";
}

void TestDeepWorkDialog::tooltip_text()
{
    QFETCH(QStringList, categories);
    QFETCH(QStringList, projects);
    QFETCH(QString, tooltip);
    QCOMPARE(deep_work_tooltip(categories, projects), tooltip);
}

QTEST_MAIN(TestDeepWorkDialog)
#include "test_deep_work_dialog.moc"
