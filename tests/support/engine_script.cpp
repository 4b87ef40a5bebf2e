#include "support/engine_script.h"

QString run_engine_script(Tempovia &engine, EngineFakes &fakes, const QString &script)
{
    auto &p = *fakes.platform;
    const QStringList tokens = script.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Bringing a window to the front also ends a failing probe (NONE).
    const auto show = [&](const std::string &app, const std::string &title, std::uint32_t pid) {
        p.fail_next_reads(0);
        fakes.show(app, title, pid);
    };
    for (const QString &t : tokens) {
        if (t == QLatin1String("start")) {
            engine.start_tracking();
        } else if (t == QLatin1String("stop")) {
            engine.stop_tracking();
        } else if (t == QLatin1String("pause")) {
            engine.pause_tracking();
        } else if (t.startsWith(QLatin1String("pause:"))) {
            engine.pause_tracking(t.mid(6));
        } else if (t == QLatin1String("resume")) {
            engine.resume_tracking();
        } else if (t == QLatin1String("lock")) {
            p.lock_screen();
        } else if (t == QLatin1String("unlock")) {
            p.unlock_screen();
        } else if (t == QLatin1String("A")) {
            show("code.exe", "main.py - VS Code", 100);
        } else if (t == QLatin1String("A2")) {
            show("code.exe", "util.py - VS Code", 100);
        } else if (t == QLatin1String("B")) {
            show("chrome.exe", "Funny cats - YouTube", 200);
        } else if (t == QLatin1String("B2")) {
            show("chrome.exe", "Other tab", 200);
        } else if (t == QLatin1String("OWN")) {
            show("tempovia", "Tempovia", p.current_process_id());
        } else if (t == QLatin1String("TEAMS")) {
            show("Teams.exe", "Daily call", 300);
        } else if (t == QLatin1String("CRASH")) {
            show("crash.exe", "boom", 400);
        } else if (t == QLatin1String("NONE")) {
            p.fail_next_reads(1000000);
        } else if (t.startsWith(QLatin1Char('+'))) {
            fakes.wait(t.mid(1).toDouble());
        } else if (t == QLatin1String("stats")) {
            engine.get_current_stats();
        } else if (t.startsWith(QLatin1String("clock:"))) {
            fakes.clock.set_by(t.mid(6).toDouble());
        } else if (t == QLatin1String("in")) {
            fakes.input();
        } else if (t == QLatin1String("s") || t == QLatin1String("s1") || t == QLatin1String("s0")) {
            const bool cut = engine.check_window_change();
            if (t != QLatin1String("s") && cut != (t == QLatin1String("s1")))
                return QStringLiteral("step %1 of '%2' answered %3").arg(tokens.indexOf(t)).arg(script).arg(cut);
        } else if (t.startsWith(QLatin1String("ctx:"))) {
            QString title = t.mid(4);
            engine.set_external_context(std::nullopt, std::nullopt, title.replace(QLatin1Char('_'), QLatin1Char(' ')));
        } else if (t.startsWith(QLatin1String("th:"))) {
            engine.set_idle_threshold(t.mid(3).toInt());
        } else if (t.startsWith(QLatin1String("task:"))) {
            const QStringList parts = t.split(QLatin1Char(':'));
            engine.set_manual_task(parts.value(1).toLongLong(), parts.value(2), QStringLiteral("Task ") + parts.value(1), QString());
        } else if (t == QLatin1String("notask")) {
            engine.clear_manual_task();
        } else if (t.startsWith(QLatin1String("cat:"))) {
            const QStringList parts = t.split(QLatin1Char(':'));
            engine.update_current_category(parts.value(1), parts.value(2) == QLatin1String("1"));
        } else {
            return QStringLiteral("unknown token '%1'").arg(t);
        }
    }
    return QString();
}

QString describe_records(const std::vector<SessionRecord> &records)
{
    QStringList out;
    for (const SessionRecord &r : records) {
        QString cat = r.category == Tempovia::kIdleCategory ? QStringLiteral("idle") : r.category;
        QString item = cat + QLatin1Char(':') + QString::number(r.duration);
        if (r.classifier_type == QLatin1String("Local API"))
            item += QStringLiteral("@api");
        out << item;
    }
    return out.join(QLatin1Char(' '));
}
