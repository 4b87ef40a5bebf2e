#pragma once

#include <QString>

#include <stdexcept>

// Storage refuses to open the database: the master password is wrong (or the
// file is damaged), or the file is encrypted and no password was given.
// Start-up catches this kind, and only this kind, around building DataManager
// and shows message() in its "Ошибка доступа" box.
class DatabaseAccessError : public std::runtime_error
{
public:
    explicit DatabaseAccessError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    QString message() const { return message_; }

    static QString wrong_password() { return QStringLiteral("Неверный Мастер-пароль или база повреждена!"); }
    static QString password_required() { return QStringLiteral("База данных зашифрована, требуется пароль!"); }
    // A build without SQLCipher cannot honour a password: it refuses instead
    // of quietly writing a plain file.
    static QString cipher_unavailable()
    {
        return QStringLiteral("Шифрование недоступно: программа собрана без SQLCipher!");
    }

private:
    QString message_;
};

// Storage cannot work on the database file: it is damaged (its pages fail the
// engine's checks, or its header is neither SQLite's nor that of an encrypted
// file). The file is left as it is. message() is the text for the user: the
// damaged file and the newest good copy in "backups".
class DatabaseDamagedError : public std::runtime_error
{
public:
    explicit DatabaseDamagedError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    QString message() const { return message_; }

private:
    QString message_;
};
