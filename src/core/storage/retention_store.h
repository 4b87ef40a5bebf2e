#pragma once

#include "core/storage/store_base.h"

#include <QString>
#include <QStringList>

#include <utility>

class CorrectionStore;
class SessionStore;

// Retention of old sessions and the manual deletion of a range of dates.
class RetentionStore : public StoreBase
{
public:
    RetentionStore(Database &db, SessionStore &sessions, CorrectionStore &corrections)
        : StoreBase(db), sessions_(sessions), corrections_(corrections)
    {
    }

    // Removes the sessions dated before today - `days` (nothing for days <= 0),
    // archiving their deep-work seconds first.
    void cleanup_old_data(int days, const QStringList &deep_cats, const QStringList &deep_projs);
    // Removes every session dated in the range, stored or still buffered, and
    // records an audit event. Answers success and a message for the user.
    std::pair<bool, QString> delete_data_range(const QString &start_date_str, const QString &end_date_str);

private:
    SessionStore &sessions_;
    CorrectionStore &corrections_;
};
