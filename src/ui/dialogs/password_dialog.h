#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;

// Asks once, at start, for the master password of the encrypted database.
// It only collects the text: no validation, no retry, no access to storage.
class PasswordDialog : public QDialog
{
    Q_OBJECT
public:
    PasswordDialog();

    // Empty until the dialog is accepted; then the field's text as typed
    // (possibly empty: the caller decides what an empty password means).
    std::optional<QString> password;

    QLineEdit *input_pwd = nullptr;
    QPushButton *btn_unlock = nullptr;
    QPushButton *btn_exit = nullptr;

public Q_SLOTS:
    void accept() override;
};
