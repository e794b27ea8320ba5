#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <string_view>

namespace platform {

// A fast 128-bit digest (XXH3-128) that tells whether bytes are still the very ones
// seen before, against accidental change. Not a security check: anyone can make two
// texts of one digest on purpose, so nothing that guards against an attacker, and no
// file format, uses it.
using ContentDigest = std::array<unsigned char, 16>;

// The digest of the bytes of `pieces`, one after the other.
ContentDigest content_digest(std::initializer_list<std::string_view> pieces);

// The same digest of bytes fed a piece at a time. Not shared between threads.
class ContentHashStream {
public:
    ContentHashStream();
    ~ContentHashStream();
    ContentHashStream(const ContentHashStream&) = delete;
    ContentHashStream& operator=(const ContentHashStream&) = delete;

    void update(std::string_view bytes);
    // The digest of every byte fed so far; the stream starts over empty.
    ContentDigest finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
