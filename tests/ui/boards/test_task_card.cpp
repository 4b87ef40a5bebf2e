// The task card built from one task record at a fixed present moment: its
// look (exact style sheets in both looks), its time, tag, meta and checklist
// lines, the dust mark, plain-text titles and its buttons' payloads. Runs
// under TZ=Europe/Berlin, so that the dust mark is also measured across the
// spring daylight-saving change.
#include "ui/boards/task_card.h"
#include "ui/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <cstdlib>
#include <ctime>

namespace {

// The present moment of every card here.
const LocalDateTime kNow(QDate(2025, 3, 12), QTime(12, 0), 0);

TaskRecord task_record()
{
    TaskRecord t;
    t.id = 7;
    t.title = QStringLiteral("Отчёт за квартал");
    t.project = QStringLiteral("Site");
    t.keyword = QStringLiteral("TASK-1");
    t.status = QStringLiteral("todo");
    t.created_at = kNow.add_days(-1).to_iso();
    t.tags = QStringLiteral("[]");
    t.checklist = QStringLiteral("[]");
    t.priority = QStringLiteral("medium");
    return t;
}

template <typename T>
T *part(const TaskCard &card, const char *name)
{
    return card.findChild<T *>(QString::fromLatin1(name));
}

QString label_text(const TaskCard &card, const char *name)
{
    const QLabel *label = part<QLabel>(card, name);
    return label ? label->text() : QStringLiteral("(none)");
}

const ColorTable &look(bool dark)
{
    return dark ? ThemeColors::DARK : ThemeColors::LIGHT;
}

} // namespace

class TestTaskCard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void frame_and_play_button_data();
    void frame_and_play_button();
    void header_and_small_lines_are_styled_from_the_table();
    void time_line_data();
    void time_line();
    void tag_strips_data();
    void tag_strips();
    void priority_and_meta_data();
    void priority_and_meta();
    void checklist_line_data();
    void checklist_line();
    void dust_mark_data();
    void dust_mark();
    void task_texts_are_plain_text();
    void buttons_emit_their_payloads_data();
    void buttons_emit_their_payloads();
};

void TestTaskCard::frame_and_play_button_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("play"); // text, "-" for no button
    QTest::addColumn<QString>("play_sheet");
    QTest::newRow("dark, open")
        << true << "todo" << false
        << "QFrame#task_card { background-color: #1e293b; border: 1px solid #334155; border-radius: 8px; }"
        << "▶ В работу"
        << "background-color: #6366f1; color: white; border: none; border-radius: 4px; padding: 4px;";
    QTest::newRow("dark, active")
        << true << "in_progress" << true
        << "QFrame#task_card { background-color: #334155; border: 1px solid #6366f1; border-radius: 8px; }"
        << "⏹ Остановить"
        << "background-color: #ef4444; color: white; border: none; border-radius: 4px; padding: 4px;";
    QTest::newRow("light, open")
        << false << "in_progress" << false
        << "QFrame#task_card { background-color: #ffffff; border: 1px solid #cbd5e1; border-radius: 8px; }"
        << "▶ В работу"
        << "background-color: #4f46e5; color: white; border: none; border-radius: 4px; padding: 4px;";
    QTest::newRow("light, active")
        << false << "todo" << true
        << "QFrame#task_card { background-color: #e2e8f0; border: 1px solid #4f46e5; border-radius: 8px; }"
        << "⏹ Остановить"
        << "background-color: #dc2626; color: white; border: none; border-radius: 4px; padding: 4px;";
    QTest::newRow("done has no play button")
        << true << "done" << false
        << "QFrame#task_card { background-color: #1e293b; border: 1px solid #334155; border-radius: 8px; }" << "-"
        << "";
    QTest::newRow("done and active still none")
        << true << "done" << true
        << "QFrame#task_card { background-color: #334155; border: 1px solid #6366f1; border-radius: 8px; }" << "-"
        << "";
}

void TestTaskCard::frame_and_play_button()
{
    QFETCH(bool, dark);
    QFETCH(QString, status);
    QFETCH(bool, active);
    QFETCH(QString, frame);
    QFETCH(QString, play);
    QFETCH(QString, play_sheet);
    TaskRecord t = task_record();
    t.status = status;
    const TaskCard card(t, look(dark), active, kNow);
    QCOMPARE(card.objectName(), QStringLiteral("task_card"));
    QCOMPARE(card.maximumWidth(), 450);
    QCOMPARE(card.styleSheet(), frame);
    const QPushButton *button = part<QPushButton>(card, "btn_task_play");
    QCOMPARE(button ? button->text() : QStringLiteral("-"), play);
    if (!button)
        return;
    QCOMPARE(button->styleSheet(), play_sheet);
    QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    // Last in the card, across its width.
    const auto *layout = qobject_cast<QVBoxLayout *>(card.layout());
    QCOMPARE(layout->itemAt(layout->count() - 1)->widget(), button);
    QCOMPARE(layout->contentsMargins(), QMargins(12, 12, 12, 12));
}

