#include "platform/content_digest.hpp"

#include <cstring>

// The library's code is compiled into this file alone, so there is nothing to link.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace platform {

namespace {

ContentDigest canonical_content_digest(XXH128_hash_t hash) {
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, hash);
    ContentDigest digest{};
    static_assert(sizeof(canonical.digest) == std::tuple_size_v<ContentDigest>);
    std::memcpy(digest.data(), canonical.digest, digest.size());
    return digest;
}

}  // namespace

ContentDigest content_digest(std::initializer_list<std::string_view> pieces) {
    if (pieces.size() == 1) return canonical_content_digest(XXH3_128bits(pieces.begin()->data(), pieces.begin()->size()));
    ContentHashStream stream;
    for (auto piece : pieces) stream.update(piece);
    return stream.finish();
}

struct ContentHashStream::State {
    XXH3_state_t xxh;
};

// The library's reset and update fail only on a null state, which these never pass.
ContentHashStream::ContentHashStream() : state_(std::make_unique<State>()) { (void)XXH3_128bits_reset(&state_->xxh); }
ContentHashStream::~ContentHashStream() = default;

void ContentHashStream::update(std::string_view bytes) {
    (void)XXH3_128bits_update(&state_->xxh, bytes.data(), bytes.size());
}

ContentDigest ContentHashStream::finish() {
    const auto digest = canonical_content_digest(XXH3_128bits_digest(&state_->xxh));
    (void)XXH3_128bits_reset(&state_->xxh);
    return digest;
}

}  // namespace platform
