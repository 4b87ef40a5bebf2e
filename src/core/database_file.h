#pragma once

#include <QString>

// What the database file itself says of its form, read from its first bytes:
// a plain SQLite file starts with the text "SQLite format 3" and a zero byte;
// an encrypted file starts with its random salt and is made of whole pages.
enum class DatabaseFileForm {
    absent,    // no file yet, an empty one, or one of no known form: the setting decides
    plain,     // opens without a password
    encrypted, // needs the master password
};
DatabaseFileForm database_file_form(const QString &path);
