// The project choice of the timesheet export: all ticked at the start,
// select all and clear all, the refused empty choice, the order kept.
#include "support/scripted_prompter.h"
#include "ui/dialogs/project_export_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

class TestProjectExportDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void starts_with_every_project();
    void choice_data();
    void choice();
    void empty_choice_keeps_the_dialog_open();
    void cancel_rejects();
};

namespace {

const QStringList kProjects{"Бета", "R&D", "Альфа"};

void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

void TestProjectExportDialog::starts_with_every_project()
{
    ScriptedPrompter prompter;
    ProjectExportDialog dialog(kProjects, prompter);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Экспорт Таймшита"));
    QCOMPARE(dialog.minimumSize(), QSize(350, 400));
    QCOMPARE(dialog.maximumSize(), QSize(350, 400));
    QVERIFY(dialog.findChild<QLabel *>()->text() == QStringLiteral("<b>Выберите проекты для выгрузки:</b>"));
    QCOMPARE(dialog.btn_select_all->text(), QStringLiteral("Выбрать все"));
    QCOMPARE(dialog.btn_clear_all->text(), QStringLiteral("Снять все"));
    QVERIFY(dialog.selected_projects.isEmpty());
    QCOMPARE(dialog.checkboxes.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(dialog.checkboxes[i]->isChecked());
        QCOMPARE(dialog.scroll_layout->itemAt(i)->widget(), dialog.checkboxes[i]);
    }
    // A name shows as it is written: "&" is no shortcut mark.
    QCOMPARE(dialog.checkboxes[1]->text(), QStringLiteral("R&&D"));
}

void TestProjectExportDialog::choice_data()
{
    QTest::addColumn<QString>("steps"); // c = clear all, s = select all, digits = toggle that box
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("as opened") << "" << kProjects;
    QTest::newRow("one unticked") << "0" << QStringList{"R&D", "Альфа"};
    QTest::newRow("cleared, one ticked") << "c2" << QStringList{"Альфа"};
    QTest::newRow("cleared, then all") << "cs" << kProjects;
    QTest::newRow("order kept") << "c20" << QStringList{"Бета", "Альфа"};
}

void TestProjectExportDialog::choice()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, selected);
    ScriptedPrompter prompter;
    ProjectExportDialog dialog(kProjects, prompter);
    dialog.show();
    for (const QChar step : steps) {
        if (step == u'c')
            click(dialog.btn_clear_all);
        else if (step == u's')
            click(dialog.btn_select_all);
        else
            dialog.checkboxes[step.digitValue()]->toggle();
    }
    click(dialog.button_box->button(QDialogButtonBox::Ok));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.selected_projects, selected);
    QVERIFY(prompter.asked.empty());
}

void TestProjectExportDialog::empty_choice_keeps_the_dialog_open()
{
    ScriptedPrompter prompter;
    ProjectExportDialog dialog(kProjects, prompter);
    dialog.show();
    click(dialog.btn_clear_all);
    click(dialog.button_box->button(QDialogButtonBox::Ok));
    QCOMPARE(prompter.asked.size(), std::size_t(1));
    QCOMPARE(prompter.asked[0].kind, QStringLiteral("warning"));
    QCOMPARE(prompter.asked[0].title, QStringLiteral("Ошибка"));
    QCOMPARE(prompter.asked[0].text, QStringLiteral("Выберите хотя бы один проект!"));
    QCOMPARE(prompter.asked[0].parent, &dialog);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.result() != QDialog::Accepted);
    for (QCheckBox *box : dialog.checkboxes)
        QVERIFY(!box->isChecked());

    // Select all and OK then go on with every project.
    click(dialog.btn_select_all);
    click(dialog.button_box->button(QDialogButtonBox::Ok));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.selected_projects, kProjects);
}

void TestProjectExportDialog::cancel_rejects()
{
    ScriptedPrompter prompter;
    ProjectExportDialog dialog(kProjects, prompter);
    dialog.show();
    click(dialog.button_box->button(QDialogButtonBox::Cancel));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(dialog.selected_projects.isEmpty());
}

QTEST_MAIN(TestProjectExportDialog)
#include "test_project_export_dialog.moc"
