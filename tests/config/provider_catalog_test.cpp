/*
 * Checks the provider table against a second copy of its data written out by hand, so an edit to a
 * row has to be repeated in whichever tests restate that field. Name tests go through lookup,
 * which forgives case, outer blanks and underscores, and through the stricter find_entry. The
 * table tests loop over entries() and compare each row with an expected value held in a local map,
 * set or vector. Several of these list only the exceptions and hold the remaining rows to one
 * default rule, so a new row that fits the defaults needs no entry there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "config/provider_catalog.hpp"

using namespace config;

namespace {

// Lowers byte by byte. The cast to unsigned char is required because std::tolower is undefined for
// negative values other than EOF, and the bytes of non-ASCII UTF-8 text are negative where char is
// signed.
std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string found_id(std::string_view name) {
    const auto* entry = config::lookup(name);
    return entry ? std::string(entry->id) : std::string("<none>");
}

// A name must match an id or alias as a whole once it is normalised. "GEMINI-CLI" gives
// google-gemini-cli although "gemini" alone is an alias of google, and "openai-" finds nothing.
TEST(ProviderCatalog, LookupResolvesIdsAliasesCaseBlanksAndUnderscores) {
    struct Case {
        std::string name;
        std::string expected;
    };
    // The steps combine: "  Nano_GPT " loses its outer blanks, matches without regard to case and
    // has its underscore read as a hyphen, giving nano-gpt. In "github_copilot-enterprise" only
    // the first separator needs changing, and the result is an alias of github-copilot. Among the
    // misses, "Google Gemini" is a display name, which is not searched, and "open ai" has a blank
    // inside, which is not removed. A name that is empty or only blanks is a plain miss.
    const Case cases[] = {
        {"openai", "openai"},
        {" openai ", "openai"},
        {"OPENAI", "openai"},
        {"OpenAi", "openai"},
        {"\t\nopenai\r\v\f", "openai"},
        {"\u00a0openai\u3000", "openai"},  // no-break space, ideographic space
        {"gemini", "google"},
        {"GEMINI-CLI", "google-gemini-cli"},
        {"kimi", "moonshotai"},
        {"azure_openai", "azure-openai"},
        {"kimi_coding", "kimi-for-coding"},
        {"github_copilot-enterprise", "github-copilot"},
        {"  Nano_GPT ", "nano-gpt"},
        {"302AI", "302ai"},
        {"bedrock", "amazon-bedrock"},
        {"azure-openai-responses", "azure-openai"},
        {"gitlab-duo", "gitlab"},
        // Misses.
        {"Google Gemini", "<none>"},
        {"", "<none>"},
        {"   ", "<none>"},
        {"\u3000", "<none>"},
        {"no-such-provider", "<none>"},
        {"no_such_provider", "<none>"},
        {"\uff4f\uff50\uff45\uff4e\uff41\uff49", "<none>"},  // full-width "openai"
        {"open ai", "<none>"},
        {"openai-", "<none>"},
    };
    for (const auto& c : cases) EXPECT_EQ(found_id(c.name), c.expected) << "name: '" << c.name << "'";
}

// find_entry still ignores case and knows aliases, so "Azure" reaches azure-openai. Trimming and
// the underscore form belong to lookup alone, and callers of find_entry have to pass a name that
// is already tidy.
TEST(ProviderCatalog, FindEntryDoesNotTrimOrRetryUnderscores) {
    EXPECT_EQ(config::find_entry(" openai"), nullptr);
    EXPECT_EQ(config::find_entry("azure_openai"), nullptr);
    // This has to be an ASSERT because the next line dereferences the result.
    ASSERT_NE(config::find_entry("Azure"), nullptr);
    EXPECT_EQ(config::find_entry("Azure")->id, "azure-openai");
}

// Covers the rules that make a name lookup unambiguous, then the alias lists themselves. Adding or
// removing a row changes the count here, and a new last row also changes the back() check.
TEST(ProviderCatalog, TableHoldsNinetyRowsWithDistinctNames) {
    // Rows are later compared with lookup results by address, so entries() must expose the same
    // storage that lookup points into. A range of copied rows would fail those checks even with
    // equal contents.
    const auto rows = config::entries();
    ASSERT_EQ(rows.size(), 90u);
    EXPECT_EQ(rows.front().id, "anthropic");
    EXPECT_EQ(rows.back().id, "gitlab");
    // Ids and aliases share this one set, so an alias may not repeat its own id, another row's id
    // or another alias. A repeat shows up as insert(...).second being false.
    std::set<std::string> names;
    std::map<std::string, std::vector<std::string_view>> aliases;
    for (const auto& row : rows) {
        EXPECT_FALSE(row.display_name.empty()) << row.id;
        // Names are spelled with hyphens only. That is what lets a caller's "azure_openai" be read
        // as "azure-openai" without clashing with a separate underscore name.
        EXPECT_EQ(row.id.find('_'), std::string_view::npos) << row.id;
        // The id is lowered before it is inserted, so two ids that differ only in case count as
        // duplicates, just as a search that ignores case would confuse them.
        EXPECT_TRUE(names.insert(lower(row.id)).second) << row.id;
        // The guard matters because operator[] creates an entry on access. Without it, rows that
        // have no alias would add empty lists and the final comparison would fail.
        if (!row.aliases.empty()) aliases[std::string(row.id)].assign(row.aliases.begin(), row.aliases.end());
        for (auto alias : row.aliases) {
            // Aliases must already be stored in lower case, a stricter demand than the one on ids
            // above.
            EXPECT_EQ(alias, lower(alias));
            EXPECT_EQ(alias.find('_'), std::string_view::npos) << alias;
            EXPECT_TRUE(names.insert(lower(alias)).second) << alias;
        }
        // Every id and alias finds its own row.
        EXPECT_EQ(config::lookup(row.id), &row);
        for (auto alias : row.aliases) EXPECT_EQ(config::lookup(alias), &row);
    }
    // The listed rows with aliases (29 of them), each list in order.
    const std::map<std::string, std::vector<std::string_view>> expected{
        {"openai-codex", {"codex", "chatgpt-codex"}},
        {"google", {"gemini"}},
        {"google-gemini-cli", {"gemini-cli"}},
        {"google-antigravity", {"antigravity"}},
        {"deepinfra", {"deep-infra"}},
        {"openrouter", {"open-router"}},
        {"mistral", {"mistralai"}},
        {"moonshotai", {"moonshot", "kimi"}},
        {"alibaba", {"dashscope", "qwen"}},
        {"deepseek", {"deep-seek"}},
        {"fireworks", {"fireworks-ai"}},
        {"togetherai", {"together", "together-ai"}},
        {"perplexity", {"pplx"}},
        {"xai", {"grok", "x-ai"}},
        {"huggingface", {"hf", "hugging-face"}},
        {"nano-gpt", {"nanogpt"}},
        {"novita-ai", {"novita"}},
        {"nvidia", {"nim", "nvidia-nim"}},
        {"kimi-for-coding", {"kimi-coding", "kimi-code"}},
        {"siliconflow", {"silicon-flow"}},
        {"zhipuai", {"zhipu", "glm"}},
        {"lmstudio", {"lm-studio"}},
        {"vercel", {"vercel-ai-gateway"}},
        {"google-vertex", {"vertexai", "google-vertex-anthropic"}},
        {"amazon-bedrock", {"bedrock"}},
        {"sap-ai-core", {"sap"}},
        {"azure-openai", {"azure", "azure-cognitive-services", "azure-openai-responses"}},
        {"github-copilot", {"copilot", "github-copilot-enterprise"}},
        {"gitlab", {"gitlab-duo"}},
    };
    // The maps are sorted by id, so the position of a row plays no part here, but the order of
    // aliases within a row does: moonshotai must list "moonshot" before "kimi".
    EXPECT_EQ(aliases, expected);
}

// Compares whole vectors, so position counts as well as content. A row inserted in the middle of
// the table must be inserted at the same place in this list, or the vectors stop matching from
// there on.
TEST(ProviderCatalog, RowsComeInTableOrderWithTheirDisplayNames) {
    const std::vector<std::pair<std::string_view, std::string_view>> expected{
        {"anthropic", "Anthropic"}, {"openai", "OpenAI"}, {"openai-codex", "OpenAI Codex (ChatGPT)"},
        {"google", "Google Gemini"}, {"google-gemini-cli", "Google Cloud Code Assist"},
        {"google-antigravity", "Google Antigravity"}, {"cohere", "Cohere"}, {"groq", "Groq"},
        {"deepinfra", "Deep Infra"}, {"cerebras", "Cerebras"}, {"openrouter", "OpenRouter"},
        {"mistral", "Mistral AI"}, {"moonshotai", "Moonshot AI"}, {"alibaba", "Alibaba (Qwen)"},
        {"deepseek", "DeepSeek"}, {"fireworks", "Fireworks AI"}, {"togetherai", "Together AI"},
        {"perplexity", "Perplexity"}, {"xai", "xAI (Grok)"}, {"302ai", "302.AI"}, {"abacus", "Abacus AI"},
        {"aihubmix", "AIHubMix"}, {"bailing", "Bailing"}, {"berget", "Berget"}, {"chutes", "Chutes"},
        {"cortecs", "Cortecs"}, {"fastrouter", "FastRouter"}, {"firmware", "Firmware"}, {"friendli", "Friendli"},
        {"github-models", "GitHub Models"}, {"helicone", "Helicone"}, {"huggingface", "Hugging Face"},
        {"iflowcn", "iFlow"}, {"inception", "Inception"}, {"inference", "Inference"}, {"io-net", "io.net"},
        {"jiekou", "Jiekou"}, {"lucidquery", "LucidQuery"}, {"moark", "Moark"}, {"morph", "Morph"},
        {"nano-gpt", "NanoGPT"}, {"nova", "Nova"}, {"novita-ai", "Novita AI"}, {"nvidia", "NVIDIA NIM"},
        {"poe", "Poe"}, {"privatemode-ai", "PrivateMode AI"}, {"requesty", "Requesty"}, {"submodel", "Submodel"},
        {"synthetic", "Synthetic"}, {"vivgrid", "Vivgrid"}, {"vultr", "Vultr"}, {"wandb", "Weights & Biases"},
        {"xiaomi", "Xiaomi"}, {"alibaba-cn", "Alibaba China"}, {"kimi-for-coding", "Kimi for Coding"},
        {"minimax", "MiniMax"}, {"minimax-cn", "MiniMax China"}, {"minimax-coding-plan", "MiniMax Coding Plan"},
        {"minimax-cn-coding-plan", "MiniMax China Coding Plan"}, {"modelscope", "ModelScope"},
        {"moonshotai-cn", "Moonshot AI China"}, {"nebius", "Nebius"}, {"ovhcloud", "OVHcloud"},
        {"scaleway", "Scaleway"}, {"stackit", "STACKIT"}, {"siliconflow", "SiliconFlow"},
        {"siliconflow-cn", "SiliconFlow China"}, {"upstage", "Upstage"}, {"venice", "Venice AI"}, {"zai", "Zai"},
        {"zai-coding-plan", "Zai Coding Plan"}, {"zhipuai", "Zhipu AI"}, {"zhipuai-coding-plan", "Zhipu AI Coding Plan"},
        {"baseten", "Baseten"}, {"llama", "Meta Llama"}, {"lmstudio", "LM Studio"}, {"ollama", "Ollama"},
        {"ollama-cloud", "Ollama Cloud"}, {"opencode", "OpenCode"}, {"vercel", "Vercel AI"}, {"zenmux", "ZenMux"},
        {"cloudflare-ai-gateway", "Cloudflare AI Gateway"}, {"cloudflare-workers-ai", "Cloudflare Workers AI"},
        {"google-vertex", "Google Vertex AI"}, {"amazon-bedrock", "Amazon Bedrock"}, {"sap-ai-core", "SAP AI Core"},
        {"v0", "v0 by Vercel"}, {"azure-openai", "Azure OpenAI"}, {"github-copilot", "GitHub Copilot"},
        {"gitlab", "GitLab Duo"},
    };
    // Holds views, not copies, and is read after the loop has ended. The text of ids and display
    // names must therefore outlive the range returned by entries().
    std::vector<std::pair<std::string_view, std::string_view>> rows;
    for (const auto& row : config::entries()) rows.emplace_back(row.id, row.display_name);
    EXPECT_EQ(rows, expected);
}

// The totals have to agree with the 90 rows in two ways: 5 native, 76 compatible and 9 adapter
// kinds make 90, and so do 82 routes plus 8 rows without one. A new row therefore changes a kind
// total and either a protocol total or without_route.
TEST(ProviderCatalog, KindsAndProtocolsHaveTheTableCounts) {
    std::map<ProviderKind, std::set<std::string>> kinds;
    std::map<std::string, int> protocols;
    int without_route = 0;
    for (const auto& row : config::entries()) {
        kinds[row.kind].insert(std::string(row.id));
        // The protocol counter starts at zero on first use of a name, so an unexpected or
        // misspelled protocol becomes an extra key and fails the map comparison below.
        if (row.route) ++protocols[std::string(row.route->api_protocol)];
        else ++without_route;
    }
    EXPECT_EQ(kinds[ProviderKind::BuiltInNative],
              (std::set<std::string>{"anthropic", "openai", "google", "cohere", "google-vertex"}));
    EXPECT_EQ(kinds[ProviderKind::AdapterRequired],
              (std::set<std::string>{"openai-codex", "google-gemini-cli", "google-antigravity", "amazon-bedrock",
                                     "sap-ai-core", "v0", "azure-openai", "github-copilot", "gitlab"}));
    // Kind and protocol are separate properties. The 76 compatible rows are the 70 that use
    // openai-completions plus 6 that use anthropic-messages: kimi-for-coding, the four minimax
    // rows and zenmux. The seventh anthropic-messages row is anthropic itself, which is native.
    EXPECT_EQ(kinds[ProviderKind::OpenAiCompatible].size(), 76u);
    const std::map<std::string, int> expected_protocols{
        {"openai-completions", 70}, {"anthropic-messages", 7}, {"openai-responses", 1}, {"google-generative-ai", 1},
        {"cohere-chat", 1},         {"google-vertex", 1},      {"bedrock-converse-stream", 1}};
    EXPECT_EQ(protocols, expected_protocols);
    // These are the nine adapter rows less amazon-bedrock, which has a route.
    EXPECT_EQ(without_route, 8);
}

// Code that uses a row must test its route separately and not infer it from the kind:
// amazon-bedrock and azure-openai are both AdapterRequired, yet only the first has a route.
TEST(ProviderCatalog, AdapterRowsMayStillHaveARoute) {
    const auto* bedrock = config::lookup("amazon-bedrock");
    ASSERT_NE(bedrock, nullptr);
    EXPECT_EQ(bedrock->kind, ProviderKind::AdapterRequired);
    ASSERT_TRUE(bedrock->route);
    EXPECT_EQ(bedrock->route->api_protocol, "bedrock-converse-stream");
    // A route can be present while its base URL is empty, so having a route does not by itself
    // mean there is an address to call.
    EXPECT_EQ(bedrock->route->base_url, "");
    const auto* azure = config::lookup("azure-openai");
    ASSERT_NE(azure, nullptr);
    EXPECT_FALSE(azure->route);
}

// A row missing from the list must have exactly one variable, built from its id: nano-gpt gives
// NANO_GPT_API_KEY and 302ai gives 302AI_API_KEY. An empty list, as for ollama, is a different
// statement: that row must name no variable at all.
TEST(ProviderCatalog, KeyVariablesFollowTheIdUnlessListed) {
    const std::map<std::string, std::vector<std::string_view>> listed{
        {"openai-codex", {}},
        {"google", {"GOOGLE_API_KEY", "GEMINI_API_KEY"}},
        {"google-gemini-cli", {}},
        {"google-antigravity", {}},
        {"moonshotai", {"MOONSHOT_API_KEY", "KIMI_API_KEY"}},
        {"alibaba", {"DASHSCOPE_API_KEY", "QWEN_API_KEY"}},
        {"togetherai", {"TOGETHER_API_KEY", "TOGETHER_AI_API_KEY"}},
        {"bailing", {"BAILING_API_TOKEN"}},
        {"friendli", {"FRIENDLI_TOKEN"}},
        {"github-models", {"GITHUB_TOKEN"}},
        {"huggingface", {"HF_TOKEN"}},
        {"iflowcn", {"IFLOW_API_KEY"}},
        {"io-net", {"IOINTELLIGENCE_API_KEY"}},
        {"novita-ai", {"NOVITA_API_KEY"}},
        {"privatemode-ai", {"PRIVATEMODE_API_KEY"}},
        {"submodel", {"SUBMODEL_INSTAGEN_ACCESS_KEY"}},
        {"alibaba-cn", {"DASHSCOPE_API_KEY"}},
        {"kimi-for-coding", {"KIMI_API_KEY"}},
        {"minimax-coding-plan", {"MINIMAX_API_KEY"}},
        {"minimax-cn-coding-plan", {"MINIMAX_CN_API_KEY"}},
        {"moonshotai-cn", {"MOONSHOT_API_KEY"}},
        {"zai", {"ZHIPU_API_KEY"}},
        {"zai-coding-plan", {"ZHIPU_API_KEY"}},
        {"zhipuai", {"ZHIPU_API_KEY"}},
        {"zhipuai-coding-plan", {"ZHIPU_API_KEY"}},
        {"ollama", {}},
        {"ollama-cloud", {"OLLAMA_API_KEY"}},
        {"vercel", {"AI_GATEWAY_API_KEY"}},
        {"cloudflare-ai-gateway", {"CLOUDFLARE_API_TOKEN"}},
        {"cloudflare-workers-ai", {"CLOUDFLARE_API_TOKEN"}},
        {"google-vertex", {"GOOGLE_CLOUD_API_KEY", "VERTEX_API_KEY"}},
        {"amazon-bedrock",
         {"AWS_ACCESS_KEY_ID", "AWS_SECRET_ACCESS_KEY", "AWS_SESSION_TOKEN", "AWS_BEARER_TOKEN_BEDROCK", "AWS_PROFILE",
          "AWS_REGION"}},
        {"sap-ai-core",
         {"AICORE_SERVICE_KEY", "SAP_AI_CORE_CLIENT_ID", "SAP_AI_CORE_CLIENT_SECRET", "SAP_AI_CORE_TOKEN_URL",
          "SAP_AI_CORE_SERVICE_URL"}},
        {"github-copilot", {"GITHUB_COPILOT_API_KEY", "GITHUB_TOKEN"}},
        {"gitlab", {"GITLAB_TOKEN", "GITLAB_API_KEY"}},
    };
    // A map drops a repeated key from its initializer without complaint. The size check catches an
    // id listed twice, where the second list would otherwise be ignored.
    ASSERT_EQ(listed.size(), 35u);
    for (const auto& row : config::entries()) {
        // Copied in table order, and the comparison respects it, so google must offer
        // GOOGLE_API_KEY ahead of GEMINI_API_KEY.
        const std::vector<std::string_view> keys(row.auth_env_keys.begin(), row.auth_env_keys.end());
        if (auto it = listed.find(std::string(row.id)); it != listed.end()) {
            EXPECT_EQ(keys, it->second) << row.id;
            continue;
        }
        // The expected vector below only views this string, so it has to stay alive and unchanged
        // until the comparison is done.
        std::string derived;
        for (char c : row.id) derived += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        derived += "_API_KEY";
        EXPECT_EQ(keys, std::vector<std::string_view>{derived}) << row.id;
    }
}

// The route fields that vary by row in the next test. The base URL and stream_usage are left out
// because they are checked by rules of their own.
struct RouteShape {
    std::string_view protocol;
    bool image;
    std::uint32_t context;
    std::uint32_t output;
    bool bearer;
};

// Sorts rows into three groups: 8 without a route, 23 with a shape of their own and the remaining
// 59, which must equal the common shape. For example groq is in neither list, so it must be text
// only with a 128000 context, 16384 output tokens and bearer authentication.
TEST(ProviderCatalog, RoutesDifferFromTheCommonRouteOnlyWhereListed) {
    // An entry replaces the common shape as a whole, so all five fields are given even where one
    // differs. For nebius and stackit only the output limit departs from the common values, 8192
    // in place of 16384.
    const std::map<std::string, RouteShape> differing{
        {"anthropic", {"anthropic-messages", true, 200000, 8192, false}},
        {"openai", {"openai-responses", true, 128000, 16384, true}},
        {"google", {"google-generative-ai", true, 128000, 8192, false}},
        {"cohere", {"cohere-chat", false, 128000, 8192, false}},
        {"kimi-for-coding", {"anthropic-messages", true, 262144, 32768, false}},
        {"minimax", {"anthropic-messages", false, 204800, 131072, false}},
        {"minimax-cn", {"anthropic-messages", false, 204800, 131072, false}},
        {"minimax-coding-plan", {"anthropic-messages", false, 204800, 131072, false}},
        {"minimax-cn-coding-plan", {"anthropic-messages", false, 204800, 131072, false}},
        {"zenmux", {"anthropic-messages", false, 200000, 8192, false}},
        {"google-vertex", {"google-vertex", true, 1000000, 8192, true}},
        {"amazon-bedrock", {"bedrock-converse-stream", false, 200000, 8192, false}},
        {"nebius", {"openai-completions", false, 128000, 8192, true}},
        {"stackit", {"openai-completions", false, 128000, 8192, true}},
        {"modelscope", {"openai-completions", false, 131072, 98304, true}},
        {"moonshotai-cn", {"openai-completions", false, 262144, 262144, true}},
        {"ovhcloud", {"openai-completions", false, 32768, 32768, true}},
        {"scaleway", {"openai-completions", false, 260000, 8192, true}},
        {"baseten", {"openai-completions", false, 262144, 65536, true}},
        {"llama", {"openai-completions", true, 128000, 4096, true}},
        {"lmstudio", {"openai-completions", false, 131072, 32768, true}},
        {"ollama", {"openai-completions", false, 131072, 32768, false}},
        {"ollama-cloud", {"openai-completions", true, 262144, 131072, true}},
    };
    // Changing a value here changes the expectation for each routed row that is not listed above.
    const RouteShape common{"openai-completions", false, 128000, 16384, true};
    const std::set<std::string> no_route{"openai-codex", "google-gemini-cli", "google-antigravity", "sap-ai-core",
                                         "v0",           "azure-openai",      "github-copilot",     "gitlab"};
    for (const auto& row : config::entries()) {
        const std::string id(row.id);
        // Must come before the route is read, since these rows have nothing to dereference.
        if (no_route.contains(id)) {
            EXPECT_FALSE(row.route) << id;
            continue;
        }
        // A missing route ends the whole test here, leaving later rows unchecked, because the
        // lines below dereference it.
        ASSERT_TRUE(row.route) << id;
        const auto it = differing.find(id);
        const RouteShape& want = it == differing.end() ? common : it->second;
        const auto& r = *row.route;
        EXPECT_EQ(r.api_protocol, want.protocol) << id;
        const std::vector<InputKind> inputs(r.input_kinds.begin(), r.input_kinds.end());
        // Order matters in this comparison: a route that takes images must list Text first and
        // Image second. Text is expected on every route.
        const auto want_inputs =
            want.image ? std::vector<InputKind>{InputKind::Text, InputKind::Image} : std::vector<InputKind>{InputKind::Text};
        EXPECT_EQ(inputs, want_inputs) << id;
        EXPECT_EQ(r.context_window, want.context) << id;
        EXPECT_EQ(r.max_output_tokens, want.output) << id;
        EXPECT_EQ(r.bearer_auth, want.bearer) << id;
        // True for each route except these two. Keeping the exception here lets bailing and
        // inception otherwise follow the common shape.
        EXPECT_EQ(r.stream_usage, id != "bailing" && id != "inception") << id;
    }
}

// Splits "scheme://host[:port]/path" into its parts.
struct UrlParts {
    std::string scheme, host, path;
};
UrlParts split_url(std::string_view url) {
    UrlParts parts;
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return parts;
    parts.scheme = url.substr(0, scheme_end);
    const auto rest = url.substr(scheme_end + 3);
    // Searching only after the scheme avoids finding the slashes of "://". With no slash left,
    // find returns npos, so substr(0, npos) takes the whole rest as the host and the path stays
    // empty.
    const auto slash = rest.find('/');
    parts.host = rest.substr(0, slash);
    if (slash != std::string_view::npos) parts.path = rest.substr(slash);
    return parts;
}

// Remote rows are held to https, a non-empty host with no port and an exact path. The host name
// itself is not compared, so a wrong host with the right path would pass here.
TEST(ProviderCatalog, BaseUrlsUseTheStatedSchemePortAndPath) {
    std::map<std::string, std::string> paths;
    // Files each id under its path, so rows that share a path are stated together. An id given in
    // two calls keeps the later path.
    auto set = [&](std::string_view path, std::initializer_list<const char*> ids) {
        for (auto id : ids) paths[id] = path;
    };
    set("/v1", {"openai",   "cerebras",   "mistral",       "moonshotai", "togetherai",  "xai",           "302ai",
                "abacus",   "aihubmix",   "berget",        "chutes",     "cortecs",     "helicone",      "huggingface",
                "iflowcn",  "inception",  "inference",     "moark",      "morph",       "nova",          "nvidia",
                "poe",      "requesty",   "submodel",      "synthetic",  "vivgrid",     "vultr",         "wandb",
                "xiaomi",   "modelscope", "moonshotai-cn", "nebius",     "ovhcloud",    "scaleway",      "stackit",
                "siliconflow", "siliconflow-cn", "baseten", "ollama-cloud", "vercel"});
    set("/api/v1", {"openrouter", "fastrouter", "firmware", "io-net", "lucidquery", "nano-gpt", "venice"});
    set("/v1/messages", {"anthropic"});
    set("/v1beta", {"google"});
    set("/v2", {"cohere"});
    set("/openai/v1", {"groq"});
    set("/v1/openai", {"deepinfra"});
    set("/compatible-mode/v1", {"alibaba", "alibaba-cn"});
    set("", {"deepseek", "perplexity"});
    set("/inference/v1", {"fireworks"});
    set("/api/llm/v1", {"bailing"});
    set("/serverless/v1", {"friendli"});
    set("/inference", {"github-models"});
    set("/openai", {"jiekou", "novita-ai"});
    set("/coding/v1/messages", {"kimi-for-coding"});
    set("/anthropic/v1/messages", {"minimax", "minimax-cn", "minimax-coding-plan", "minimax-cn-coding-plan"});
    set("/v1/solar", {"upstage"});
    set("/api/paas/v4", {"zai", "zhipuai"});
    set("/api/coding/paas/v4", {"zai-coding-plan", "zhipuai-coding-plan"});
    set("/compat/v1", {"llama"});
    set("/zen/v1", {"opencode"});
    set("/api/anthropic/v1/messages", {"zenmux"});
    set("/v1/{account_id}/{gateway_id}/openai", {"cloudflare-ai-gateway"});
    set("/client/v4/accounts/{account_id}/ai/v1", {"cloudflare-workers-ai"});
    // These rows have their own branch with http, an explicit port and the path /v1, which is why
    // they do not appear in the path groups above.
    const std::map<std::string, std::string> local{
        {"privatemode-ai", "8080"}, {"lmstudio", "1234"}, {"ollama", "11434"}};

    for (const auto& row : config::entries()) {
        if (!row.route) continue;
        const std::string id(row.id);
        const auto url = row.route->base_url;
        // Both have a route but no fixed address, so they are settled before the URL is split.
        if (id == "google-vertex" || id == "amazon-bedrock") {
            EXPECT_EQ(url, "") << id;
            continue;
        }
        const auto parts = split_url(url);
        if (auto it = local.find(id); it != local.end()) {
            EXPECT_EQ(parts.scheme, "http") << id;
            EXPECT_EQ(parts.host, "localhost:" + it->second) << id;
            EXPECT_EQ(parts.path, "/v1") << id;
            continue;
        }
        // Has to precede paths[id], which would insert an empty path for an unknown id. Since ""
        // is a valid expectation for deepseek and perplexity, a forgotten row could otherwise pass
        // unnoticed.
        ASSERT_TRUE(paths.contains(id)) << id << " has a route but no stated path";
        EXPECT_EQ(parts.scheme, "https") << id;
        EXPECT_FALSE(parts.host.empty()) << id;
        EXPECT_EQ(parts.host.find(':'), std::string::npos) << id << ": default port expected";
        // The match is literal, so the Cloudflare URLs must still contain {account_id} and
        // {gateway_id} unfilled in the table.
        EXPECT_EQ(parts.path, paths[id]) << id;
    }
}

// The second argument selects the language: false gives English, true gives Chinese. Both labels
// of each kind are fixed word for word.
TEST(ProviderCatalog, KindLabelsInBothLanguages) {
    EXPECT_EQ(config::kind_label(ProviderKind::BuiltInNative, false), "Built-in native");
    EXPECT_EQ(config::kind_label(ProviderKind::BuiltInNative, true), "原生内建");
    EXPECT_EQ(config::kind_label(ProviderKind::OpenAiCompatible, false), "OpenAI-compatible");
    EXPECT_EQ(config::kind_label(ProviderKind::OpenAiCompatible, true), "OpenAI 兼容");
    EXPECT_EQ(config::kind_label(ProviderKind::AdapterRequired, false), "Adapter required");
    EXPECT_EQ(config::kind_label(ProviderKind::AdapterRequired, true), "需要适配器");
}

}  // namespace
