/*
 * Keeps credentials in a vector searched linearly by id, and converts the whole set to and from
 * JSON text. Reading and writing both go through the entries in order, so an edited file keeps its
 * providers where they stood.
 */
#include "config/auth_file.hpp"

#include <algorithm>

#include "json/writer.hpp"

namespace config {

namespace {

// A template so that the const lookup gets a const iterator and the editing methods a mutable one.
template <class Entries>
auto find_entry(Entries& entries, std::string_view id) {
    return std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == id; });
}

}  // namespace

const AuthCredential* CredentialMap::find(std::string_view id) const {
    auto it = find_entry(entries_, id);
    return it == entries_.end() ? nullptr : &it->second;
}

void CredentialMap::insert_or_assign(std::string id, AuthCredential credential) {
    if (auto it = find_entry(entries_, id); it != entries_.end()) {
        it->second = std::move(credential);
        return;
    }
    // Reached only when the id is absent, which keeps ids unique. Growth can move the entries, so
    // a pointer from find must not be kept across this call.
    entries_.emplace_back(std::move(id), std::move(credential));
}

bool CredentialMap::erase(std::string_view id) {
    auto it = find_entry(entries_, id);
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

std::expected<AuthFile, json::Error> AuthFile::parse(std::string_view text) {
    json::Document doc;
    auto root = doc.parse(text);
    if (!root) return std::unexpected(root.error());
    if (!root->is_object()) return json::invalid_type(*root, "struct AuthFile");
    AuthFile file;
    for (auto member : root->members()) {
        auto credential = AuthCredential::read(member.value);
        if (!credential) return std::unexpected(credential.error());
        // Members a, b, a give the order a, b, with the last credential for a.
        file.credentials.insert_or_assign(std::string(member.key), std::move(*credential));
    }
    return file;
}

std::string AuthFile::to_json_string() const {
    std::string out;
    json::Writer w(out, json::Style::Pretty);
    w.begin_object();
    for (const auto& [id, credential] : credentials) {
        w.key(id);
        credential.write(w);
    }
    w.end_object();
    return out;
}

}  // namespace config
