#include "core/rule_store.h"

#include "core/classifier_regex.h"
#include "core/default_rules.h"
#include "utils/atomic_file.h"

#include <QFile>

#include <spdlog/spdlog.h>

#include <exception>

namespace {

std::string s(const QString &text)
{
    return text.toStdString();
}

struct ReadResult
{
    bool opened = false;
    std::optional<nlohmann::ordered_json> value;
    QString error;
};

// Reads and parses a JSON file; the error text says what went wrong.
ReadResult read_json_file(const QString &path)
{
    ReadResult r;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("не удалось открыть файл «%1»: %2").arg(path, file.errorString());
        return r;
    }
    r.opened = true;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        r.error = QStringLiteral("не удалось прочитать файл «%1»: %2").arg(path, file.errorString());
        return r;
    }
    try {
        r.value = nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const std::exception &e) {
        r.error = QString::fromUtf8(e.what());
    }
    return r;
}

QStringList split_list(const QString &text, QChar sep, bool lower)
{
    QStringList out;
    for (const QString &piece : text.split(sep)) {
        const QString t = piece.trimmed();
        if (!t.isEmpty())
            out.append(lower ? t.toLower() : t);
    }
    return out;
}

nlohmann::ordered_json to_json_list(const QStringList &list)
{
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (const QString &item : list)
        a.push_back(item.toStdString());
    return a;
}

// Puts `record` under `name`: in place when the name is taken, else at the end.
void put(std::vector<RuleTable::Entry> &entries, const QString &name, RuleRecord record)
{
    for (auto &e : entries) {
        if (e.first == name) {
            e.second = std::move(record);
            return;
        }
    }
    entries.emplace_back(name, std::move(record));
}

} // namespace

RuleStore::RuleStore(QString rules_file) : rules_file_(std::move(rules_file))
{
    table_.store(load_or_create_rules());
}

std::shared_ptr<const RuleTable> RuleStore::load_or_create_rules()
{
    if (QFile::exists(rules_file_)) {
        QString error;
        ReadResult read = read_json_file(rules_file_);
        if (read.opened)
            spdlog::info("📂 Загружены правила из {}", s(rules_file_));
        if (read.value && !read.value->is_object())
            error = QStringLiteral("Неверный формат файла");
        else if (!read.value)
            error = read.error;

        if (error.isEmpty()) {
            std::vector<std::pair<QString, QString>> rejected;
            auto table = std::make_shared<const RuleTable>(RuleTable::from_json(*read.value, &rejected));
            if (rejected.empty())
                return table;
            for (const auto &[name, reason] : rejected)
                spdlog::warn("⚠️ Правило «{}» пропущено: {}", s(name), s(reason));
            // The file is the user's own: keep it whole before it is rewritten
            // without the records that cannot be used.
            const QString aside = keep_aside_bad_file(rules_file_);
            if (aside.isEmpty()) {
                spdlog::error("Не удалось сохранить копию файла правил, файл оставлен как есть: {}", s(rules_file_));
                return table;
            }
            spdlog::warn("Исходный файл правил сохранён как {}", s(aside));
            save_rules_to_disk(*table);
            return table;
        }

        spdlog::info("⚠️ Ошибка чтения правил: {}. Используем дефолтные.", s(error));
        const QString aside = keep_aside_bad_file(rules_file_);
        if (aside.isEmpty()) {
            // Never overwrite a file we could neither read nor move away.
            spdlog::error("Не удалось сохранить копию файла правил, файл оставлен как есть: {}", s(rules_file_));
            return std::make_shared<const RuleTable>(RuleTable::from_json(default_rules_json()));
        }
        spdlog::warn("Нечитаемый файл правил сохранён как {}", s(aside));
    }
    auto defaults = std::make_shared<const RuleTable>(RuleTable::from_json(default_rules_json()));
    save_rules_to_disk(*defaults);
    return defaults;
}

bool RuleStore::save_rules_to_disk(const RuleTable &table, QString *error) const
{
    QString why;
    if (!write_file_atomically(rules_file_, table.to_file_bytes(), &why)) {
        spdlog::info("❌ Ошибка сохранения правил: {}", s(why));
        if (error)
            *error = QStringLiteral("Не удалось сохранить правила: ") + why;
        return false;
    }
    spdlog::info("💾 Правила сохранены");
    return true;
}

bool RuleStore::publish_table(std::unique_lock<std::mutex> &lock, std::vector<RuleTable::Entry> entries,
                              QString *error)
{
    auto next = std::make_shared<const RuleTable>(std::move(entries));
    if (!save_rules_to_disk(*next, error))
        return false;
    table_.store(std::move(next));
    lock.unlock();
    listeners_.notify();
    return true;
}

