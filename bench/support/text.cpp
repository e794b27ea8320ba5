/*
 * Makes pseudo-random session text by joining fragments drawn from fixed tables. The generator
 * belongs to the caller, and each draw advances it, so adding, removing or reordering a draw
 * changes whatever is generated after it from the same generator. Prose is built from sentences,
 * lists and fenced blocks, the last of which come from the code builder. The JSON escaper at the
 * end draws nothing: it turns finished text into a quoted ASCII literal that can be put into a
 * JSON document as it stands.
 */
#include "support/text.hpp"

#include <array>
#include <span>
#include <string_view>

#include <fmt/format.h>

namespace bench_support::text {

namespace {

using Words = std::span<const std::string_view>;

// The size in the type must match the number of words listed: a shorter list would still compile
// and leave empty views at the end, and the sentence builder reads the first character of the word
// it picks. Words stay lower-case ASCII because that builder capitalises by arithmetic.
constexpr std::array<std::string_view, 64> kWords{
    "the",      "session",   "file",     "parser",    "returns",  "an",        "error",     "when",
    "value",    "is",        "missing",  "we",        "should",   "check",     "whether",   "buffer",
    "writer",   "test",      "fails",    "because",   "line",     "column",    "index",     "tree",
    "branch",   "model",     "tool",     "call",      "result",   "output",    "input",     "cache",
    "token",    "update",    "function", "this",      "that",     "with",      "without",   "after",
    "before",   "read",      "write",    "lock",      "thread",   "queue",     "message",   "entry",
    "settings", "provider",  "config",   "directory", "path",     "workspace", "snapshot",  "render",
    "widget",   "and",       "or",       "then",      "instead",  "quickly",   "correctly", "again",
};

constexpr std::array<std::string_view, 8> kAccented{
    "café", "naïve", "résumé", "déjà vu", "façade", "Zürich", "coöperate", "señor",
};

// Entries are whole sentences that carry their own closing punctuation, so the sentence builder
// adds none.
constexpr std::array<std::string_view, 16> kCjk{
    "这个函数在解析失败时返回错误。",
    "请检查会话文件的第一行是否为头部。",
    "我已经修改了写入器，现在输出是规范的。",
    "测试通过了，但是性能还需要提升。",
    "缓存命中率比预期的低很多。",
    "把这个逻辑移到单独的文件里会更清楚。",
    "用户在设置里选择了新的模型。",
    "工具调用的参数是一个嵌套的对象。",
    "这里需要处理转义字符和代理对。",
    "目录不存在时应该先创建它。",
    "ファイルの読み込みに失敗しました。",
    "このテストは時々失敗します。",
    "変更を保存してから再起動してください。",
    "中文和English混合的句子也要正确显示。",
    "错误信息：“缺少字段 `id`”。",
    "下一步：运行全部测试并提交。",
};

constexpr std::array<std::string_view, 6> kEmoji{"✅", "⚠️", "🚀", "🙂", "📁", "🔧"};

// No entry holds a real line break; a "\\n" here is a backslash followed by a letter. That lets
// the code builder give exactly the number of lines asked for, and lets the diff builder prefix an
// entry with a single mark.
constexpr std::array<std::string_view, 16> kCodeLines{
    "if (value.is_null()) {",
    "return std::unexpected(Error(\"missing field `id`\"));",
    "auto path = root / \"sessions\" / fmt::format(\"{}.jsonl\", id);",
    "std::string line = \"first\\tsecond\\n\";",
    "for (const auto& entry : entries) {",
    "const char* pattern = \"C:\\\\Users\\\\dev\\\\AppData\";",
    "let message = `Saved ${count} entries to \"${file}\"`;",
    "raise ValueError(f\"bad value: {value!r}\")",
    "print(\"done\", end=\"\\n\")",
    "}",
    "// 处理转义：\\\" 和 \\\\",
    "# TODO: handle the 'é' in names",
    "const re = /\\\"(?:[^\\\"\\\\]|\\\\.)*\\\"/g;",
    "expect(parse(\"{\\\"a\\\":1}\")).toEqual({ a: 1 });",
    "writer.key(\"timestamp\"); writer.i64(ms);",
    "std::printf(\"%s\\t%d\\n\", name.c_str(), count);",
};

// Some entries hold real line breaks, such as the three-line compiler diagnostic, so one pick can
// add several lines of output.
constexpr std::array<std::string_view, 12> kShellLines{
    "-rw-r--r--  1 dev dev   4096 Mar 14 09:26 session_header.cpp",
    "drwxr-xr-x  5 dev dev   4096 Mar 14 09:20 src",
    "src/json/parser.cpp:212:18: error: expected ';' before '}' token",
    "  212 |     return value\n      |                  ^\n      |                  ;",
    "[ RUN      ] ParserTest.RejectsTrailingComma",
    "[       OK ] ParserTest.RejectsTrailingComma (0 ms)",
    "[  FAILED  ] WriterTest.EscapesControlCharacters (1 ms)",
    "Expected equality of these values:\n  out\n    Which is: \"\\\"a\\\\b\\\"\"",
    "commit 3f2a9c1 (HEAD -> main)\nAuthor: Dev <dev@example.com>",
    "warning: unused variable 'count' [-Wunused-variable]",
    "100%|██████████| 2048/2048 [00:03<00:00, 612.4it/s]",
    "Résultat : 42 tests réussis, 0 échec — terminé.",
};

constexpr std::array<std::string_view, 10> kDirs{
    "src/json", "src/session", "src/platform", "src/desktop/views", "tests/json",
    "bench",    "docs",        "scripts",      "src/ui/qt",         "src/config",
};

constexpr std::array<std::string_view, 10> kFiles{
    "parser.cpp", "writer.hpp", "session_header.cpp", "README.md", "main.cpp",
    "index.ts",   "utils.py",   "config.json",         "文档.md",  "CMakeLists.txt",
};

constexpr std::array<std::string_view, 8> kCommands{
    "ls -la src/json",
    "ninja -C build json_test && ./build/tests/json/json_test --gtest_filter='Parser*'",
    "grep -rn \"missing field\" src/ | head -20",
    "git diff --stat HEAD~1",
    "find . -name '*.cpp' -newer CMakeLists.txt",
    "python3 -c \"import json; print(json.dumps({'a': 'é'}))\"",
    "cat -A notes.txt | sed -n '1,40p'",
    "echo \"line1\\nline2\" | wc -l",
};

// The table size comes from the array type, so a table can grow without touching its callers,
// though the picks made from the same seed then change.
template <std::size_t N>
std::string_view pick(Random& rng, const std::array<std::string_view, N>& items) {
    return items[rng.below(N)];
}

// Appends one sentence to `out` without a leading or trailing space; the caller supplies
// separators. About 18 in 100 are taken whole from the Chinese and Japanese table, the rest are 5
// to 18 picks from the other tables.
void sentence(Random& rng, std::string& out) {
    if (rng.percent(18)) {
        out += pick(rng, kCjk);
        return;
    }
    const auto count = rng.between(5, 18);
    for (std::uint64_t i = 0; i < count; ++i) {
        if (i > 0) out += ' ';
        // One roll splits the picks: 0 to 3 gives an accented word, 4 to 7 a file name in
        // backticks, 8 and 9 a quoted word, and the remaining 90 in 100 a plain word.
        const auto roll = rng.below(100);
        if (roll < 4) {
            out += pick(rng, kAccented);
        } else if (roll < 8) {
            fmt::format_to(std::back_inserter(out), "`{}`", pick(rng, kFiles));
        } else if (roll < 10) {
            fmt::format_to(std::back_inserter(out), "\"{}\"", pick(rng, kWords));
        } else {
            std::string_view word = pick(rng, kWords);
            if (i == 0) {
                // Shifts an ASCII lower-case letter to upper case, so "the" becomes "The". Only a
                // plain first word gets this; an accented word, a file name or a quoted word that
                // opens the sentence stays as it is.
                out += static_cast<char>(word[0] - 'a' + 'A');
                out += word.substr(1);
            } else {
                out += word;
            }
        }
    }
    // The second roll happens only when the first fails, which gives 85% full stops and about 7.5%
    // each of question marks and colons.
    out += rng.percent(85) ? "." : (rng.percent(50) ? "?" : ":");
    if (rng.percent(3)) fmt::format_to(std::back_inserter(out), " {}", pick(rng, kEmoji));
}

}  // namespace

// The size is tested only before a block is added and blocks are never cut, so the result is at
// least `approx_bytes` long and may run past it by most of a block. Zero gives an empty string.
std::string prose(Random& rng, std::size_t approx_bytes) {
    std::string out;
    while (out.size() < approx_bytes) {
        if (!out.empty()) out += "\n\n";
        // Six in ten blocks are paragraphs, two in ten are lists and two in ten are fenced code.
        const auto kind = rng.below(10);
        if (kind < 6) {
            const auto sentences = rng.between(1, 5);
            for (std::uint64_t i = 0; i < sentences; ++i) {
                if (i > 0) out += ' ';
                sentence(rng, out);
            }
        } else if (kind < 8) {
            const auto items = rng.between(2, 5);
            const bool numbered = rng.percent(40);
            for (std::uint64_t i = 0; i < items; ++i) {
                if (i > 0) out += '\n';
                out += numbered ? fmt::format("{}. ", i + 1) : std::string("- ");
                sentence(rng, out);
            }
        } else {
            const auto lang = rng.percent(50) ? "cpp" : "python";
            // The closing fence needs no line break before it because the code text ends with one;
            // the 3 to 12 lines asked for are never zero.
            fmt::format_to(std::back_inserter(out), "```{}\n{}```", lang, code(rng, rng.between(3, 12)));
        }
    }
    return out;
}

// Tabs or spaces are settled once for the whole block, while the depth of 0 to 3 levels is drawn
// anew for each line, so indentation does not follow the braces.
std::string code(Random& rng, std::size_t lines) {
    std::string out;
    const bool tabs = rng.percent(40);
    for (std::size_t i = 0; i < lines; ++i) {
        const auto depth = rng.below(4);
        for (std::uint64_t d = 0; d < depth; ++d) out += tabs ? "\t" : "    ";
        out += pick(rng, kCodeLines);
        out += '\n';
    }
    return out;
}

// `lines` counts table picks; picks with inner line breaks make the text longer than that many
// lines.
std::string shell_output(Random& rng, std::size_t lines) {
    std::string out;
    for (std::size_t i = 0; i < lines; ++i) {
        out += pick(rng, kShellLines);
        out += '\n';
    }
    return out;
}

std::string diff(Random& rng, std::string_view path) {
    std::string out = fmt::format("--- a/{0}\n+++ b/{0}\n", path);
    const auto hunks = rng.between(1, 3);
    for (std::uint64_t h = 0; h < hunks; ++h) {
        const auto line = rng.between(1, 900);
        fmt::format_to(std::back_inserter(out), "@@ -{0},6 +{0},7 @@\n", line);
        for (int i = 0; i < 6; ++i) {
            const char mark = i == 2 ? '-' : (i == 3 ? '+' : ' ');
            fmt::format_to(std::back_inserter(out), "{}{}\n", mark, pick(rng, kCodeLines));
        }
        fmt::format_to(std::back_inserter(out), "+{}\n", pick(rng, kCodeLines));
    }
    return out;
}

std::string file_path(Random& rng) { return fmt::format("{}/{}", pick(rng, kDirs), pick(rng, kFiles)); }

std::string shell_command(Random& rng) { return std::string(pick(rng, kCommands)); }

std::string search_pattern(Random& rng) {
    static constexpr std::array<std::string_view, 4> kPatterns{
        "missing field `\\w+`", "\\bparse_(string|number)\\(", "TODO|FIXME", "\"type\":\\s*\"session\""};
    return std::string(pick(rng, kPatterns));
}

std::string hex(Random& rng, std::size_t digits) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(digits, '0');
    for (auto& c : out) c = kHex[rng.below(16)];
    return out;
}

