/*
 * Hashes a fixed set of programs in a workspace and compares the digests with decisions kept in a
 * JSON store. scan_workspace builds the scan from which program_trusted and untrusted_programs
 * answer, and trust_workspace takes such a scan and stores its digests as the new decision. The
 * digests recorded are the scan's own, not fresh ones, so a program that changes between the scan
 * and the decision fails to match at the next scan. Independently of the store,
 * reduced_environment picks out the variables with secret-looking names for removal.
 */
#include "desktop/common/workspace_trust.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "config/provider_catalog.hpp"
#include "text/ascii_case.hpp"
#include "desktop/common/path_text.hpp"
#include "json/codec.hpp"
#include "json/record.hpp"
#include "platform/atomic_file.hpp"
#include "platform/digest.hpp"
#include "platform/environment.hpp"
#include "platform/file.hpp"
#include "platform/file_status.hpp"

namespace {

struct TrustStoreFile {
    std::vector<desktop::TrustedWorkspace> workspaces;
};

}  // namespace

// The key strings in these two records are the on-disk format of the store; existing stores are
// read by the same names.
template <>
struct json::Record<desktop::TrustedWorkspace> {
    using R = desktop::TrustedWorkspace;
    static constexpr std::string_view name = "TrustedWorkspace";
    static constexpr auto fields = std::make_tuple(json::field("path", &R::path), json::field("programs", &R::programs));
};

template <>
struct json::Record<TrustStoreFile> {
    using R = TrustStoreFile;
    static constexpr std::string_view name = "TrustStoreFile";
    static constexpr auto fields = std::make_tuple(json::field("workspaces", &R::workspaces));
};

