#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QSlider;

// Asks, on return from an idle period, how many of its minutes were work and
// of which kind. It only collects the answer; the caller splits the stored
// idle session by it.
class IdlePromptDialog : public QDialog
{
    Q_OBJECT
public:
    explicit IdlePromptDialog(long long duration_sec, QWidget *parent = nullptr);

    // "Работа: 20 мин  |  Отдых: 25 мин"
    static QString _get_split_text(int work_m, int break_m);

    std::optional<QString> selected_category; // none until a choice is made
    bool is_productive = false;
    QString selected_title;
    int total_mins = 0; // whole minutes of the absence
    int work_mins = 0;  // set by a choice (the slider's value, 0 for the whole break)

    QSlider *slider = nullptr;
    QLabel *lbl_question = nullptr;
    QLabel *lbl_split = nullptr;
    QPushButton *btn_call = nullptr;
    QPushButton *btn_offline = nullptr;
    QPushButton *btn_break = nullptr;
    QPushButton *btn_keep_idle = nullptr;

    void make_choice(const QString &category, bool is_prod, const QString &title, bool force_full_break = false);

private:
    void _on_slider_changed(int value);
};