void TestTaskCard::header_and_small_lines_are_styled_from_the_table()
{
    TaskRecord t = task_record();
    t.estimate_sec = 3600;
    t.checklist = QStringLiteral(R"([{"text": "a", "checked": true}])");
    const TaskCard card(t, ThemeColors::LIGHT, false, kNow);
    QCOMPARE(part<QLabel>(card, "task_priority")->styleSheet(),
             QStringLiteral("font-size: 14px; background: transparent; border: none; margin-right: 2px;"));
    const QLabel *title = part<QLabel>(card, "task_title");
    QCOMPARE(title->styleSheet(), QStringLiteral("font-weight: bold; font-size: 13px; color: #0f172a;"));
    QVERIFY(title->wordWrap());
    const QPushButton *edit = part<QPushButton>(card, "btn_task_edit");
    QCOMPARE(edit->text(), QStringLiteral("✎"));
    QCOMPARE(edit->styleSheet(), QStringLiteral("QPushButton { background: transparent; border: none; color: #64748b; "
                                                "font-size: 16px; padding: 0px; } "
                                                "QPushButton:hover { color: #4f46e5; }"));
    QCOMPARE(edit->size(), QSize(24, 24));
    QCOMPARE(edit->toolTip(), QStringLiteral("Открыть карточку"));
    const QPushButton *remove = part<QPushButton>(card, "btn_task_delete");
    QCOMPARE(remove->text(), QStringLiteral("×"));
    QCOMPARE(remove->styleSheet(),
             QStringLiteral("QPushButton { background: transparent; border: none; color: #dc2626; font-size: 20px; "
                            "font-weight: bold; padding: 0px; padding-bottom: 2px; } "
                            "QPushButton:hover { color: #ff0000; }"));
    QCOMPARE(remove->size(), QSize(24, 24));
    QCOMPARE(remove->toolTip(), QStringLiteral("Удалить задачу"));
    QCOMPARE(remove->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(part<QLabel>(card, "task_meta")->styleSheet(), QStringLiteral("color: #64748b; font-size: 11px;"));
    QCOMPARE(part<QLabel>(card, "task_time")->styleSheet(), QStringLiteral("color: #64748b; font-size: 11px;"));
    QCOMPARE(part<QProgressBar>(card, "task_progress")->styleSheet(),
             QStringLiteral("QProgressBar { background-color: #f1f5f9; border: none; border-radius: 3px; } "
                            "QProgressBar::chunk { background-color: #059669; border-radius: 3px; }"));
    QCOMPARE(part<QLabel>(card, "task_checklist")->styleSheet(),
             QStringLiteral("color: #059669; font-size: 11px; font-weight: bold;"));
}

void TestTaskCard::time_line_data()
{
    QTest::addColumn<qint64>("estimate");
    QTest::addColumn<qint64>("spent");
    QTest::addColumn<int>("bar"); // -1: no bar
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("text");
    QTest::newRow("no estimate, nothing spent") << qint64(0) << qint64(0) << -1 << "" << "Потрачено: 0м";
    QTest::newRow("no estimate, time spent") << qint64(0) << qint64(3725) << -1 << "" << "Потрачено: 1ч 2м";
    QTest::newRow("negative estimate is none") << qint64(-60) << qint64(120) << -1 << "" << "Потрачено: 2м";
    QTest::newRow("nothing spent of two hours") << qint64(7200) << qint64(0) << 0 << "#10b981" << "0м / 2ч 0м (0%)";
    QTest::newRow("80 % stays success") << qint64(3600) << qint64(2880) << 80 << "#10b981" << "48м / 1ч 0м (80%)";
    QTest::newRow("80.02 % shows 80") << qint64(3600) << qint64(2881) << 80 << "#10b981" << "48м / 1ч 0м (80%)";
    QTest::newRow("81 % warns") << qint64(3600) << qint64(2916) << 81 << "#f59e0b" << "48м / 1ч 0м (81%)";
    QTest::newRow("100 % warns") << qint64(3600) << qint64(3600) << 100 << "#f59e0b" << "1ч 0м / 1ч 0м (100%)";
    QTest::newRow("101 %: error, bar full") << qint64(3600) << qint64(3636) << 100 << "#ef4444"
                                            << "1ч 0м / 1ч 0м (101%)";
    QTest::newRow("divided first: 57 of 100 s is 56 %") << qint64(100) << qint64(57) << 56 << "#10b981"
                                                         << "0м / 1м (56%)";
    QTest::newRow("three times over, uncapped") << qint64(600) << qint64(1800) << 100 << "#ef4444"
                                                << "30м / 10м (300%)";
}

void TestTaskCard::time_line()
{
    QFETCH(qint64, estimate);
    QFETCH(qint64, spent);
    QFETCH(int, bar);
    QFETCH(QString, colour);
    QFETCH(QString, text);
    TaskRecord t = task_record();
    t.estimate_sec = estimate;
    t.spent_sec = spent;
    const TaskCard card(t, ThemeColors::DARK, false, kNow);
    QCOMPARE(label_text(card, "task_time"), text);
    const QProgressBar *progress = part<QProgressBar>(card, "task_progress");
    QCOMPARE(progress ? progress->value() : -1, bar);
    if (!progress)
        return;
    QCOMPARE(progress->minimum(), 0);
    QCOMPARE(progress->maximum(), 100);
    QVERIFY(!progress->isTextVisible());
    QCOMPARE(progress->maximumHeight(), 6);
    QVERIFY2(progress->styleSheet().contains(QStringLiteral("QProgressBar::chunk { background-color: ") + colour),
             qPrintable(progress->styleSheet()));
}

void TestTaskCard::tag_strips_data()
{
    QTest::addColumn<QString>("tags");
    QTest::addColumn<QStringList>("sheets"); // one per strip, empty for an uncoloured one
    QTest::newRow("urgent then bug")
        << R"(["urgent", "bug"])"
        << QStringList{"background-color: #ef4444; border-radius: 3px;", "background-color: #3b82f6; border-radius: 3px;"};
    QTest::newRow("bug then urgent")
        << R"(["bug", "urgent"])"
        << QStringList{"background-color: #3b82f6; border-radius: 3px;", "background-color: #ef4444; border-radius: 3px;"};
    QTest::newRow("an unknown key leaves a gap")
        << R"(["idea", "someday", "routine"])"
        << QStringList{"background-color: #10b981; border-radius: 3px;", "",
                       "background-color: #94a3b8; border-radius: 3px;"};
    QTest::newRow("the other three")
        << R"(["blocked", "research"])"
        << QStringList{"background-color: #f59e0b; border-radius: 3px;", "background-color: #8b5cf6; border-radius: 3px;"};
    QTest::newRow("empty list: no row") << "[]" << QStringList{};
    QTest::newRow("empty text: no row") << "" << QStringList{};
    QTest::newRow("not a list: no row") << "urgent" << QStringList{};
}

void TestTaskCard::tag_strips()
{
    QFETCH(QString, tags);
    QFETCH(QStringList, sheets);
    TaskRecord t = task_record();
    t.tags = tags;
    const TaskCard card(t, ThemeColors::DARK, false, kNow);
    const auto *layout = qobject_cast<QVBoxLayout *>(card.layout());
    const auto *first_row = qobject_cast<QHBoxLayout *>(layout->itemAt(0)->layout());
    QVERIFY(first_row);
    QStringList got;
    for (int i = 0; i < first_row->count(); ++i) {
        const auto *strip = qobject_cast<QLabel *>(first_row->itemAt(i)->widget());
        if (!strip || strip->objectName() != QLatin1String("task_tag"))
            break;
        QCOMPARE(strip->size(), QSize(30, 6));
        got << strip->styleSheet();
    }
    QCOMPARE(got, sheets);
    if (sheets.isEmpty()) {
        // The first row is then the header itself.
        QCOMPARE(first_row->itemAt(0)->widget()->objectName(), QStringLiteral("task_priority"));
    } else {
        QCOMPARE(first_row->count(), sheets.size());
        QCOMPARE(first_row->spacing(), 4);
    }
}

void TestTaskCard::priority_and_meta_data()
{
    QTest::addColumn<QString>("priority");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("meta");
    QTest::newRow("high, both parts") << "high" << "Site" << "TASK-1" << "🚩" << "📁 Site | 🔑 TASK-1";
    QTest::newRow("low, keyword alone") << "low" << "" << "TASK-1" << "💤" << "🔑 TASK-1";
    QTest::newRow("empty priority, project alone") << "" << "Site" << "" << "🔹" << "📁 Site";
    QTest::newRow("unknown priority, no meta") << "critical" << "" << "" << "🔹" << "(none)";
}

void TestTaskCard::priority_and_meta()
{
    QFETCH(QString, priority);
    QFETCH(QString, project);
    QFETCH(QString, keyword);
    QFETCH(QString, icon);
    QFETCH(QString, meta);
    TaskRecord t = task_record();
    t.priority = priority;
    t.project = project;
    t.keyword = keyword;
    const TaskCard card(t, ThemeColors::DARK, false, kNow);
    QCOMPARE(label_text(card, "task_priority"), icon);
    QCOMPARE(label_text(card, "task_meta"), meta);
}

void TestTaskCard::checklist_line_data()
{
    QTest::addColumn<QString>("checklist");
    QTest::addColumn<QString>("text"); // "(none)" for no line
    QTest::addColumn<QString>("colour");
    const QString a = QStringLiteral(R"({"text": "a", "checked": true})");
    const QString b = QStringLiteral(R"({"text": "b", "checked": false})");
    QTest::newRow("all done") << "[" + a + ", " + a + ", " + a + "]" << "☑ 3/3" << "#10b981";
    QTest::newRow("two of three") << "[" + a + ", " + b + ", " + a + "]" << "☑ 2/3" << "#94a3b8";
    QTest::newRow("an item without checked is open") << "[" + a + R"(, {"text": "c"}])" << "☑ 1/2" << "#94a3b8";
    QTest::newRow("empty list") << "[]" << "(none)" << "";
    QTest::newRow("empty text") << "" << "(none)" << "";
    QTest::newRow("not JSON") << "[{oops" << "(none)" << "";
    QTest::newRow("elements that are no objects") << "[1, 2]" << "(none)" << "";
    QTest::newRow("an object") << R"({"text": "a"})" << "(none)" << "";
}

void TestTaskCard::checklist_line()
{
    QFETCH(QString, checklist);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    TaskRecord t = task_record();
    t.checklist = checklist;
    const TaskCard card(t, ThemeColors::DARK, false, kNow);
    QCOMPARE(label_text(card, "task_checklist"), text);
    if (const QLabel *line = part<QLabel>(card, "task_checklist"))
        QCOMPARE(line->styleSheet(), QStringLiteral("color: ") + colour + QStringLiteral("; font-size: 11px; font-weight: bold;"));
    // Whatever the checklist, the rest of the card is there.
    QCOMPARE(label_text(card, "task_title"), t.title);
    QVERIFY(part<QPushButton>(card, "btn_task_play"));
}

void TestTaskCard::dust_mark_data()
{
    QTest::addColumn<QString>("created_at");
    QTest::addColumn<QString>("now");
    QTest::addColumn<qint64>("spent");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("tags");
    QTest::addColumn<QString>("mark"); // "(none)" for no mark
    const QString now = kNow.to_iso();
    QTest::newRow("3 d 1 min, 599 s, below the header")
        << kNow.add_secs(-(3 * 86400 + 60)).to_iso() << now << qint64(599) << "todo" << false << "[]"
        << "🕸️ Пылится уже 3 дн.";
    QTest::newRow("below the tag row")
        << kNow.add_secs(-(3 * 86400 + 60)).to_iso() << now << qint64(0) << "in_progress" << false << R"(["bug"])"
        << "🕸️ Пылится уже 3 дн.";
    QTest::newRow("600 s spent") << kNow.add_secs(-(3 * 86400 + 60)).to_iso() << now << qint64(600) << "todo" << false
                                 << "[]" << "(none)";
    QTest::newRow("2 d 23 h") << kNow.add_secs(-(3 * 86400 - 3600)).to_iso() << now << qint64(0) << "todo" << false
                              << "[]" << "(none)";
    QTest::newRow("a month, date alone") << "2025-02-10" << now << qint64(0) << "todo" << false << "[]"
                                         << "🕸️ Пылится уже 30 дн.";
    QTest::newRow("done never") << "2024-01-01T09:00:00" << now << qint64(0) << "done" << false << "[]" << "(none)";
    QTest::newRow("active never") << "2024-01-01T09:00:00" << now << qint64(0) << "todo" << true << "[]" << "(none)";
    QTest::newRow("created_at unreadable") << "вчера" << now << qint64(0) << "todo" << false << "[]" << "(none)";
    QTest::newRow("created_at empty") << "" << now << qint64(0) << "todo" << false << "[]" << "(none)";
    QTest::newRow("created in the future") << kNow.add_days(5).to_iso() << now << qint64(0) << "todo" << false << "[]"
                                           << "(none)";
    // 27 Mar 12:00 to 30 Mar 12:01 in Berlin: 3 days and a minute on the
    // clock, 71 h 1 min of real time (the clocks went forward on the 30th).
    QTest::newRow("across the spring change")
        << "2025-03-27T12:00:00" << "2025-03-30T12:01:00" << qint64(0) << "todo" << false << "[]"
        << "🕸️ Пылится уже 3 дн.";
}

void TestTaskCard::dust_mark()
{
    QFETCH(QString, created_at);
    QFETCH(QString, now);
    QFETCH(qint64, spent);
    QFETCH(QString, status);
    QFETCH(bool, active);
    QFETCH(QString, tags);
    QFETCH(QString, mark);
    TaskRecord t = task_record();
    t.created_at = created_at;
    t.spent_sec = spent;
    t.status = status;
    t.tags = tags;
    const TaskCard card(t, ThemeColors::DARK, active, *LocalDateTime::parse(now));
    QCOMPARE(label_text(card, "task_dust"), mark);
    const QLabel *title = part<QLabel>(card, "task_title");
    if (mark == QLatin1String("(none)")) {
        QVERIFY(!card.styleSheet().contains(QStringLiteral("dashed")));
        QVERIFY(!title->styleSheet().contains(ThemeColors::DARK.text_dim));
        return;
    }
    QCOMPARE(card.styleSheet(),
             QStringLiteral("QFrame#task_card { background-color: #1e293b; border: 1px dashed #94a3b8; border-radius: 8px; }"));
    QCOMPARE(title->styleSheet(), QStringLiteral("font-weight: bold; font-size: 13px; color: #94a3b8;"));
    const QLabel *dust = part<QLabel>(card, "task_dust");
    QCOMPARE(dust->styleSheet(), QStringLiteral("color: #f59e0b; font-size: 10px; font-weight: bold;"));
    // Second in the card: right under the tag row, or under the header.
    const auto *layout = qobject_cast<QVBoxLayout *>(card.layout());
    QCOMPARE(layout->itemAt(1)->widget(), dust);
}

void TestTaskCard::task_texts_are_plain_text()
{
    TaskRecord t = task_record();
    t.title = QStringLiteral("<b>x</b>");
    t.project = QStringLiteral("<i>P</i>");
    t.keyword = QStringLiteral("a&amp;b");
    const TaskCard card(t, ThemeColors::DARK, false, kNow);
    for (const char *name : {"task_title", "task_meta"}) {
        const QLabel *label = part<QLabel>(card, name);
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    QCOMPARE(label_text(card, "task_title"), QStringLiteral("<b>x</b>"));
    QCOMPARE(label_text(card, "task_meta"), QStringLiteral("📁 <i>P</i> | 🔑 a&amp;b"));
}

void TestTaskCard::buttons_emit_their_payloads_data()
{
    QTest::addColumn<bool>("active");
    QTest::newRow("inactive") << false;
    QTest::newRow("active") << true;
}

void TestTaskCard::buttons_emit_their_payloads()
{
    QFETCH(bool, active);
    TaskRecord t = task_record();
    t.id = 41;
    t.spent_sec = 1234;
    t.depends_on = QStringLiteral("[3, 4]");
    t.description = QStringLiteral("Описание");
    TaskCard card(t, ThemeColors::DARK, active, kNow);
    QSignalSpy play(&card, &TaskCard::play_toggled);
    QSignalSpy remove(&card, &TaskCard::delete_requested);
    QSignalSpy edit(&card, &TaskCard::edit_requested);

    part<QPushButton>(card, "btn_task_play")->click();
    QCOMPARE(play.count(), 1);
    QCOMPARE(play.at(0), (QVariantList{qint64(41), t.keyword, t.title, t.project}));
    part<QPushButton>(card, "btn_task_delete")->click();
    QCOMPARE(remove.count(), 1);
    QCOMPARE(remove.at(0), QVariantList{qint64(41)});
    part<QPushButton>(card, "btn_task_edit")->click();
    QCOMPARE(edit.count(), 1);
    const auto sent = edit.at(0).at(0).value<TaskRecord>();
    QCOMPARE(sent.id, t.id);
    QCOMPARE(sent.spent_sec, t.spent_sec);
    QCOMPARE(sent.description, t.description);
    QCOMPARE(std::get<QString>(sent.depends_on), QStringLiteral("[3, 4]"));
    QCOMPARE(sent.created_at, t.created_at);
    // A click changes nothing on the card.
    QCOMPARE(card.is_active(), active);
    QCOMPARE(play.count() + remove.count(), 2);
}

int main(int argc, char **argv)
{
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    QApplication app(argc, argv);
    TestTaskCard test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_task_card.moc"