namespace desktop {

namespace {

namespace fs = std::filesystem;

// 1 << 20 is 1,048,576 bytes, the 1 MiB that load_trust_store names in its error text, so the two
// change together.
constexpr std::uint64_t kStoreLimit = 1u << 20;
// Larger than any agent build; a bigger file is not hashed and so never trusted.
constexpr std::uint64_t kProgramLimit = 1ull << 31;

// Each string is both the path below the workspace and the key in the programs maps. A changed
// spelling would no longer match digests stored under the old one.
constexpr std::array<std::string_view, 5> kPrograms{"verify", "target/debug/kivo", "target/debug/kivo.exe",
                                                    "target/release/kivo", "target/release/kivo.exe"};

std::string hex(const platform::Sha256Digest& digest) {
    std::string out;
    out.reserve(digest.size() * 2);
    // The two-digit padding keeps a leading zero, so byte 10 gives "0a" and every digest of the
    // same size has the same length.
    for (unsigned char byte : digest) fmt::format_to(std::back_inserter(out), "{:02x}", byte);
    return out;
}

std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace

std::span<const std::string_view> workspace_programs() { return kPrograms; }

// A program the scan did not find, a workspace without a decision, and a program missing from the
// decision all give false; only equal digests under the same name give true.
bool WorkspaceTrustScan::program_trusted(std::string_view name) const {
    const auto present = programs.find(std::string(name));
    if (present == programs.end() || !decision) return false;
    const auto recorded = decision->programs.find(std::string(name));
    return recorded != decision->programs.end() && recorded->second == present->second;
}

std::vector<std::string> WorkspaceTrustScan::untrusted_programs() const {
    std::vector<std::string> out;
    for (const auto& [name, digest] : programs)
        if (!program_trusted(name)) out.push_back(name);
    return out;
}

fs::path trust_store_path(const fs::path& agent_dir) { return agent_dir / "desktop-workspace-trust.json"; }

std::expected<std::vector<TrustedWorkspace>, std::string> load_trust_store(const fs::path& store) {
    auto file = platform::File::open(store, platform::OpenMode::Read);
    if (!file) {
        // Only a missing store counts as empty. Any other failure must stay an error, because
        // trust_workspace rewrites the whole store from this result and would otherwise drop the
        // decisions it could not read.
        if (file.error().kind() == error::IoError::Kind::NotFound) return std::vector<TrustedWorkspace>{};
        return std::unexpected(fmt::format("read {}: {}", path_text(store), file.error().message()));
    }
    auto size = file->size();
    if (!size) return std::unexpected(fmt::format("read {}: {}", path_text(store), size.error().message()));
    // Checked before the buffer is allocated, so the recorded size cannot cause a large
    // allocation.
    if (*size > kStoreLimit) return std::unexpected(fmt::format("{} is larger than 1 MiB", path_text(store)));
    std::string bytes(static_cast<std::size_t>(*size), '\0');
    std::size_t filled = 0;
    // One read may deliver fewer bytes than asked for, so reading goes on from filled until the
    // buffer is full or a read returns 0 at the end of the file.
    while (filled < bytes.size()) {
        auto n = file->read(bytes.data() + filled, bytes.size() - filled);
        if (!n) return std::unexpected(fmt::format("read {}: {}", path_text(store), n.error().message()));
        if (*n == 0) break;
        filled += *n;
    }
    // Cuts off the zero bytes left in the buffer when the file turned out shorter than its size
    // said; the parser would otherwise see them after the JSON.
    bytes.resize(filled);
    auto parsed = json::from_json_str<TrustStoreFile>(bytes);
    if (!parsed) return std::unexpected(fmt::format("{}: {}", path_text(store), parsed.error().to_string()));
    return std::move(parsed->workspaces);
}

std::optional<std::string> file_sha256(const fs::path& path) {
    auto file = platform::File::open(path, platform::OpenMode::Read);
    if (!file) return std::nullopt;
    auto size = file->size();
    if (!size || *size > kProgramLimit) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(*size), '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        auto n = file->read(bytes.data() + filled, bytes.size() - filled);
        if (!n) return std::nullopt;
        if (*n == 0) break;
        filled += *n;
    }
    // A file that grew while it was read is hashed as it was when opened; one that shrank is
    // hashed as it is now.
    bytes.resize(filled);
    return hex(platform::sha256({bytes}));
}

std::expected<WorkspaceTrustScan, std::string> scan_workspace(const fs::path& workspace, const fs::path& store) {
    // Decisions are matched by exact path text, so the path is resolved first; the same directory
    // reached by another route then finds the same decision.
    auto canonical = platform::resolved_path(workspace);
    if (!canonical) return std::unexpected(fmt::format("{}: {}", path_text(workspace), canonical.error().message()));
    WorkspaceTrustScan scan;
    scan.path = platform::path_to_utf8(*canonical);
    // A program for which file_sha256 gives nullopt gets no entry, and program_trusted then
    // answers false for it.
    for (std::string_view name : kPrograms) {
        if (auto digest = file_sha256(*canonical / platform::path_from_utf8(name)))
            scan.programs.emplace(std::string(name), std::move(*digest));
    }
    auto decisions = load_trust_store(store);
    if (!decisions) return std::unexpected(std::move(decisions.error()));
    // Should the store hold several decisions for this path, the last one wins, as each match
    // overwrites the one before.
    for (auto& decision : *decisions)
        if (decision.path == scan.path) scan.decision = std::move(decision);
    return scan;
}

std::expected<WorkspaceTrustScan, std::string> trust_workspace(WorkspaceTrustScan scan, const fs::path& store) {
    // The store is read again here, so decisions saved for other workspaces since the scan are
    // carried over into the new file.
    auto decisions = load_trust_store(store);
    if (!decisions) return std::unexpected(std::move(decisions.error()));
    std::erase_if(*decisions, [&](const TrustedWorkspace& d) { return d.path == scan.path; });
    TrustedWorkspace decision{scan.path, scan.programs};
    // Stored as a copy, since the original moves into the returned scan once the write has
    // succeeded.
    decisions->push_back(decision);
    const std::string text = json::to_json_string(TrustStoreFile{std::move(*decisions)}, json::Style::Pretty) + "\n";
    std::error_code ec;
    // Only a directory created here is narrowed to its owner; one that already exists keeps its
    // permissions.
    if (!store.parent_path().empty() && !fs::exists(store.parent_path(), ec)) {
        fs::create_directories(store.parent_path(), ec);
        if (!ec)
            fs::permissions(store.parent_path(), fs::perms::owner_all, fs::perm_options::replace, ec);
        if (ec) return std::unexpected(fmt::format("create {}: {}", path_text(store.parent_path()), ec.message()));
    }
    platform::AtomicFileOptions options;
    options.mode_bits = 0600;
    if (auto written = platform::replace_file_atomically(store, text, std::move(options)); !written)
        return std::unexpected(fmt::format("write {}: {}", path_text(store), written.error().message()));
    scan.decision = std::move(decision);
    return scan;
}

bool is_secret_variable(std::string_view name) {
    const std::string upper = upper_ascii(name);
    for (const auto& entry : config::entries())
        for (std::string_view key : entry.auth_env_keys)
            if (upper == upper_ascii(key)) return true;
    // Needs its own test because the suffix "_API_KEY" requires an underscore in front, which the
    // bare name lacks.
    if (upper == "API_KEY") return true;
    constexpr std::array<std::string_view, 7> suffixes{"_API_KEY", "_KEY_ID", "_TOKEN",     "_SECRET",
                                                       "_SECRET_KEY", "_ACCESS_KEY", "_PASSWORD"};
    return std::ranges::any_of(suffixes, [&](std::string_view s) { return upper.ends_with(s); });
}

std::vector<std::pair<std::string, std::optional<std::string>>> reduced_environment() {
    std::vector<std::pair<std::string, std::optional<std::string>>> out;
    for (auto& name : platform::environment_names())
        if (is_secret_variable(name)) out.emplace_back(std::move(name), std::nullopt);
    return out;
}

}  // namespace desktop
