#include "api/api_token.h"

#include <QByteArray>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace local_api {

QString make_api_token()
{
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("no secure random source for the API token");
    const QByteArray raw(reinterpret_cast<const char *>(bytes), sizeof bytes);
    OPENSSL_cleanse(bytes, sizeof bytes);
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool tokens_equal(const std::string &presented, const std::string &expected)
{
    // Digests of equal length hide the length of the token, and the
    // comparison of the digests takes the same time wherever they differ.
    unsigned char a[EVP_MAX_MD_SIZE];
    unsigned char b[EVP_MAX_MD_SIZE];
    unsigned int la = 0;
    unsigned int lb = 0;
    if (EVP_Digest(presented.data(), presented.size(), a, &la, EVP_sha256(), nullptr) != 1
        || EVP_Digest(expected.data(), expected.size(), b, &lb, EVP_sha256(), nullptr) != 1 || la != lb)
        return false;
    return CRYPTO_memcmp(a, b, la) == 0;
}

} // namespace local_api
