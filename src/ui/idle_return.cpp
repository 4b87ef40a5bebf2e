#include "ui/idle_return.h"

#include "core/data_manager.h"
#include "core/session_record.h"
#include "core/tracker.h"
#include "ui/app_context.h"
#include "ui/dialogs/idle_return_dialog.h"
#include "ui/prompter.h"
#include "ui/shell_actions.h"

#include <spdlog/spdlog.h>

IdleReturn::IdleReturn(AppContext &context, QWidget &window)
    : QObject(&window), context_(context), window_(window)
{
    setObjectName(QStringLiteral("idle_return"));
}

void IdleReturn::handle(const SessionRecord &session_data)
{
    const long long duration = session_data.duration;
    if (duration < MIN_ASKED_SEC || duration > MAX_ASKED_SEC)
        return;

    IdlePromptDialog dialog(duration, &window_);
    // From the tray the window comes back first; a minimised one stays so.
    if (window_.isHidden())
        window_.showNormal();
    if (context_.prompter().run_dialog(dialog) != QDialog::Accepted || !dialog.selected_category)
        return;

    const QString category = *dialog.selected_category;
    const long long work_sec = static_cast<long long>(dialog.work_mins) * 60;
    const long long break_sec = duration - work_sec;

    bool ok = false;
    if (DataManager *storage = context_.storage()) {
        // The idle row may still wait in the write buffer.
        storage->flush();
        ok = storage->split_and_update_idle_session(session_data.session_id, category, dialog.is_productive,
                                                    QString(), dialog.selected_title, work_sec, break_sec);
    }
    if (!ok) {
        // Nothing was changed: the period stays idle, and the user is told so.
        spdlog::error("❌ Простой не разделен: сессия {} осталась простоем", session_data.session_id.toStdString());
        context_.shell().log_msg(QStringLiteral("❌ Не удалось разделить простой: период остался простоем."));
        return;
    }

    context_.engine()._restore_today_history();
    context_.shell().log_msg(QStringLiteral("Простой разделен: ") + QString::number(dialog.work_mins)
                    + QStringLiteral("м работа (") + category + QStringLiteral("), ")
                    + QString::number(break_sec / 60) + QStringLiteral("м отдых"));
}