bool RuleStore::add_custom_rule(const QString &category, const QString &keywords_str, const QString &apps_str,
                                bool is_productive, const QString &old_category_name, const QString &regex_str,
                                QString *error)
{
    try {
        const QString name = category.trimmed();
        if (name.isEmpty()) {
            if (error)
                *error = QStringLiteral("Имя категории не может быть пустым");
            return false;
        }
        std::unique_lock lock(write_mutex_);
        const std::shared_ptr<const RuleTable> current = table_.load();
        std::vector<RuleTable::Entry> entries = current->entries();

        // The weight is never the caller's: an edit or a rename keeps the one
        // the rule has.
        nlohmann::ordered_json weight = 1.0;
        auto weight_of = [](const RuleRecord &r) {
            const auto it = r.json.find("weight");
            return it != r.json.end() ? *it : nlohmann::ordered_json(1.0);
        };
        if (!old_category_name.isEmpty() && old_category_name != name) {
            if (const RuleRecord *old = current->find(old_category_name)) {
                weight = weight_of(*old);
                std::erase_if(entries, [&](const RuleTable::Entry &e) { return e.first == old_category_name; });
            }
        } else if (const RuleRecord *existing = current->find(name)) {
            weight = weight_of(*existing);
        }

        const QStringList patterns = split_list(regex_str, QLatin1Char('\n'), false);
        for (const QString &p : patterns)
            regex_cache().invalidate(p);

        nlohmann::ordered_json record = nlohmann::ordered_json::object();
        record["keywords"] = to_json_list(split_list(keywords_str, QLatin1Char(','), true));
        record["apps"] = to_json_list(split_list(apps_str, QLatin1Char(','), true));
        record["regex"] = to_json_list(patterns);
        record["productive"] = is_productive;
        record["weight"] = weight;

        QString reason;
        std::optional<RuleRecord> parsed = RuleRecord::from_json(record, &reason);
        if (!parsed) {
            spdlog::error("Ошибка добавления/изменения правила: {}", s(reason));
            if (error)
                *error = reason;
            return false;
        }
        put(entries, name, std::move(*parsed));
        return publish_table(lock, std::move(entries), error);
    } catch (const std::exception &e) {
        spdlog::error("Ошибка добавления/изменения правила: {}", e.what());
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

bool RuleStore::delete_rule(const QString &category_name, QString *error)
{
    std::unique_lock lock(write_mutex_);
    const std::shared_ptr<const RuleTable> current = table_.load();
    if (!current->contains(category_name))
        return false;
    std::vector<RuleTable::Entry> entries = current->entries();
    std::erase_if(entries, [&](const RuleTable::Entry &e) { return e.first == category_name; });
    return publish_table(lock, std::move(entries), error);
}

std::pair<bool, QString> RuleStore::export_rules(const QString &filepath) const
{
    const std::shared_ptr<const RuleTable> current = table_.load();
    QString why;
    if (!write_file_atomically(filepath, current->to_file_bytes(), &why, /*owner_only=*/false))
        return {false, QStringLiteral("Не удалось записать файл «%1»: %2").arg(filepath, why)};
    return {true, QStringLiteral("Экспортировано %1 правил").arg(current->size())};
}

std::pair<bool, QString> RuleStore::import_rules(const QString &filepath, bool merge)
{
    ReadResult read = read_json_file(filepath);
    if (!read.value) {
        QString text = read.error;
        if (!text.isEmpty())
            text[0] = text[0].toUpper();
        return {false, text};
    }
    if (!read.value->is_object())
        return {false, QStringLiteral("Неверный формат файла")};

    std::vector<RuleTable::Entry> imported;
    for (auto it = read.value->begin(); it != read.value->end(); ++it) {
        const QString name = QString::fromStdString(it.key());
        if (name.trimmed().isEmpty())
            return {false, rule_error_message(name, QStringLiteral("пустое имя категории"))};
        QString reason;
        std::optional<RuleRecord> record = RuleRecord::from_json(it.value(), &reason);
        if (!record)
            return {false, rule_error_message(name, reason)};
        imported.emplace_back(name, std::move(*record));
    }
    const qsizetype count = static_cast<qsizetype>(imported.size());
    // A full replacement by a file without rules would leave none at all,
    // the idle category included.
    if (!merge && imported.empty())
        return {false, QStringLiteral("В файле нет ни одного правила. Полная замена удалила бы все правила, "
                                      "включая категорию простоя; правила не изменены.")};

    std::unique_lock lock(write_mutex_);
    std::vector<RuleTable::Entry> entries;
    QString message;
    if (merge) {
        entries = table_.load()->entries();
        for (auto &e : imported)
            put(entries, e.first, std::move(e.second));
        message = QStringLiteral("Добавлено/обновлено %1 правил").arg(count);
    } else {
        entries = std::move(imported);
        message = QStringLiteral("Загружено %1 правил (полная замена)").arg(count);
    }
    QString error;
    if (!publish_table(lock, std::move(entries), &error))
        return {false, error};
    return {true, message};
}
