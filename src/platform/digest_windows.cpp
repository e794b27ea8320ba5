#include "platform/digest.hpp"

#include <cstdlib>

#include <windows.h>
#include <bcrypt.h>

namespace platform {

namespace {

// The CNG algorithm and hash handles, released in reverse order.
struct CngHash {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    CngHash() = default;
    CngHash(const CngHash&) = delete;
    CngHash& operator=(const CngHash&) = delete;
    ~CngHash() {
        if (hash != nullptr) BCryptDestroyHash(hash);
        if (algorithm != nullptr) BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

bool succeeded(NTSTATUS status) { return status >= 0; }

bool open_hash(CngHash& cng) {
    return succeeded(BCryptOpenAlgorithmProvider(&cng.algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) &&
           succeeded(BCryptCreateHash(cng.algorithm, &cng.hash, nullptr, 0, nullptr, 0, 0));
}

// BCryptHashData takes a ULONG count: very large pieces go in chunks.
bool hash_data(CngHash& cng, std::string_view piece) {
    bool ok = true;
    while (ok && !piece.empty()) {
        const auto chunk = piece.substr(0, 1U << 30);
        auto* bytes = reinterpret_cast<PUCHAR>(const_cast<char*>(chunk.data()));
        ok = succeeded(BCryptHashData(cng.hash, bytes, static_cast<ULONG>(chunk.size()), 0));
        piece.remove_prefix(chunk.size());
    }
    return ok;
}

bool finish_hash(CngHash& cng, Sha256Digest& digest) {
    return succeeded(BCryptFinishHash(cng.hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
}

}  // namespace

Sha256Digest sha256(std::initializer_list<std::string_view> pieces) {
    Sha256Digest digest{};
    CngHash cng;
    bool ok = open_hash(cng);
    for (auto piece : pieces) ok = ok && hash_data(cng, piece);
    ok = ok && finish_hash(cng, digest);
    if (!ok) std::abort();
    return digest;
}

// CNG's set-up is cheap next to the digest itself: each text gets its own hash object.
struct Sha256::State {};

Sha256::Sha256() : state_(std::make_unique<State>()) {}
Sha256::~Sha256() = default;

Sha256Digest Sha256::digest(std::initializer_list<std::string_view> pieces) { return sha256(pieces); }

}  // namespace platform
