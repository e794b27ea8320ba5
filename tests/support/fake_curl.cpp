// A stand-in for curl where no shell runs scripts (Windows): records its arguments
// (NUL-separated) in "args" and its standard input in "stdin" beside itself, prints FAKE_BODY,
// then the status marker with FAKE_STATUS when set, FAKE_STDERR on standard error, and exits
// with FAKE_EXIT. Output is binary, as curl's own.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void put(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    const std::filesystem::path dir = std::filesystem::path(argv[0]).parent_path();
    {
        std::ofstream args(dir / "args", std::ios::binary);
        for (int i = 1; i < argc; ++i) args << argv[i] << '\0';
    }
    {
        std::ofstream input(dir / "stdin", std::ios::binary);
        input << std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    }
    put(stdout, env("FAKE_BODY"));
    if (const std::string status = env("FAKE_STATUS"); !status.empty()) put(stdout, "\n__VARNOCK_HTTP_STATUS__:" + status);
    put(stderr, env("FAKE_STDERR"));
    const std::string code = env("FAKE_EXIT");
    return code.empty() ? 0 : std::atoi(code.c_str());
}
