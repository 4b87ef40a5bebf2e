#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class AppContext;
class MLTrainWorker;
class PageFreshness;
class QLabel;
class QProgressBar;
class QPushButton;
class QThread;
class QWidget;

// The training controls of the learnt classifier at the start of the
// settings card's last row: the button "Переобучить ML", the info label with
// the last training and the hand corrections made since, and the progress
// bar shown while a training runs.
//
// A training runs MLTrainWorker on a QThread of its own, one at a time: a
// click while one runs is refused with a box. The thread and the worker of a
// training stay until the next training replaces them, which happens only
// once that thread has ended; nothing destroys a running thread (the
// destructor waits for it, and the exit sequence waits through
// finish_before_exit). Widgets are touched on the GUI thread only.
class MLTrainingControls : public QObject
{
    Q_OBJECT
public:
    // Makes the three widgets as children of `parent`; the caller places them.
    MLTrainingControls(AppContext &context, QWidget *parent);
    ~MLTrainingControls() override;

    QPushButton *button() const { return btn_train; }
    QLabel *info_label() const { return lbl_ml_info; }
    QProgressBar *progress_bar() const { return ml_progress; }

    // Starts a training unless one runs.
    void train_ml();
    // The end of a training, on the GUI thread.
    void _on_ml_finished(bool success, const QString &message);
    // "Последнее обучение: …", with the hand corrections since, counted now.
    void update_ml_info();
    // The same, counted in the background (the text shown stays until the
    // count arrives), and only when a session or the training time changed
    // since the last count: the opening of the rules page.
    void refresh_ml_info();

    // From the start of a training until its end has been handled.
    bool training() const { return training_; }
    // The exit: waits up to `wait_ms` for a running training's thread to end
    // and, when it has, handles its end at once without a box (the event
    // loop may not deliver it any more). True when no training runs.
    bool finish_before_exit(int wait_ms);
    // The thread of the current or the last training (none before the first).
    const QThread *training_thread() const { return _ml_thread.get(); }

private:
    struct Outcome
    {
        bool success = false;
        QString message;
    };
    // Drops the thread and worker of an ended training.
    void _release_finished();
    // The end of a training: bar, log line, stored time; the box unless quiet.
    void _finish(const Outcome &outcome, bool quiet);

    void _show_ml_info(const QString &last, std::int64_t corrections);

    AppContext &context_;
    PageFreshness *info_freshness_ = nullptr;
    quint64 count_serial_ = 0; // of the newest count started
    QPushButton *btn_train = nullptr;
    QLabel *lbl_ml_info = nullptr;
    QProgressBar *ml_progress = nullptr;

    std::unique_ptr<QThread> _ml_thread;
    std::unique_ptr<MLTrainWorker> _ml_worker;
    bool training_ = false;
    // The outcome as the worker sent it, kept on the training thread.
    std::mutex outcome_mutex_;
    std::optional<Outcome> outcome_;
};
