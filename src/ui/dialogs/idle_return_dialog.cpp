#include "ui/dialogs/idle_return_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

IdlePromptDialog::IdlePromptDialog(long long duration_sec, QWidget *parent) : QDialog(parent)
{
    // Whole minutes, floored; the handler never passes a negative length.
    total_mins = static_cast<int>(std::max(0LL, duration_sec) / 60);
    work_mins = total_mins;

    setWindowTitle(QStringLiteral("С возвращением!"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::Tool);
    setFixedSize(380, 300);

    auto *layout = new QVBoxLayout(this);

    lbl_question = new QLabel(QStringLiteral("Вы отсутствовали <b>") + QString::number(total_mins)
                                  + QStringLiteral(" минут</b>.<br>Сколько из них вы реально работали?"),
                              this);
    lbl_question->setTextFormat(Qt::RichText);
    lbl_question->setAlignment(Qt::AlignCenter);
    lbl_question->setStyleSheet(QStringLiteral("font-size: 14px;"));
    layout->addWidget(lbl_question);

    auto *split_layout = new QVBoxLayout();
    lbl_split = new QLabel(_get_split_text(total_mins, 0), this);
    lbl_split->setAlignment(Qt::AlignCenter);
    lbl_split->setStyleSheet(QStringLiteral("font-weight: bold; color: #6366f1;"));
    split_layout->addWidget(lbl_split);

    slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(0, total_mins);
    slider->setValue(total_mins);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(std::max(1, total_mins / 10));
    connect(slider, &QSlider::valueChanged, this, &IdlePromptDialog::_on_slider_changed);
    split_layout->addWidget(slider);
    layout->addLayout(split_layout);

    layout->addSpacing(10);

    auto *grid = new QGridLayout();
    btn_call = new QPushButton(QStringLiteral("📞 Рабочий созвон"), this);
    btn_offline = new QPushButton(QStringLiteral("📝 Офлайн работа"), this);
    btn_break = new QPushButton(QStringLiteral("☕ Всё время был перерыв"), this);
    for (QPushButton *button : {btn_call, btn_offline, btn_break}) {
        button->setFixedHeight(40);
        button->setCursor(Qt::PointingHandCursor);
        // Enter must not pick a choice the user did not click.
        button->setAutoDefault(false);
    }
    connect(btn_call, &QPushButton::clicked, this, [this] {
        make_choice(QStringLiteral("общение_работа"), true, QStringLiteral("Рабочий созвон (Офлайн)"));
    });
    connect(btn_offline, &QPushButton::clicked, this,
            [this] { make_choice(QStringLiteral("работа_офис"), true, QStringLiteral("Офлайн работа")); });
    connect(btn_break, &QPushButton::clicked, this, [this] {
        make_choice(QStringLiteral("бездействие"), false, QStringLiteral("Перерыв / Обед"), true);
    });
    grid->addWidget(btn_call, 0, 0);
    grid->addWidget(btn_offline, 0, 1);
    grid->addWidget(btn_break, 1, 0, 1, 2);
    layout->addLayout(grid);

    layout->addStretch();

    btn_keep_idle = new QPushButton(QStringLiteral("Оставить как простой"), this);
    btn_keep_idle->setAutoDefault(false);
    connect(btn_keep_idle, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(btn_keep_idle);
}

QString IdlePromptDialog::_get_split_text(int work_m, int break_m)
{
    return QStringLiteral("Работа: ") + QString::number(work_m) + QStringLiteral(" мин  |  Отдых: ")
           + QString::number(break_m) + QStringLiteral(" мин");
}

void IdlePromptDialog::_on_slider_changed(int value)
{
    lbl_split->setText(_get_split_text(value, total_mins - value));
}

void IdlePromptDialog::make_choice(const QString &category, bool is_prod, const QString &title,
                                   bool force_full_break)
{
    selected_category = category;
    is_productive = is_prod;
    selected_title = title;
    work_mins = force_full_break ? 0 : slider->value();
    accept();
}
