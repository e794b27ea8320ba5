/*
 * Gives tests a throwaway directory, temporary environment changes and whole-file reads and
 * writes. Environment access goes through a get/set pair chosen per platform, in which nullopt
 * means unset, so a saved value can be handed straight back on destruction. These changes are
 * process-wide, so nested guards on one name must end in reverse order of creation.
 */
#include "support/temp_dir.hpp"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#endif

namespace test_support {

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("kivo-test-" + std::to_string(rd()) + std::to_string(rd()));
        // False means the directory already exists, so the loop draws another name; other failures
        // throw at once.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form reports failure without throwing, which from a destructor would end the
    // process.
    std::filesystem::remove_all(path_, ec);
}

namespace {

#ifdef _WIN32
// The C runtime's wide calls keep the process environment block (what the code under test
// reads) in step. Names and values are UTF-8.
std::wstring wide(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

std::optional<std::string> get_env(const std::string& name) {
    const wchar_t* value = ::_wgetenv(wide(name).c_str());
    if (value == nullptr) return std::nullopt;
    const auto utf8 = std::filesystem::path(value).u8string();
    return std::string(utf8.begin(), utf8.end());
}

// The empty text goes straight to the process environment block, which unlike the C
// runtime can hold a variable set to it.
void set_env(const std::string& name, const std::optional<std::string>& value) {
    ::_wputenv_s(wide(name).c_str(), value ? wide(*value).c_str() : L"");
    if (value && value->empty()) ::SetEnvironmentVariableW(wide(name).c_str(), L"");
}
#else
std::optional<std::string> get_env(const std::string& name) {
    // Copied at once, since a later setenv or unsetenv may invalidate the pointer.
    if (const char* old = std::getenv(name.c_str())) return std::string(old);
    return std::nullopt;
}

void set_env(const std::string& name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}
#endif

}  // namespace

// name_ is declared before previous_, so the lookup reads the moved-in name; the old value is
// saved before the body overwrites it.
ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value)
    : name_(std::move(name)), previous_(get_env(name_)) {
    set_env(name_, value);
}

ScopedEnv::~ScopedEnv() { set_env(name_, previous_); }

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write fixture " + path.string());
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream ss;
    // An empty file sets failbit on ss, yet str() still returns an empty string.
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace test_support
