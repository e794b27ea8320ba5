// A stand-in for a workspace's helper program where no shell runs scripts (Windows): checks
// its two arguments, waits for the seconds in the file "sleep" when there is one, prints the
// files "out" and "err" of its working directory on standard output and standard error and
// exits with the number in the file "code" (0 without one).

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

namespace {

std::string read(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int number(const char* name) {
    const std::string text = read(name);
    return text.empty() ? 0 : std::stoi(text);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::string_view(argv[1]) != "--recommend-profile" || std::string_view(argv[2]) != "--json")
        return 9;
    std::this_thread::sleep_for(std::chrono::seconds(number("sleep")));
    const std::string out = read("out");
    const std::string err = read("err");
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    return number("code");
}
