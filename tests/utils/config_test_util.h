#pragma once

#include "support/test_files.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

// Small helpers shared by the settings tests.
inline nlohmann::ordered_json read_json(const QString &path)
{
    const QByteArray b = read_bytes(path);
    return nlohmann::ordered_json::parse(b.constBegin(), b.constEnd());
}

inline std::vector<std::string> keys_of(const nlohmann::ordered_json &obj)
{
    std::vector<std::string> keys;
    for (auto it = obj.begin(); it != obj.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

#include <QtTest>

#include <string>
#include <vector>

namespace QTest {
template <>
inline char *toString<nlohmann::ordered_json>(const nlohmann::ordered_json &j)
{
    return qstrdup(j.dump().c_str());
}
template <>
inline char *toString<std::vector<std::string>>(const std::vector<std::string> &v)
{
    std::string s;
    for (const auto &item : v)
        s += (s.empty() ? "" : ", ") + item;
    return qstrdup(s.c_str());
}
} // namespace QTest
