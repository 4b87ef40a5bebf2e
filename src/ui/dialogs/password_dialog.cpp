#include "ui/dialogs/password_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

PasswordDialog::PasswordDialog() : QDialog(nullptr)
{
    setWindowTitle(QStringLiteral("Блокировка базы данных"));

    auto *layout = new QVBoxLayout(this);
    // The label wraps within the dialog's width instead of being cut.
    auto *label = new QLabel(QStringLiteral("Введите Мастер-пароль для доступа к данным:"), this);
    label->setObjectName(QStringLiteral("lbl_password"));
    label->setWordWrap(true);
    layout->addWidget(label);

    input_pwd = new QLineEdit(this);
    input_pwd->setEchoMode(QLineEdit::Password);
    layout->addWidget(input_pwd);

    auto *buttons = new QHBoxLayout();
    btn_unlock = new QPushButton(QStringLiteral("Разблокировать"), this);
    btn_exit = new QPushButton(QStringLiteral("Выход"), this);
    // Enter in the field unlocks; Esc and the close button reject like "Выход".
    btn_unlock->setDefault(true);
    btn_exit->setAutoDefault(false);
    connect(btn_unlock, &QPushButton::clicked, this, &PasswordDialog::accept);
    connect(btn_exit, &QPushButton::clicked, this, &PasswordDialog::reject);
    buttons->addWidget(btn_unlock);
    buttons->addWidget(btn_exit);
    layout->addLayout(buttons);

    // 300 × 120, not resizable; taller only where the wrapped label needs it
    // (a larger system font).
    constexpr int kWidth = 300;
    constexpr int kHeight = 120;
    ensurePolished();
    const int needed = layout->totalHeightForWidth(kWidth);
    setFixedSize(kWidth, std::max(kHeight, needed));

    input_pwd->setFocus();
}

void PasswordDialog::accept()
{
    password = input_pwd->text();
    QDialog::accept();
}
