#include "ui/dialogs/password_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PasswordDialog::PasswordDialog() : QDialog(nullptr)
{
    setWindowTitle(QStringLiteral("Блокировка базы данных"));
    setFixedSize(300, 120);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Введите Мастер-пароль для доступа к данным:"), this));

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

    input_pwd->setFocus();
}

void PasswordDialog::accept()
{
    password = input_pwd->text();
    QDialog::accept();
}
