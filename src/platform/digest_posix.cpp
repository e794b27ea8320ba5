/*
 * Computes SHA-256 through OpenSSL's EVP interface. Both entry points share digest_with: sha256
 * makes a context for the call, while Sha256 keeps one in its State.
 */
#include "platform/digest.hpp"

#include <cstdlib>

#include <openssl/evp.h>

namespace platform {

namespace {

Sha256Digest digest_with(EVP_MD_CTX* ctx, const EVP_MD* md, std::initializer_list<std::string_view> pieces) {
    Sha256Digest digest{};
    unsigned int length = 0;
    // Once ok is false the remaining OpenSSL calls are skipped, so a null context or algorithm
    // leads straight to the abort.
    bool ok = ctx != nullptr && md != nullptr && EVP_DigestInit_ex(ctx, md, nullptr) == 1;
    for (auto piece : pieces) ok = ok && EVP_DigestUpdate(ctx, piece.data(), piece.size()) == 1;
    ok = ok && EVP_DigestFinal_ex(ctx, digest.data(), &length) == 1 && length == digest.size();
    if (!ok) std::abort();
    return digest;
}

}  // namespace

Sha256Digest sha256(std::initializer_list<std::string_view> pieces) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const Sha256Digest digest = digest_with(ctx, EVP_sha256(), pieces);
    EVP_MD_CTX_free(ctx);
    return digest;
}

struct Sha256::State {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Fetched once here, so that repeated digests skip the algorithm lookup.
    EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    ~State() {
        EVP_MD_free(md);
        EVP_MD_CTX_free(ctx);
    }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}
Sha256::~Sha256() = default;

Sha256Digest Sha256::digest(std::initializer_list<std::string_view> pieces) {
    // EVP_DigestInit_ex starts the context afresh, so nothing of an earlier text carries over.
    return digest_with(state_->ctx, state_->md, pieces);
}

}  // namespace platform
