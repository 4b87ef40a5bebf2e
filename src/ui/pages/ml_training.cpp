#include "ui/pages/ml_training.h"

#include "core/data_manager.h"
#include "core/ml/ml_train_worker.h"
#include "core/tracker_services.h"
#include "ui/app_context.h"
#include "ui/background_jobs.h"
#include "ui/page_freshness.h"
#include "ui/prompter.h"
#include "ui/shell_actions.h"
#include "ui/theme.h"
#include "utils/config_manager.h"
#include "utils/local_time.h"
#include "utils/setting_keys.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QWidget>

MLTrainingControls::MLTrainingControls(AppContext &context, QWidget *parent) : QObject(parent), context_(context)
{
    setObjectName(QStringLiteral("ml_training"));
    const ColorTable &colors = context_.colors();

    btn_train = new QPushButton(QStringLiteral("Переобучить ML"), parent);
    btn_train->setObjectName(QStringLiteral("btn_train"));
    btn_train->setCursor(Qt::PointingHandCursor);
    btn_train->setStyleSheet(QStringLiteral("color:") + colors.accent + QStringLiteral(";font-weight:600;border:1px solid ")
                             + colors.accent + QStringLiteral(";background:transparent;"));
    connect(btn_train, &QPushButton::clicked, this, &MLTrainingControls::train_ml);

    lbl_ml_info = new QLabel(parent);
    lbl_ml_info->setObjectName(QStringLiteral("lbl_ml_info"));
    lbl_ml_info->setTextFormat(Qt::PlainText);
    // Wraps rather than widen the row beyond the page.
    lbl_ml_info->setWordWrap(true);
    lbl_ml_info->setStyleSheet(QStringLiteral("color:") + colors.text_dim
                               + QStringLiteral("; font-size: 11px; margin-left: 10px;"));

    ml_progress = new QProgressBar(parent);
    ml_progress->setObjectName(QStringLiteral("ml_progress"));
    ml_progress->setRange(0, 100);
    ml_progress->setValue(0);
    ml_progress->setFixedHeight(16);
    ml_progress->setMaximumWidth(160);
    ml_progress->hide();

    // The count covers the hand corrections since the stored training time.
    info_freshness_ = new PageFreshness(context_, PageFreshness::sessions,
                                        {QLatin1String(setting_keys::last_ml_train_time)}, this);
}

MLTrainingControls::~MLTrainingControls()
{
    // A training cannot be interrupted: its thread is waited for, never
    // destroyed while it runs.
    if (_ml_thread)
        _ml_thread->wait();
}

bool MLTrainingControls::finish_before_exit(int wait_ms)
{
    if (!_ml_thread)
        return true;
    if (!_ml_thread->wait(QDeadlineTimer(wait_ms)))
        return false;
    if (training_) {
        std::optional<Outcome> outcome;
        {
            std::lock_guard lock(outcome_mutex_);
            outcome = outcome_;
        }
        if (outcome)
            _finish(*outcome, true);
    }
    return true;
}

void MLTrainingControls::_release_finished()
{
    if (!_ml_thread)
        return;
    // Its result was handled and the thread was told to quit: it is ending.
    _ml_thread->wait();
    _ml_worker.reset();
    _ml_thread.reset();
}

