/*
 * Holds the provider rows as compile-time data and hands them out through entries(), which
 * find_entry scans from first to last. Small constexpr helpers build the routes, so a row states
 * little more than where it differs from the usual completions route. They take texts as views and
 * input kinds as spans, which works because the literals and arrays behind them last as long as
 * the program. Row order matters where a name could match two rows, as the earlier one wins.
 */
#include "config/provider_catalog.hpp"

namespace config {

namespace {

using Kind = ProviderKind;

// ProviderRoute keeps only a span, so the array behind it needs static storage: a list local to a
// helper would be gone once the helper returned.
constexpr InputKind kText[] = {InputKind::Text};
// Text is listed here too, so a route that takes images is recognised by finding Image in its
// span; finding Text tells nothing, since both lists hold it.
constexpr InputKind kTextImage[] = {InputKind::Text, InputKind::Image};

constexpr std::string_view kCompletions = "openai-completions";
// Rows with this protocol store the whole endpoint, ending in "/v1/messages", unlike the
// completions rows, and they all clear bearer_auth. A new row should follow both points, as
// nothing here checks them.
constexpr std::string_view kAnthropic = "anthropic-messages";

// The common route: OpenAI chat completions, text only, 128k context, 16k output.
constexpr ProviderRoute common(std::string_view base_url) {
    // Values go in by position, in the order ProviderRoute declares its fields; the last two are
    // bearer_auth and stream_usage. The two flags share a type, and so do the two limits, so
    // swapping either pair still compiles. The result equals common_limits(base_url, kText,
    // 128000, 16384).
    return {kCompletions, base_url, kText, 128000, 16384, true, true};
}

// For completions routes whose limits, input kinds or key scheme differ from those of common:
// modelscope gives 131072 and 98304, and llama takes kTextImage. Only ollama passes false for
// `bearer`, and its row lists no key variables either.
constexpr ProviderRoute common_limits(std::string_view base_url, std::span<const InputKind> input,
                                      std::uint32_t context, std::uint32_t output, bool bearer = true) {
    return {kCompletions, base_url, input, context, output, bearer, true};
}

// Takes the route by value and returns the changed copy, so it can wrap any helper that builds
// one, as in without_stream_usage(common(url)). The bailing and inception rows use it and are the
// only routes with the flag clear, since the other helpers all set it.
constexpr ProviderRoute without_stream_usage(ProviderRoute r) {
    r.stream_usage = false;
    return r;
}

// The general form, where the caller names the protocol. `bearer` has no default, so each call
// must state how the key travels: openai and google-vertex pass true, the other callers false. The
// protocol does not follow from the row's kind: kimi-for-coding, zenmux and the minimax rows are
// OpenAiCompatible yet carry anthropic-messages, so read api_protocol to choose a request format.
constexpr ProviderRoute route(std::string_view protocol, std::string_view base_url, std::span<const InputKind> input,
                              std::uint32_t context, std::uint32_t output, bool bearer) {
    // stream_usage is fixed here as well; a provider that does not report usage needs
    // without_stream_usage around the call.
    return {protocol, base_url, input, context, output, bearer, true};
}

// Makes the lack of a route visible in the row; leaving the last value out would compile and mean
// the same. It appears only in AdapterRequired rows, but amazon-bedrock has that kind and a route,
// so test the optional itself before reading it, not the kind.
constexpr std::optional<ProviderRoute> kNoRoute = std::nullopt;

// Shared by four rows. minimax and minimax-coding-plan have the same URL and key variable, as do
// minimax-cn and minimax-cn-coding-plan, so within a pair only the id and display name differ. A
// change of limits here reaches all four.
constexpr ProviderRoute minimax(std::string_view base_url) {
    return route(kAnthropic, base_url, kText, 204800, 131072, false);
}

// The size is written out: a 91st row does not compile until 90 is raised, and a row placed after
// gitlab also needs the assertion below changed. A row holds at most 3 aliases and 6 key
// variables, limits that azure-openai and amazon-bedrock fill; one more would index past the
// array, which a constant expression does not allow. Ids and aliases should differ across rows
// ignoring case, or the later row cannot be found by that name. Key variables may repeat:
// ZHIPU_API_KEY stands in four rows, so a set variable does not identify one provider.
constexpr std::array<ProviderCatalogEntry, 90> kCatalog{{
    {"anthropic", "Anthropic", {}, {"ANTHROPIC_API_KEY"}, Kind::BuiltInNative,
     route(kAnthropic, "https://api.anthropic.com/v1/messages", kTextImage, 200000, 8192, false)},
    {"openai", "OpenAI", {}, {"OPENAI_API_KEY"}, Kind::BuiltInNative,
     route("openai-responses", "https://api.openai.com/v1", kTextImage, 128000, 16384, true)},
    {"openai-codex", "OpenAI Codex (ChatGPT)", {"codex", "chatgpt-codex"}, {}, Kind::AdapterRequired, kNoRoute},
    {"google", "Google Gemini", {"gemini"}, {"GOOGLE_API_KEY", "GEMINI_API_KEY"}, Kind::BuiltInNative,
     route("google-generative-ai", "https://generativelanguage.googleapis.com/v1beta", kTextImage, 128000, 8192,
           false)},
    {"google-gemini-cli", "Google Cloud Code Assist", {"gemini-cli"}, {}, Kind::AdapterRequired, kNoRoute},
    {"google-antigravity", "Google Antigravity", {"antigravity"}, {}, Kind::AdapterRequired, kNoRoute},
    {"cohere", "Cohere", {}, {"COHERE_API_KEY"}, Kind::BuiltInNative,
     route("cohere-chat", "https://api.cohere.com/v2", kText, 128000, 8192, false)},
    {"groq", "Groq", {}, {"GROQ_API_KEY"}, Kind::OpenAiCompatible, common("https://api.groq.com/openai/v1")},
    {"deepinfra", "Deep Infra", {"deep-infra"}, {"DEEPINFRA_API_KEY"}, Kind::OpenAiCompatible,
     common("https://api.deepinfra.com/v1/openai")},
    {"cerebras", "Cerebras", {}, {"CEREBRAS_API_KEY"}, Kind::OpenAiCompatible, common("https://api.cerebras.ai/v1")},
    {"openrouter", "OpenRouter", {"open-router"}, {"OPENROUTER_API_KEY"}, Kind::OpenAiCompatible,
     common("https://openrouter.ai/api/v1")},
    {"mistral", "Mistral AI", {"mistralai"}, {"MISTRAL_API_KEY"}, Kind::OpenAiCompatible,
     common("https://api.mistral.ai/v1")},
    {"moonshotai", "Moonshot AI", {"moonshot", "kimi"}, {"MOONSHOT_API_KEY", "KIMI_API_KEY"},
     Kind::OpenAiCompatible, common("https://api.moonshot.ai/v1")},
    {"alibaba", "Alibaba (Qwen)", {"dashscope", "qwen"}, {"DASHSCOPE_API_KEY", "QWEN_API_KEY"},
     Kind::OpenAiCompatible, common("https://dashscope-intl.aliyuncs.com/compatible-mode/v1")},
    {"deepseek", "DeepSeek", {"deep-seek"}, {"DEEPSEEK_API_KEY"}, Kind::OpenAiCompatible,
     common("https://api.deepseek.com")},
    {"fireworks", "Fireworks AI", {"fireworks-ai"}, {"FIREWORKS_API_KEY"}, Kind::OpenAiCompatible,
     common("https://api.fireworks.ai/inference/v1")},
    {"togetherai", "Together AI", {"together", "together-ai"}, {"TOGETHER_API_KEY", "TOGETHER_AI_API_KEY"},
     Kind::OpenAiCompatible, common("https://api.together.xyz/v1")},
    {"perplexity", "Perplexity", {"pplx"}, {"PERPLEXITY_API_KEY"}, Kind::OpenAiCompatible,
     common("https://api.perplexity.ai")},
    {"xai", "xAI (Grok)", {"grok", "x-ai"}, {"XAI_API_KEY"}, Kind::OpenAiCompatible, common("https://api.x.ai/v1")},
    {"302ai", "302.AI", {}, {"302AI_API_KEY"}, Kind::OpenAiCompatible, common("https://api.302.ai/v1")},
    {"abacus", "Abacus AI", {}, {"ABACUS_API_KEY"}, Kind::OpenAiCompatible, common("https://routellm.abacus.ai/v1")},
    {"aihubmix", "AIHubMix", {}, {"AIHUBMIX_API_KEY"}, Kind::OpenAiCompatible, common("https://aihubmix.com/v1")},
    {"bailing", "Bailing", {}, {"BAILING_API_TOKEN"}, Kind::OpenAiCompatible,
     without_stream_usage(common("https://api.tbox.cn/api/llm/v1"))},
    {"berget", "Berget", {}, {"BERGET_API_KEY"}, Kind::OpenAiCompatible, common("https://api.berget.ai/v1")},
    {"chutes", "Chutes", {}, {"CHUTES_API_KEY"}, Kind::OpenAiCompatible, common("https://llm.chutes.ai/v1")},
    {"cortecs", "Cortecs", {}, {"CORTECS_API_KEY"}, Kind::OpenAiCompatible, common("https://api.cortecs.ai/v1")},
    {"fastrouter", "FastRouter", {}, {"FASTROUTER_API_KEY"}, Kind::OpenAiCompatible,
     common("https://go.fastrouter.ai/api/v1")},
    {"firmware", "Firmware", {}, {"FIRMWARE_API_KEY"}, Kind::OpenAiCompatible,
     common("https://app.firmware.ai/api/v1")},
    {"friendli", "Friendli", {}, {"FRIENDLI_TOKEN"}, Kind::OpenAiCompatible,
     common("https://api.friendli.ai/serverless/v1")},
    {"github-models", "GitHub Models", {}, {"GITHUB_TOKEN"}, Kind::OpenAiCompatible,
     common("https://models.github.ai/inference")},
    {"helicone", "Helicone", {}, {"HELICONE_API_KEY"}, Kind::OpenAiCompatible,
     common("https://ai-gateway.helicone.ai/v1")},
    {"huggingface", "Hugging Face", {"hf", "hugging-face"}, {"HF_TOKEN"}, Kind::OpenAiCompatible,
     common("https://router.huggingface.co/v1")},
    {"iflowcn", "iFlow", {}, {"IFLOW_API_KEY"}, Kind::OpenAiCompatible, common("https://apis.iflow.cn/v1")},
    {"inception", "Inception", {}, {"INCEPTION_API_KEY"}, Kind::OpenAiCompatible,
     without_stream_usage(common("https://api.inceptionlabs.ai/v1"))},
    {"inference", "Inference", {}, {"INFERENCE_API_KEY"}, Kind::OpenAiCompatible, common("https://inference.net/v1")},
    {"io-net", "io.net", {}, {"IOINTELLIGENCE_API_KEY"}, Kind::OpenAiCompatible,
     common("https://api.intelligence.io.solutions/api/v1")},
    {"jiekou", "Jiekou", {}, {"JIEKOU_API_KEY"}, Kind::OpenAiCompatible, common("https://api.jiekou.ai/openai")},
    {"lucidquery", "LucidQuery", {}, {"LUCIDQUERY_API_KEY"}, Kind::OpenAiCompatible,
     common("https://lucidquery.com/api/v1")},
    {"moark", "Moark", {}, {"MOARK_API_KEY"}, Kind::OpenAiCompatible, common("https://moark.com/v1")},
    {"morph", "Morph", {}, {"MORPH_API_KEY"}, Kind::OpenAiCompatible, common("https://api.morphllm.com/v1")},
    {"nano-gpt", "NanoGPT", {"nanogpt"}, {"NANO_GPT_API_KEY"}, Kind::OpenAiCompatible,
     common("https://nano-gpt.com/api/v1")},
    {"nova", "Nova", {}, {"NOVA_API_KEY"}, Kind::OpenAiCompatible, common("https://api.nova.amazon.com/v1")},
    {"novita-ai", "Novita AI", {"novita"}, {"NOVITA_API_KEY"}, Kind::OpenAiCompatible,
     common("https://api.novita.ai/openai")},
    {"nvidia", "NVIDIA NIM", {"nim", "nvidia-nim"}, {"NVIDIA_API_KEY"}, Kind::OpenAiCompatible,
     common("https://integrate.api.nvidia.com/v1")},
    {"poe", "Poe", {}, {"POE_API_KEY"}, Kind::OpenAiCompatible, common("https://api.poe.com/v1")},
    {"privatemode-ai", "PrivateMode AI", {}, {"PRIVATEMODE_API_KEY"}, Kind::OpenAiCompatible,
     common("http://localhost:8080/v1")},
    {"requesty", "Requesty", {}, {"REQUESTY_API_KEY"}, Kind::OpenAiCompatible, common("https://router.requesty.ai/v1")},
    {"submodel", "Submodel", {}, {"SUBMODEL_INSTAGEN_ACCESS_KEY"}, Kind::OpenAiCompatible,
     common("https://llm.submodel.ai/v1")},
    {"synthetic", "Synthetic", {}, {"SYNTHETIC_API_KEY"}, Kind::OpenAiCompatible,
     common("https://api.synthetic.new/v1")},
    {"vivgrid", "Vivgrid", {}, {"VIVGRID_API_KEY"}, Kind::OpenAiCompatible, common("https://api.vivgrid.com/v1")},
    {"vultr", "Vultr", {}, {"VULTR_API_KEY"}, Kind::OpenAiCompatible, common("https://api.vultrinference.com/v1")},
    {"wandb", "Weights & Biases", {}, {"WANDB_API_KEY"}, Kind::OpenAiCompatible,
     common("https://api.inference.wandb.ai/v1")},
    {"xiaomi", "Xiaomi", {}, {"XIAOMI_API_KEY"}, Kind::OpenAiCompatible, common("https://api.xiaomimimo.com/v1")},
    {"alibaba-cn", "Alibaba China", {}, {"DASHSCOPE_API_KEY"}, Kind::OpenAiCompatible,
     common("https://dashscope.aliyuncs.com/compatible-mode/v1")},
    {"kimi-for-coding", "Kimi for Coding", {"kimi-coding", "kimi-code"}, {"KIMI_API_KEY"}, Kind::OpenAiCompatible,
     route(kAnthropic, "https://api.kimi.com/coding/v1/messages", kTextImage, 262144, 32768, false)},
    {"minimax", "MiniMax", {}, {"MINIMAX_API_KEY"}, Kind::OpenAiCompatible,
     minimax("https://api.minimax.io/anthropic/v1/messages")},
    {"minimax-cn", "MiniMax China", {}, {"MINIMAX_CN_API_KEY"}, Kind::OpenAiCompatible,
     minimax("https://api.minimaxi.com/anthropic/v1/messages")},
    {"minimax-coding-plan", "MiniMax Coding Plan", {}, {"MINIMAX_API_KEY"}, Kind::OpenAiCompatible,
     minimax("https://api.minimax.io/anthropic/v1/messages")},
    {"minimax-cn-coding-plan", "MiniMax China Coding Plan", {}, {"MINIMAX_CN_API_KEY"}, Kind::OpenAiCompatible,
     minimax("https://api.minimaxi.com/anthropic/v1/messages")},
    {"modelscope", "ModelScope", {}, {"MODELSCOPE_API_KEY"}, Kind::OpenAiCompatible,
     common_limits("https://api-inference.modelscope.cn/v1", kText, 131072, 98304)},
    {"moonshotai-cn", "Moonshot AI China", {}, {"MOONSHOT_API_KEY"}, Kind::OpenAiCompatible,
     common_limits("https://api.moonshot.cn/v1", kText, 262144, 262144)},
    {"nebius", "Nebius", {}, {"NEBIUS_API_KEY"}, Kind::OpenAiCompatible,
     common_limits("https://api.studio.nebius.com/v1", kText, 128000, 8192)},
    {"ovhcloud", "OVHcloud", {}, {"OVHCLOUD_API_KEY"}, Kind::OpenAiCompatible,
     common_limits("https://oai.endpoints.kepler.ai.cloud.ovh.net/v1", kText, 32768, 32768)},
    {"scaleway", "Scaleway", {}, {"SCALEWAY_API_KEY"}, Kind::OpenAiCompatible,
     common_limits("https://api.scaleway.ai/v1", kText, 260000, 8192)},
    {"stackit", "STACKIT", {}, {"STACKIT_API_KEY"}, Kind::OpenAiCompatible,
     common_limits("https://api.openai-compat.model-serving.eu01.onstackit.cloud/v1", kText, 128000, 8192)},
    {"siliconflow", "SiliconFlow", {"silicon-flow"}, {"SILICONFLOW_API_KEY"}, Kind::OpenAiCompatible,
     common("https://api.siliconflow.com/v1")},
    {"siliconflow-cn", "SiliconFlow China", {}, {"SILICONFLOW_CN_API_KEY"}, Kind::OpenAiCompatible,
     common("https://api.siliconflow.cn/v1")},
    {"upstage", "Upstage", {}, {"UPSTAGE_API_KEY"}, Kind::OpenAiCompatible, common("https://api.upstage.ai/v1/solar")},
    {"venice", "Venice AI", {}, {"VENICE_API_KEY"}, Kind::OpenAiCompatible, common("https://api.venice.ai/api/v1")},
    {"zai", "Zai", {}, {"ZHIPU_API_KEY"}, Kind::OpenAiCompatible, common("https://api.z.ai/api/paas/v4")},
    {"zai-coding-plan", "Zai Coding Plan", {}, {"ZHIPU_API_KEY"}, Kind::OpenAiCompatible,
     common("https://api.z.ai/api/coding/paas/v4")},
    {"zhipuai", "Zhipu AI", {"zhipu", "glm"}, {"ZHIPU_API_KEY"}, Kind::OpenAiCompatible,
     common("https://open.bigmodel.cn/api/paas/v4")},
    {"zhipuai-coding-plan", "Zhipu AI Coding Plan", {}, {"ZHIPU_API_KEY"}, Kind::OpenAiCompatible,
     common("https://open.bigmodel.cn/api/coding/paas/v4")},
    {"baseten", "Baseten", {}, {"BASETEN_API_KEY"}, Kind::OpenAiCompatible,
     common_limits("https://inference.baseten.co/v1", kText, 262144, 65536)},
    {"llama", "Meta Llama", {}, {"LLAMA_API_KEY"}, Kind::OpenAiCompatible,
     common_limits("https://api.llama.com/compat/v1", kTextImage, 128000, 4096)},
    {"lmstudio", "LM Studio", {"lm-studio"}, {"LMSTUDIO_API_KEY"}, Kind::OpenAiCompatible,
     common_limits("http://localhost:1234/v1", kText, 131072, 32768)},
    {"ollama", "Ollama", {}, {}, Kind::OpenAiCompatible,
     common_limits("http://localhost:11434/v1", kText, 131072, 32768, false)},
    {"ollama-cloud", "Ollama Cloud", {}, {"OLLAMA_API_KEY"}, Kind::OpenAiCompatible,
     common_limits("https://ollama.com/v1", kTextImage, 262144, 131072)},
    {"opencode", "OpenCode", {}, {"OPENCODE_API_KEY"}, Kind::OpenAiCompatible, common("https://opencode.ai/zen/v1")},
    {"vercel", "Vercel AI", {"vercel-ai-gateway"}, {"AI_GATEWAY_API_KEY"}, Kind::OpenAiCompatible,
     common("https://ai-gateway.vercel.sh/v1")},
    {"zenmux", "ZenMux", {}, {"ZENMUX_API_KEY"}, Kind::OpenAiCompatible,
     route(kAnthropic, "https://zenmux.ai/api/anthropic/v1/messages", kText, 200000, 8192, false)},
    {"cloudflare-ai-gateway", "Cloudflare AI Gateway", {}, {"CLOUDFLARE_API_TOKEN"}, Kind::OpenAiCompatible,
     common("https://gateway.ai.cloudflare.com/v1/{account_id}/{gateway_id}/openai")},
    {"cloudflare-workers-ai", "Cloudflare Workers AI", {}, {"CLOUDFLARE_API_TOKEN"}, Kind::OpenAiCompatible,
     common("https://api.cloudflare.com/client/v4/accounts/{account_id}/ai/v1")},
    {"google-vertex", "Google Vertex AI", {"vertexai", "google-vertex-anthropic"},
     {"GOOGLE_CLOUD_API_KEY", "VERTEX_API_KEY"}, Kind::BuiltInNative,
     route("google-vertex", "", kTextImage, 1000000, 8192, true)},
    {"amazon-bedrock", "Amazon Bedrock", {"bedrock"},
     {"AWS_ACCESS_KEY_ID", "AWS_SECRET_ACCESS_KEY", "AWS_SESSION_TOKEN", "AWS_BEARER_TOKEN_BEDROCK", "AWS_PROFILE",
      "AWS_REGION"},
     Kind::AdapterRequired, route("bedrock-converse-stream", "", kText, 200000, 8192, false)},
    {"sap-ai-core", "SAP AI Core", {"sap"},
     {"AICORE_SERVICE_KEY", "SAP_AI_CORE_CLIENT_ID", "SAP_AI_CORE_CLIENT_SECRET", "SAP_AI_CORE_TOKEN_URL",
      "SAP_AI_CORE_SERVICE_URL"},
     Kind::AdapterRequired, kNoRoute},
    {"v0", "v0 by Vercel", {}, {"V0_API_KEY"}, Kind::AdapterRequired, kNoRoute},
    {"azure-openai", "Azure OpenAI", {"azure", "azure-cognitive-services", "azure-openai-responses"},
     {"AZURE_OPENAI_API_KEY"}, Kind::AdapterRequired, kNoRoute},
    {"github-copilot", "GitHub Copilot", {"copilot", "github-copilot-enterprise"},
     {"GITHUB_COPILOT_API_KEY", "GITHUB_TOKEN"}, Kind::AdapterRequired, kNoRoute},
    {"gitlab", "GitLab Duo", {"gitlab-duo"}, {"GITLAB_TOKEN", "GITLAB_API_KEY"}, Kind::AdapterRequired, kNoRoute},
}};

// Every row filled: a row left out would leave a value-initialised entry at the end.
static_assert(kCatalog.back().id == "gitlab");

}  // namespace

// The table has internal linkage, so other translation units reach it through this function. The
// span copies no row and points at static storage, which is why find_entry can return a row's
// address that stays valid while the program runs. Its length comes from the array's type, so a
// changed row count needs no edit here.
std::span<const ProviderCatalogEntry> entries() { return kCatalog; }

}  // namespace config
