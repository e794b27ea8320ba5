// The fast paths of the JSON reader and the JSONL loader against the plain ones, on
// smaller copies of the benchmark transcripts with damage sprinkled in.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "json/tree.hpp"
#include "session/jsonl_reader.hpp"
#include "support/temp_dir.hpp"
#include "support/transcript.hpp"
#include "text/utf8.hpp"

// Named rather than anonymous: the suite is compiled in batches with its neighbours.
namespace corpus_load_test {

constexpr std::size_t kTarget = 3 * 1024 * 1024;
constexpr std::uint64_t kSeeds[] = {7, 20250314};

// A transcript with cut-off, blank, CR LF and invalid UTF-8 lines among the entries,
// and a torn last line.
std::string damaged_transcript(std::uint64_t seed) {
    const auto text = bench_support::generate_transcript(kTarget, seed);
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    const auto lines = bench_support::split_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        out += i % 7 == 3 ? "\r\n" : "\n";
        if (i % 50 == 5) out += std::string(lines[i].substr(0, lines[i].size() / 2)) + "\n";
        if (i % 60 == 1) out += "  \n\n";
        if (i % 77 == 9) out += "\"\xc3\x28\"\n";
    }
    out += lines.back().substr(0, 40);
    return out;
}

// What a load gives, written out so that loads compare as texts.
struct Load {
    std::vector<std::string> entries;  // each entry as written, then its kept text
    std::vector<std::string> corrupted;
    std::vector<std::string> orphans;
    std::string summary;
};

Load load(const std::filesystem::path& path, session::JsonlLoadOptions options) {
    auto r = session::open_jsonl(path, options);
    EXPECT_TRUE(r) << (r ? "" : r.error().display());
    Load out;
    if (!r) return out;
    const auto& s = r->session;
    for (std::size_t i = 0; i < s.entries.size(); ++i)
        out.entries.push_back(s.entries[i].to_json_string() + " | " + s.entry_sources[i]);
    for (const auto& c : r->corrupted_entries) out.corrupted.push_back(fmt::format("{}: {}", c.line, c.message));
    for (const auto& o : r->orphaned_links) out.orphans.push_back(o.entry_id + " -> " + o.missing_parent_id);
    out.summary = fmt::format("messages {} chain {} name {} last {} length {}", s.message_count, s.single_chain,
                              s.name.value_or("-"), s.last_entry_id.value_or("-"), s.disk ? s.disk->length : 0);
    return out;
}

// The same load line by line, each line decoded on its own with a fresh document.
Load reference_load(std::string_view text) {
    Load out;
    std::uint64_t number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = text.find('\n', at);
        const auto line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end + 1 - at);
        at += line.size();
        if (++number == 1 || line.find_first_not_of(" \t\r\n") == std::string_view::npos) continue;
        json::Document doc;
        auto decoded = session::SessionEntry::decode(line, doc);
        if (decoded) {
            out.entries.push_back(decoded->entry.to_json_string() + " | " +
                                  (decoded->has_unknown_members ? std::string(decoded->json_text) : ""));
        } else if (!text::is_valid_utf8(line)) {
            out.corrupted.push_back(fmt::format("{}: IO error reading line: stream did not contain valid UTF-8", number));
        } else {
            out.corrupted.push_back(fmt::format("{}: {}", number, decoded.error().to_string()));
        }
    }
    return out;
}

TEST(CorpusLoad, RangedAndLineByLineLoadsMatchTheDecoderLineByLine) {
    for (const auto seed : kSeeds) {
        test_support::TempDir dir;
        const auto path = dir / "s.jsonl";
        const auto text = damaged_transcript(seed);
        test_support::write_file(path, text);

        const auto reference = reference_load(text);
        const auto sequential = load(path, {.workers = 1});
        ASSERT_GT(sequential.entries.size(), 100u);
        ASSERT_GT(sequential.corrupted.size(), 10u);
        // Compared as booleans: a failure would otherwise print megabytes.
        EXPECT_TRUE(sequential.entries == reference.entries) << seed;
        EXPECT_EQ(sequential.corrupted, reference.corrupted) << seed;
        for (std::size_t range : {std::size_t{4099}, std::size_t{64} << 10, session::kMinRangeBytes}) {
            for (std::size_t workers : {2, 8}) {
                const auto ranged = load(path, {.workers = workers, .range_bytes = range});
                const auto what = fmt::format("seed {} range {} workers {}", seed, range, workers);
                EXPECT_TRUE(ranged.entries == sequential.entries) << what;
                EXPECT_EQ(ranged.corrupted, sequential.corrupted) << what;
                EXPECT_EQ(ranged.orphans, sequential.orphans) << what;
                EXPECT_EQ(ranged.summary, sequential.summary) << what;
            }
        }
    }
}

TEST(CorpusLoad, EveryLineParsesAsAnotherReaderReadsIt) {
    json::Document doc;
    for (const auto seed : kSeeds) {
        const auto text = bench_support::generate_transcript(kTarget, seed);
        for (const auto line : bench_support::split_lines(text)) {
            auto ours = doc.parse(line);
            ASSERT_TRUE(ours) << ours.error().to_string();
            // Compared as booleans: a failure would otherwise print a whole line.
            EXPECT_TRUE(json::to_tree(*ours) == nlohmann::json::parse(line)) << line.substr(0, 200);
            // A shallow parse keeps the same members, with the same raw texts.
            json::Document shallow;
            auto top = shallow.parse_shallow(line);
            ASSERT_TRUE(top);
            ASSERT_EQ(top->size(), ours->size());
            auto full_member = ours->members().begin();
            for (const auto m : top->members()) {
                EXPECT_EQ(m.key, (*full_member).key);
                EXPECT_EQ(m.value.raw_text(), (*full_member).value.raw_text());
                ++full_member;
            }
        }
    }
}

}  // namespace corpus_load_test
