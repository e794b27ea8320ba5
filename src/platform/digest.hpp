#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <string_view>

namespace platform {

using Sha256Digest = std::array<unsigned char, 32>;

// SHA-256 of the bytes of `pieces`, one after the other. The system's hash service only
// fails when it is broken or out of memory; the process aborts then.
Sha256Digest sha256(std::initializer_list<std::string_view> pieces);

// The same digest for many texts one after another, with the hash service set up once.
// Not shared between threads.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    Sha256Digest digest(std::initializer_list<std::string_view> pieces);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
