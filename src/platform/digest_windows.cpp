#include "platform/digest.hpp"

#include <cstdlib>

#include <windows.h>
#include <bcrypt.h>

namespace platform {

namespace {

bool succeeded(NTSTATUS status) { return status >= 0; }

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

}  // namespace

Sha256Digest sha256(std::initializer_list<std::string_view> pieces) {
    Sha256Digest digest{};
    CngHash cng;
    bool ok = succeeded(BCryptOpenAlgorithmProvider(&cng.algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) &&
              succeeded(BCryptCreateHash(cng.algorithm, &cng.hash, nullptr, 0, nullptr, 0, 0));
    for (auto piece : pieces) {
        // BCryptHashData takes a ULONG count: feed very large pieces in chunks.
        while (ok && !piece.empty()) {
            const auto chunk = piece.substr(0, 1U << 30);
            auto* bytes = reinterpret_cast<PUCHAR>(const_cast<char*>(chunk.data()));
            ok = succeeded(BCryptHashData(cng.hash, bytes, static_cast<ULONG>(chunk.size()), 0));
            piece.remove_prefix(chunk.size());
        }
    }
    ok = ok && succeeded(BCryptFinishHash(cng.hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
    if (!ok) std::abort();
    return digest;
}

// CNG's set-up is cheap next to the digest itself: each text gets its own hash object.
struct Sha256::State {};

Sha256::Sha256() : state_(std::make_unique<State>()) {}
Sha256::~Sha256() = default;

Sha256Digest Sha256::digest(std::initializer_list<std::string_view> pieces) { return sha256(pieces); }

}  // namespace platform
