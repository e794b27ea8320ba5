/*
 * Checks the parser that turns the block between two --- lines into key and value pairs, and the
 * function that lists keys outside the accepted set. Parsing never reports an error in these
 * tests: a block that is not opened or closed properly gives no entries, and lines without a
 * usable key are skipped. Unknown keys are found afterwards, from the parsed result.
 */
#include "workspace/skill_frontmatter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace workspace;
using Entries = std::vector<std::pair<std::string, std::string>>;

TEST(SkillFrontMatter, Parsing) {
    struct Case {
        std::string text;
        Entries want;
        std::string why;
    };
    // A value is trimmed first, then loses double quotes, then single ones, and is not trimmed
    // again. So "'quoted'" loses both layers, ''"x"'' keeps its double quotes because they were
    // not outermost when those were removed, and spaces inside quotes survive. Markers may have
    // white space around them but no other text, and a byte-order mark is not white space.
    const Case cases[] = {
        {"", {}, "no lines"},
        {"# Title\nname: x\n", {}, "no opening line"},
        {"---\nname: x\n", {}, "no closing line"},
        {"---\nname: x\n--- more\n", {}, "three hyphens and text do not close"},
        {"\xEF\xBB\xBF---\nname: x\n---\n", {}, "byte-order mark before the opening"},
        {"  ---  \nname: x\n\t---\nbody: y\n", {{"name", "x"}}, "spaced markers; body not read"},
        {"---\r\nname: x\r\ndescription: d\r\n---\r\n", {{"name", "x"}, {"description", "d"}}, "CRLF"},
        {"---\n# comment\n\nno colon here\n: empty key\nkey:\n---\n", {{"key", ""}}, "skipped lines"},
        {"---\nurl: http://h:80/x\n---", {{"url", "http://h:80/x"}}, "split at the first colon"},
        {"---\nname: \"'quoted'\"\n---\n", {{"name", "quoted"}}, "double then single quotes"},
        {"---\nname: ''\"x\"''\n---\n", {{"name", "\"x\""}}, "single quotes outside stay as the inner pair"},
        {"---\ndescription: a \"b\" 'c' d\n---\n", {{"description", "a \"b\" 'c' d"}}, "inner quotes kept"},
        {"---\ndescription: \"  \"\n---\n", {{"description", "  "}}, "spaces inside quotes"},
        {"---\nname: a\nname: b\n---\n", {{"name", "b"}}, "a later line replaces"},
        {"---\nmetadata:\n  author: me\n---\n", {{"metadata", ""}, {"author", "me"}}, "indented lines are keys"},
        {"---\n\u00a0name\u3000:\u2003x\u00a0\n---\n", {{"name", "x"}}, "Unicode white space trimmed"},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_front_matter(c.text).entries(), c.want) << c.why;
}

TEST(SkillFrontMatter, FindReturnsTheLastValue) {
    auto fm = parse_front_matter("---\nname: a\nb: 1\nname: c\n---\n");
    // A missing key gives a null pointer, so this check must pass before the value is read.
    ASSERT_NE(fm.find("name"), nullptr);
    EXPECT_EQ(*fm.find("name"), "c");
    EXPECT_EQ(fm.find("description"), nullptr);
}

TEST(SkillFrontMatter, UnknownKeys) {
    struct Case {
        std::string text;
        std::vector<std::string> want;
    };
    // Matching is exact, so Name and allowed_tools are unknown although close to accepted keys.
    // Indentation carries no nesting, which is why the lines under metadata are reported as keys
    // of their own. A repeated key is reported once, and quotes within a key are not escaped in
    // the message.
    const Case cases[] = {
        {"---\nname: a\ndescription: b\nlicense: c\ncompatibility: d\nmetadata: e\nallowed-tools: f\n"
         "disable-model-invocation: g\n---\n",
         {}},
        {"", {}},
        {"---\nName: a\nallowed_tools: b\n---\n",
         {"unknown frontmatter field \"Name\"", "unknown frontmatter field \"allowed_tools\""}},
        {"---\nsay \"hi\": x\n---\n", {"unknown frontmatter field \"say \"hi\"\""}},
        {"---\nmetadata:\n  author: me\n  version: 2\n---\n",
         {"unknown frontmatter field \"author\"", "unknown frontmatter field \"version\""}},
        {"---\nx: 1\nx: 2\n---\n", {"unknown frontmatter field \"x\""}},
    };
    for (const auto& c : cases) EXPECT_EQ(unknown_frontmatter_fields(parse_front_matter(c.text)), c.want) << c.text;
}

}  // namespace