// Random letters of the alphabet with the length that encoding `bytes` bytes would have, four
// characters per started group of three: 2000 bytes give 667 groups and 2668 characters. There is
// no source data behind it and no "=" padding.
std::string base64(Random& rng, std::size_t bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out((bytes + 2) / 3 * 4, 'A');
    for (auto& c : out) c = kAlphabet[rng.below(64)];
    return out;
}

// The input must be valid UTF-8, since sequence lengths are taken from the lead byte and
// continuation bytes are read without a check. The reserve is only a guess; text with many escapes
// grows past it.
std::string ascii_json_string(std::string_view utf8) {
    std::string out = "\"";
    out.reserve(utf8.size() + utf8.size() / 4 + 2);
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default:
                    if (c < 0x20) fmt::format_to(std::back_inserter(out), "\\u{:04x}", c);
                    else out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // The input is our own valid UTF-8.
        const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        std::uint32_t cp = c & (0xFF >> (len + 1));
        for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            fmt::format_to(std::back_inserter(out), "\\u{:04x}\\u{:04x}", 0xD800 + (cp >> 10), 0xDC00 + (cp & 0x3FF));
        } else {
            fmt::format_to(std::back_inserter(out), "\\u{:04x}", cp);
        }
        i += len;
    }
    out += '"';
    return out;
}

}  // namespace bench_support::text