void MLTrainingControls::train_ml()
{
    Prompter &prompter = context_.prompter();
    // One training at a time (its thread may still be ending after the
    // result was handled; the next start waits for that).
    if (training_) {
        prompter.warning(btn_train->window(), QStringLiteral("Внимание"),
                         QStringLiteral("Обучение ML уже идет! Дождитесь завершения."));
        return;
    }
    context_.shell().log_msg(QStringLiteral("Обучение AI запущено..."));
    ml_progress->setValue(0);
    ml_progress->show();

    _release_finished();
    auto thread = std::make_unique<QThread>();
    thread->setObjectName(QStringLiteral("ml_train_thread"));
    auto worker = std::make_unique<MLTrainWorker>(context_.classifier(), context_.storage());
    worker->moveToThread(thread.get());
    connect(thread.get(), &QThread::started, worker.get(), &MLTrainWorker::run);
    connect(worker.get(), &MLTrainWorker::progress, ml_progress, &QProgressBar::setValue);
    {
        std::lock_guard lock(outcome_mutex_);
        outcome_.reset();
    }
    // Kept as it is sent, for an exit that cannot wait for the event loop.
    connect(
        worker.get(), &MLTrainWorker::finished, worker.get(),
        [this](bool success, const QString &message) {
            std::lock_guard lock(outcome_mutex_);
            outcome_ = Outcome{success, message};
        },
        Qt::DirectConnection);
    connect(worker.get(), &MLTrainWorker::finished, this, &MLTrainingControls::_on_ml_finished);
    // Told on the training thread itself: the thread ends even when the GUI's
    // event loop no longer runs (the exit waits for it). The result above is
    // queued to the GUI thread first.
    connect(worker.get(), &MLTrainWorker::finished, thread.get(), &QThread::quit, Qt::DirectConnection);
    _ml_thread = std::move(thread);
    _ml_worker = std::move(worker);
    training_ = true;
    _ml_thread->start();
}

void MLTrainingControls::_on_ml_finished(bool success, const QString &message)
{
    // Already handled when the exit waited for it.
    if (!training_)
        return;
    _finish(Outcome{success, message}, false);
}

void MLTrainingControls::_finish(const Outcome &outcome, bool quiet)
{
    training_ = false;
    ml_progress->hide();
    context_.shell().log_msg(outcome.message);
    if (outcome.success) {
        // The text form of the sessions' save times: the count compares them as text.
        context_.config().set_last_ml_train_time(context_.clock().now().to_iso());
        update_ml_info();
    }
    if (quiet)
        return;
    Prompter &prompter = context_.prompter();
    if (outcome.success)
        prompter.information(btn_train->window(), QStringLiteral("ML"), outcome.message);
    else
        prompter.warning(btn_train->window(), QStringLiteral("ML"), outcome.message);
}

void MLTrainingControls::update_ml_info()
{
    if (!lbl_ml_info)
        return;
    ++count_serial_; // a background count still running is dropped
    info_freshness_->mark_read();
    const QString last = context_.config().last_ml_train_time();
    DataManager *storage = context_.storage();
    _show_ml_info(last, storage ? storage->get_new_corrections_count(last) : 0);
}

void MLTrainingControls::refresh_ml_info()
{
    if (!lbl_ml_info || !info_freshness_->stale())
        return;
    const QString last = context_.config().last_ml_train_time();
    DataManager *storage = context_.storage();
    if (!storage) {
        info_freshness_->mark_read();
        _show_ml_info(last, 0);
        return;
    }
    const quint64 serial = ++count_serial_;
    const PageFreshness::Mark mark = info_freshness_->mark();
    context_.jobs().run(
        [storage, last](const JobControl &) { return storage->get_new_corrections_count(last); },
        [this, serial, last, mark](std::int64_t corrections) {
            if (serial != count_serial_)
                return;
            info_freshness_->mark_read(mark);
            _show_ml_info(last, corrections);
        },
        this);
}

void MLTrainingControls::_show_ml_info(const QString &last, std::int64_t corrections)
{
    const QString count = QStringLiteral("Новых правок: ") + QString::number(corrections);
    if (last.isEmpty()) {
        lbl_ml_info->setText(QStringLiteral("Модель еще не обучалась | ") + count);
        return;
    }
    const std::optional<LocalDateTime> when = LocalDateTime::parse(last);
    if (!when) {
        lbl_ml_info->setText(count);
        return;
    }
    lbl_ml_info->setText(QStringLiteral("Последнее обучение: ") + when->format(QStringLiteral("dd.MM.yyyy HH:mm"))
                         + QStringLiteral(" | ") + count);
}
