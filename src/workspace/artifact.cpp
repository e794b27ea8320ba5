/*
 * Connects artifact records to the JSON layer: whole-text reading, indented writing, and a helper
 * that writes an entry list as one object member.
 */
#include "workspace/artifact.hpp"

namespace workspace {

void ArtifactEntry::serialize_list_field(json::Writer& w, std::string_view name,
                                         const std::vector<ArtifactEntry>& entries) {
    // The key has to be written first; the codec then supplies its value.
    w.key(name);
    json::Codec<std::vector<ArtifactEntry>>::write(w, entries);
}

std::expected<Artifact, json::Error> Artifact::deserialize(std::string_view text) {
    return json::from_json_str<Artifact>(text);
}

std::string Artifact::to_written_form() const { return json::to_json_string(*this, json::Style::Pretty); }

}  // namespace workspace
