#pragma once

#include "core/ml/forest_model.h"

#include <QByteArray>

#include <cstdint>
#include <stdexcept>

// The model file: an 8-byte magic, a format version, a CRC-32 and the length
// of the payload, then the payload: a list of named entries ("vectorizer",
// "model", "is_trained", "feature_names"), all numbers little-endian.
namespace model_file {

inline constexpr char kMagic[8] = {'\x89', 'T', 'P', 'V', 'M', 'L', '\r', '\n'};
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 8 + 4 + 4 + 8;
// Larger files are refused before they are read.
inline constexpr qint64 kMaxFileSize = 512LL * 1024 * 1024;

// Why a file could not be read; the text says what is wrong with it.
class FormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

QByteArray serialize(const ForestModel &model);

// Rebuilds the model, checking every size, index and value against the data
// that holds it. Throws FormatError for a foreign, truncated, damaged or
// other-version file. A file without "feature_names" gives an empty list.
ForestModel deserialize(const QByteArray &bytes);

std::uint32_t crc32(const char *data, std::size_t size);

} // namespace model_file
