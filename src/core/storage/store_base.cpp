// StoreBase: the deep-work condition shared by the statistics, the project
// totals and retention.
#include "core/storage/store_base.h"

std::string StoreBase::_deep_work_condition(const QStringList &deep_cats, const QStringList &deep_projs)
{
    const auto placeholders = [](qsizetype n) {
        std::string out;
        for (qsizetype i = 0; i < n; ++i)
            out += i == 0 ? "?" : ", ?";
        return out;
    };
    std::string condition;
    if (!deep_cats.isEmpty())
        condition = "category IN (" + placeholders(deep_cats.size()) + ")";
    if (!deep_projs.isEmpty())
        condition += (condition.empty() ? "" : " OR ") + std::string("project IN (")
                     + placeholders(deep_projs.size()) + ")";
    return condition;
}

void StoreBase::_bind_deep_work(db::Statement &st, int index, const QStringList &deep_cats,
                                  const QStringList &deep_projs)
{
    for (const QString &name : deep_cats)
        st.bind(index++, name);
    for (const QString &name : deep_projs)
        st.bind(index++, name);
}
