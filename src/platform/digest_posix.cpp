#include "platform/digest.hpp"

#include <cstdlib>

#include <openssl/evp.h>

namespace platform {

Sha256Digest sha256(std::initializer_list<std::string_view> pieces) {
    Sha256Digest digest{};
    unsigned int length = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx != nullptr && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
    for (auto piece : pieces) ok = ok && EVP_DigestUpdate(ctx, piece.data(), piece.size()) == 1;
    ok = ok && EVP_DigestFinal_ex(ctx, digest.data(), &length) == 1 && length == digest.size();
    EVP_MD_CTX_free(ctx);
    if (!ok) std::abort();
    return digest;
}

}  // namespace platform
