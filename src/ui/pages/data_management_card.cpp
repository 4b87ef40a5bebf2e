#include "ui/pages/data_management_card.h"

#include "core/data_manager.h"
#include "core/tracker.h"
#include "platform/platform.h"
#include "ui/app_context.h"
#include "ui/background_jobs.h"
#include "ui/pages/card.h"
#include "ui/prompter.h"
#include "ui/shell_actions.h"
#include "ui/theme.h"
#include "utils/config_manager.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <spdlog/spdlog.h>

#include <array>
#include <exception>
#include <limits>

namespace {

struct RetentionEntry
{
    const char *text;
    int days;
};
constexpr std::array<RetentionEntry, 5> kRetention{{
    {"30 дней", 30},
    {"90 дней", 90},
    {"180 дней", 180},
    {"365 дней", 365},
    {"Хранить вечно", 0},
}};
constexpr int kRetentionFallbackIndex = 1; // "90 дней"

const char *const kAutostartEntry = "Tempovia";

// Days kept by a retention setting, with 0 (keep everything) as the longest.
qint64 kept_days(int days) { return days <= 0 ? std::numeric_limits<qint64>::max() : days; }

QString date_text(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

int DataManagementCard::retention_days_of(int index)
{
    if (index < 0 || index >= static_cast<int>(kRetention.size()))
        return 90;
    return kRetention[static_cast<std::size_t>(index)].days;
}

int DataManagementCard::retention_index_of(int days)
{
    for (std::size_t i = 0; i < kRetention.size(); ++i)
        if (kRetention[i].days == days)
            return static_cast<int>(i);
    return kRetentionFallbackIndex;
}

DataManagementCard::DataManagementCard(AppContext &context, QWidget *parent) : QFrame(parent), context_(context)
{
    style_as_card(this);
    auto *data_layout = new QVBoxLayout(this);
    data_layout->setContentsMargins(30, 20, 30, 20);
    data_layout->setSpacing(15);

    data_layout->addWidget(make_card_title(QStringLiteral("УПРАВЛЕНИЕ ДАННЫМИ"), this));

    // Retention. The combo changes only under the user's own hand: the wheel
    // turns it once it has the focus, never while the page scrolls past it.
    auto *auto_layout = new QHBoxLayout();
    auto_layout->addWidget(new QLabel(QStringLiteral("Автоматически удалять историю старше:"), this));
    combo_retention = new QComboBox(this);
    combo_retention->setObjectName(QStringLiteral("combo_retention"));
    for (const RetentionEntry &entry : kRetention)
        combo_retention->addItem(QString::fromUtf8(entry.text));
    // The wheel over it scrolls the page unless it has the focus (WheelGuard).
    retention_index_ = retention_index_of(context_.config().data_retention_days());
    combo_retention->setCurrentIndex(retention_index_);
    connect(combo_retention, &QComboBox::currentIndexChanged, this, &DataManagementCard::_on_retention_changed);
    auto_layout->addWidget(combo_retention);
    auto_layout->addStretch();
    data_layout->addLayout(auto_layout);

    auto *lbl_info = new QLabel(
        QStringLiteral("<i>* При авто-очистке часы Глубокой работы сохраняются в архив, ваш ранг не пострадает.</i>"),
        this);
    lbl_info->setObjectName(QStringLiteral("lbl_retention_info"));
    lbl_info->setTextFormat(Qt::RichText);
    lbl_info->setWordWrap(true);
    data_layout->addWidget(lbl_info);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line_data"));
    line->setFrameShape(QFrame::HLine);
    data_layout->addWidget(line);
    const auto restyle = [lbl_info, line](const ColorTable &colors) {
        lbl_info->setStyleSheet(QStringLiteral("color:") + colors.text_dim + QStringLiteral("; font-size: 11px;"));
        line->setStyleSheet(QStringLiteral("color:") + colors.border + QStringLiteral(";"));
    };
    restyle(context_.colors());
    connect(&context_, &AppContext::themeChanged, this, restyle);

    // Manual deletion of a range of dates.
    auto *manual_layout = new QHBoxLayout();
    manual_layout->addWidget(new QLabel(QStringLiteral("Ручное удаление (без сохранения в архив): с"), this));
    const QDate today = context_.clock().now().date();
    date_del_from = new QDateEdit(today.addDays(-7), this);
    date_del_from->setObjectName(QStringLiteral("date_del_from"));
    date_del_from->setCalendarPopup(true);
    date_del_from->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    manual_layout->addWidget(date_del_from);
    manual_layout->addWidget(new QLabel(QStringLiteral("по"), this));
    date_del_to = new QDateEdit(today, this);
    date_del_to->setObjectName(QStringLiteral("date_del_to"));
    date_del_to->setCalendarPopup(true);
    date_del_to->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    manual_layout->addWidget(date_del_to);
    btn_manual_del = new QPushButton(QStringLiteral("Удалить период"), this);
    btn_manual_del->setObjectName(QStringLiteral("btn_danger"));
    btn_manual_del->setCursor(Qt::PointingHandCursor);
    connect(btn_manual_del, &QPushButton::clicked, this, &DataManagementCard::_on_manual_delete_clicked);
    manual_layout->addWidget(btn_manual_del);
    manual_layout->addStretch();
    data_layout->addLayout(manual_layout);
}

DataManagementCard::~DataManagementCard() = default;

// ------------------------------------------------------------------ autostart

void DataManagementCard::_toggle_autostart(bool enabled)
{
    const std::string executable =
        QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdString();
    const platform::AutostartResult result =
        platform::services().set_autostart(kAutostartEntry, enabled, executable);
    using Status = platform::AutostartResult::Status;
    switch (result.status) {
    case Status::enabled:
        context_.shell().log_msg(QStringLiteral("Автозапуск ВКЛЮЧЕН"));
        break;
    case Status::disabled:
        context_.shell().log_msg(QStringLiteral("Автозапуск ВЫКЛЮЧЕН"));
        break;
    case Status::was_absent:
    case Status::unsupported:
        break;
    case Status::failed:
        context_.shell().log_msg(QStringLiteral("Ошибка настройки автозапуска: ")
                                 + QString::fromStdString(result.error));
        break;
    }
}

// ------------------------------------------------------------------ retention

void DataManagementCard::_on_retention_changed(int index)
{
    const int days = retention_days_of(index);
    const int stored = context_.config().data_retention_days();
    // A shorter period deletes history at the next start: the user says so
    // first. Keeping everything (0) is the longest.
    if (kept_days(days) < kept_days(stored)) {
        const auto answer = context_.prompter().question(
            context_.shell().window_widget(), QStringLiteral("Хранение истории"),
            QStringLiteral("При следующем запуске будет удалена история старше %1 дн. "
                           "Часы Глубокой работы сохранятся в архив.\n\nСохранить новый срок хранения?")
                .arg(days),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            const QSignalBlocker block(combo_retention);
            combo_retention->setCurrentIndex(retention_index_);
            return;
        }
    }
    retention_index_ = index;
    context_.config().set_data_retention_days(days);
    context_.shell().log_msg(QStringLiteral("Настройка хранения данных изменена: ") + combo_retention->currentText());
}

// ------------------------------------------------------------------ wait box

void DataManagementCard::_show_wait_box(const QString &text)
{
    auto *box = new QProgressDialog(text, QString(), 0, 0, context_.shell().window_widget());
    box->setObjectName(QStringLiteral("wait_box"));
    box->setWindowTitle(QStringLiteral("Tempovia"));
    box->setCancelButton(nullptr);
    box->setWindowModality(Qt::ApplicationModal);
    box->setMinimumDuration(0);
    box->setAutoClose(false);
    box->setAutoReset(false);
    box->setWindowFlag(Qt::WindowCloseButtonHint, false);
    box->setAttribute(Qt::WA_DeleteOnClose);
    wait_box_ = box;
    box->show();
}

void DataManagementCard::_close_wait_box()
{
    if (wait_box_)
        wait_box_->close();
    wait_box_.clear();
}

// ------------------------------------------------------------------ manual deletion

void DataManagementCard::_on_manual_delete_clicked()
{
    if (busy())
        return;
    const QString from = date_text(date_del_from->date());
    const QString to = date_text(date_del_to->date());
    const auto answer = context_.prompter().rich_box(
        context_.shell().window_widget(), QMessageBox::Warning, QStringLiteral("Внимание! Безвозвратное удаление"),
        QStringLiteral("Вы уверены, что хотите удалить ВСЮ историю активности с <b>") + from.toHtmlEscaped()
            + QStringLiteral("</b> по <b>") + to.toHtmlEscaped()
            + QStringLiteral("</b>?<br><br>⚠️ <i>Часы глубокой работы за этот период будут вычтены из вашего "
                             "общего прогресса и ранга. Это действие нельзя отменить.</i>"),
        QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Yes)
        return;

    DataManager *storage = context_.storage();
    if (!storage)
        return;
    _show_wait_box(QStringLiteral("Удаление истории…"));
    using Outcome = std::pair<bool, QString>;
    context_.jobs().run(
        [storage, from, to](const JobControl &) -> Outcome {
            try {
                return storage->delete_data_range(from, to);
            } catch (const std::exception &e) {
                spdlog::error("Ручная очистка БД: {}", e.what());
                return {false, QString::fromUtf8(e.what())};
            }
        },
        [this, from, to](const Outcome &outcome) {
            _close_wait_box();
            const auto &[success, message] = outcome;
            QWidget *parent = context_.shell().window_widget();
            if (!success) {
                context_.prompter().warning(parent, QStringLiteral("Ошибка"), message);
                Q_EMIT deletion_finished(false);
                return;
            }
            // The engine's figures of today come from its own timeline: a
            // range that covers today rebuilds them from what is left.
            const QString today = date_text(context_.clock().now().date());
            if (from <= today && today <= to)
                context_.engine()._restore_today_history();
            context_.prompter().information(parent, QStringLiteral("Успех"), message);
            context_.shell().log_msg(QStringLiteral("Ручная очистка БД: ") + message);
            context_.shell().refresh_history_views();
            Q_EMIT deletion_finished(true);
        },
        this, BackgroundJobs::Cancel::never);
}

// ------------------------------------------------------------------ encryption

void DataManagementCard::_toggle_encryption(QCheckBox *box)
{
    if (busy()) {
        const QSignalBlocker block(box);
        box->setChecked(!box->isChecked());
        return;
    }
    if (box->isChecked())
        _encrypt(box);
    else
        _decrypt(box);
}

void DataManagementCard::_encrypt(QCheckBox *box)
{
    QWidget *parent = context_.shell().window_widget();
    const auto uncheck = [box] {
        const QSignalBlocker block(box);
        box->setChecked(false);
    };
    // Typed twice: a typo would lock the data away for good.
    std::optional<QString> password = context_.prompter().password(
        parent, QStringLiteral("Шифрование"),
        QStringLiteral("Придумайте Мастер-пароль:\n(Если забудете, данные не восстановить!)"));
    if (!password || password->isEmpty()) {
        uncheck();
        return;
    }
    std::optional<QString> repeated =
        context_.prompter().password(parent, QStringLiteral("Шифрование"), QStringLiteral("Повторите Мастер-пароль:"));
    if (!repeated || repeated->isEmpty()) {
        uncheck();
        return;
    }
    if (*repeated != *password) {
        uncheck();
        context_.prompter().warning(parent, QStringLiteral("Шифрование"),
                                    QStringLiteral("Пароли не совпадают. Шифрование не включено."));
        return;
    }
    repeated.reset();

    DataManager *storage = context_.storage();
    if (!storage) {
        uncheck();
        return;
    }
    _show_wait_box(QStringLiteral("Шифрование базы данных…"));
    // The password lives in the job alone and goes with it.
    context_.jobs().run(
        [storage, secret = std::move(*password)](const JobControl &) {
            SwitchOutcome outcome;
            try {
                outcome.success = storage->change_db_encryption(secret, &outcome.kept_copies);
            } catch (const std::exception &e) {
                spdlog::error("Шифрование БД: {}", e.what());
            }
            return outcome;
        },
        [this, box = QPointer<QCheckBox>(box)](const SwitchOutcome &outcome) { _after_switch(box, true, outcome); },
        this, BackgroundJobs::Cancel::never);
}

void DataManagementCard::_decrypt(QCheckBox *box)
{
    QWidget *parent = context_.shell().window_widget();
    const auto answer = context_.prompter().question(
        parent, QStringLiteral("Отключение"),
        QStringLiteral("Вы уверены, что хотите снять шифрование? Данные будут храниться в открытом виде."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        const QSignalBlocker block(box);
        box->setChecked(true);
        return;
    }
    DataManager *storage = context_.storage();
    if (!storage) {
        const QSignalBlocker block(box);
        box->setChecked(true);
        return;
    }
    _show_wait_box(QStringLiteral("Снятие шифрования…"));
    context_.jobs().run(
        [storage](const JobControl &) {
            SwitchOutcome outcome;
            try {
                outcome.success = storage->change_db_encryption(std::nullopt, &outcome.kept_copies);
            } catch (const std::exception &e) {
                spdlog::error("Снятие шифрования БД: {}", e.what());
            }
            return outcome;
        },
        [this, box = QPointer<QCheckBox>(box)](const SwitchOutcome &outcome) { _after_switch(box, false, outcome); },
        this, BackgroundJobs::Cancel::never);
}

void DataManagementCard::_after_switch(QCheckBox *box, bool encrypt, const SwitchOutcome &outcome)
{
    _close_wait_box();
    QWidget *parent = context_.shell().window_widget();
    if (!outcome.success) {
        if (box) {
            const QSignalBlocker block(box);
            box->setChecked(!encrypt);
        }
        context_.prompter().critical(parent, QStringLiteral("Ошибка"),
                                     encrypt ? QStringLiteral("Не удалось зашифровать базу данных. Проверьте логи.")
                                             : QStringLiteral("Не удалось расшифровать базу данных."));
        Q_EMIT encryption_finished(false);
        return;
    }
    // Success is told once the setting is in config.json. Should the file
    // refuse the write, the next start still follows the database file itself.
    ConfigManager &config = context_.config();
    config.set_db_encryption_enabled(encrypt);
    // Copies in "backups" the switch could not rewrite keep their old form:
    // the user learns which, as they may hold the history in the clear (or
    // under the old password).
    QString kept_note;
    if (!outcome.kept_copies.isEmpty()) {
        const QString names = outcome.kept_copies.join(QStringLiteral(", "));
        context_.shell().log_msg(QStringLiteral("⚠️ Резервные копии не переведены в новое шифрование: ") + names);
        kept_note = QStringLiteral("\n\nНе удалось перевести в новое шифрование резервные копии в папке backups "
                                   "(они оставлены как были):\n")
            + names;
    }
    if (config.all_saved()) {
        context_.prompter().information(
            parent, QStringLiteral("Успех"),
            (encrypt ? QStringLiteral("База данных успешно зашифрована!\nПожалуйста, перезапустите приложение.")
                     : QStringLiteral("Шифрование отключено.\nПожалуйста, перезапустите приложение."))
                + kept_note);
    } else {
        context_.shell().log_msg(QStringLiteral("❌ Настройка шифрования не записана в config.json"));
        context_.prompter().warning(
            parent, QStringLiteral("Внимание"),
            (encrypt ? QStringLiteral("База данных зашифрована, ") : QStringLiteral("Шифрование снято, "))
                + QStringLiteral("но настройку не удалось записать в config.json. При следующем запуске "
                                 "программа определит режим по самому файлу базы данных.\n"
                                 "Пожалуйста, перезапустите приложение.")
                + kept_note);
    }
    Q_EMIT encryption_finished(true);
    context_.shell().exit_application();
}
