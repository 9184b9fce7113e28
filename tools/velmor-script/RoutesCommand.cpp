// `velmor-script routes`: the story as a graph of its labels, with the ways between them
// (a fall-through, a jump, a condition, a random pick, a choice's item, a route button and
// the judge table's conditions) and the endings, and which of them a player can reach.
#include "ScriptTool.h"

#include "lib/Text.h"
#include "textscript/JumpTables.h"
#include "textscript/ScriptCompiler.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velmor::tool {

namespace {

const char* const kRoutesUsage =
    "usage: velmor-script routes [--game=GAMEDIR | GAMEDIR] [--format=text|dot]\n"
    "Prints the story of the game as a graph: each label with the ways on from it (a\n"
    "fall-through, .JMP, .PJP with its condition, .RJP's random pick, .SEL with its item,\n"
    ".SSL's route buttons and .IVG with the judge blocks' conditions of iv.txt) and the\n"
    "endings (.END, .END1, .END2); then the endings a player can reach, those no path\n"
    "reaches, and the labels no path reaches. --format=dot writes the graph for Graphviz's\n"
    "`dot` instead (unreachable parts dashed). Exit code 1 when the scripts cannot be read.\n";

using namespace game_kind;
// The route selection's buttons give the judge numbers 1 to 6.
constexpr int32_t kRouteResults = 6;
const char* const kStart = "(start)";

// A way from a label on: where it leads and what takes it there ("" for a plain jump or
// the fall-through into the next label).
struct Way {
    std::string to;
    std::string why;
};

// An ending by its command and name: "END TRUE", "END1 QUIET", "END2 NORMAL".
std::string EndingName(const TextScript::ScriptStateNode& n) {
    const uint8_t step = n.Kind() - kFirstEnding;
    return std::string("END") + (step == 0 ? "" : std::to_string(step)) + " " +
           Utf16ToUtf8(n.Arg(0));
}

// A comparison as the scripts write it.
std::string Comparison(std::u16string_view left, uint8_t op, std::u16string_view right) {
    const char* shown = op == '='   ? "=="
                        : op == '!' ? "<>"
                        : op == '<' ? "<<"
                        : op == '>' ? ">>"
                        : op == '[' ? "<="
                        : op == ']' ? ">="
                                    : "?";
    return Utf16ToUtf8(left) + " " + shown + " " + Utf16ToUtf8(right);
}

class StoryGraph {
public:
    explicit StoryGraph(TextScript::ScriptStateGroup& group);
    void PrintText() const;
    void PrintDot() const;

private:
    void Walk(const std::string& from, const TextScript::ScriptStateNode* node);
    void AddJudge(const std::string& from, std::optional<int32_t> number,
                  const std::string& prefix);
    void FindReachable();
    // Whether a way's end is a label of the script or one of its endings.
    bool Known(const std::string& to) const {
        return m_labels.count(to) ||
               std::find(m_endings.begin(), m_endings.end(), to) != m_endings.end();
    }

    TextScript::ScriptStateGroup& m_group;
    std::vector<std::string> m_order;               // the labels, in the script's order
    std::map<std::string, std::vector<Way>> m_ways; // by label
    std::set<std::string> m_labels;
    std::vector<std::string> m_endings; // in the script's order
    std::set<std::string> m_reached;
};

StoryGraph::StoryGraph(TextScript::ScriptStateGroup& group) : m_group(group) {
    using namespace TextScript::kind;
    m_order.push_back(kStart);
    Walk(kStart, group.First());
    for (const TextScript::ScriptStateNode* n = group.First(); n; n = n->Next()) {
        if (n->Kind() == kLabel) {
            const std::string label = Utf16ToUtf8(n->Arg(0));
            if (m_labels.insert(label).second) {
                m_order.push_back(label);
                Walk(label, n->Next());
            }
        }
        if (n->Kind() >= kFirstEnding && n->Kind() <= kLastEnding) {
            m_endings.push_back(EndingName(*n));
        }
    }
    FindReachable();
}

// Follows the commands after a label (or the script's start) to where the way forks or
// ends.
void StoryGraph::Walk(const std::string& from, const TextScript::ScriptStateNode* node) {
    using namespace TextScript::kind;
    std::vector<Way>& ways = m_ways[from];
    for (const TextScript::ScriptStateNode* n = node; n; n = n->Next()) {
        const uint8_t k = n->Kind();
        if (k == kLabel) {
            ways.push_back({Utf16ToUtf8(n->Arg(0)), ""});
            return;
        }
        if (k == kEnd) {
            return;
        }
        if (k == kJump) {
            ways.push_back({Utf16ToUtf8(n->Arg(0)), ""});
            return;
        }
        if (k == kCompareJump) {
            ways.push_back(
                {Utf16ToUtf8(n->Arg(2)), "if " + Comparison(n->Arg(0), n->Op(), n->Arg(1))});
        } else if (k == kRandomJump) {
            for (; n && n->Kind() == kRandomJump; n = n->Next()) {
                ways.push_back({Utf16ToUtf8(n->Arg(0)), "random"});
            }
            return;
        } else if (k == kChoice) {
            for (; n && n->Kind() == kChoice; n = n->Next()) {
                ways.push_back({Utf16ToUtf8(n->Arg(0)), "choice " + Utf16ToUtf8(n->Arg(1))});
            }
            return;
        } else if (k == kRouteSelect) {
            for (int32_t r = 1; r <= kRouteResults; ++r) {
                AddJudge(from, r, "route " + std::to_string(r));
            }
            return;
        } else if (k == kJudge) {
            AddJudge(from, JudgeNumber(n->Arg(0)), "judge");
            return;
        } else if (k >= kFirstEnding && k <= kLastEnding) {
            ways.push_back({EndingName(*n), ""});
            return;
        }
    }
}

// Every way judge number `number` can go, each block with its conditions, the ways after a
// block "otherwise"; without a number (a variable holds it), every block and every entry,
// each by its number.
void StoryGraph::AddJudge(const std::string& from, std::optional<int32_t> number,
                          const std::string& prefix) {
    std::vector<Way>& ways = m_ways[from];
    bool blocks = false; // a block came before this way
    ForEachJudgeWay(m_group, number,
                    [&](const TextScript::JudgeBlock* b, int32_t entry, std::u16string_view label) {
                        if (!b && label.empty()) {
                            return; // an entry the table leaves free
                        }
                        std::string why =
                            prefix + (number ? "" : " " + std::to_string(b ? b->number : entry));
                        if ((!b || b->count == 0) && blocks) {
                            why += ": otherwise";
                        }
                        for (int32_t c = 0; b && c < b->count; ++c) {
                            const auto& condition = b->conditions[static_cast<size_t>(c)];
                            why += (c == 0 ? ": " : " and ") +
                                   Comparison(condition.left, condition.op, condition.right);
                        }
                        ways.push_back({Utf16ToUtf8(label), why});
                        blocks = blocks || b;
                    });
}

void StoryGraph::FindReachable() {
    std::vector<std::string> open{kStart};
    m_reached.insert(kStart);
    while (!open.empty()) {
        const std::string at = open.back();
        open.pop_back();
        auto ways = m_ways.find(at);
        if (ways == m_ways.end()) {
            continue;
        }
        for (const Way& w : ways->second) {
            if (m_reached.insert(w.to).second) {
                open.push_back(w.to);
            }
        }
    }
}

void StoryGraph::PrintText() const {
    for (const std::string& label : m_order) {
        std::printf("%s%s\n", label.c_str(), m_reached.count(label) ? "" : "  (not reached)");
        for (const Way& w : m_ways.at(label)) {
            std::printf("  -> %s%s%s%s\n", w.to.c_str(), w.why.empty() ? "" : "  [", w.why.c_str(),
                        w.why.empty() ? "" : "]");
            if (!Known(w.to)) {
                std::printf("     (no such label)\n");
            }
        }
    }
    // The names of `names` that were reached (or not), separated by commas; "none".
    auto list = [this](const std::vector<std::string>& names, bool reached) {
        std::string out;
        for (const std::string& name : names) {
            if (m_reached.count(name) == (reached ? 1u : 0u)) {
                out += (out.empty() ? "" : ", ") + name;
            }
        }
        return out.empty() ? std::string("none") : out;
    };
    std::printf("\nendings reached: %s\n", list(m_endings, true).c_str());
    std::printf("endings no path reaches: %s\n", list(m_endings, false).c_str());
    std::printf("labels no path reaches: %s\n", list(m_order, false).c_str());
}

// A DOT string: quoted, with its quotes and backslashes escaped.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

void StoryGraph::PrintDot() const {
    std::printf("digraph story {\n  node [shape=box, fontname=\"IPAGothic\"];\n"
                "  edge [fontname=\"IPAGothic\", fontsize=10];\n");
    for (const std::string& label : m_order) {
        std::printf("  %s%s;\n", Quoted(label).c_str(),
                    m_reached.count(label) ? "" : " [style=dashed, color=gray]");
    }
    for (const std::string& e : m_endings) {
        std::printf("  %s [shape=doubleoctagon%s];\n", Quoted(e).c_str(),
                    m_reached.count(e) ? "" : ", style=dashed, color=gray");
    }
    std::set<std::string> missing;
    for (const auto& [label, ways] : m_ways) {
        for (const Way& w : ways) {
            if (!Known(w.to) && missing.insert(w.to).second) {
                std::printf("  %s [color=red, fontcolor=red, label=%s];\n", Quoted(w.to).c_str(),
                            Quoted(w.to + " (no such label)").c_str());
            }
        }
    }
    for (const std::string& label : m_order) {
        for (const Way& w : m_ways.at(label)) {
            std::printf("  %s -> %s%s;\n", Quoted(label).c_str(), Quoted(w.to).c_str(),
                        w.why.empty() ? "" : (" [label=" + Quoted(w.why) + "]").c_str());
        }
    }
    std::printf("}\n");
}

} // namespace

int RoutesCommand(const std::vector<std::string>& args) {
    std::string format = "text";
    std::vector<std::string> rest;
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(kRoutesUsage, stdout);
            return kOk;
        }
        if (arg.rfind("--format=", 0) == 0) {
            format = arg.substr(9);
        } else if (arg.rfind("--", 0) == 0 && arg.rfind("--game=", 0) != 0) {
            format = "";
        } else {
            rest.push_back(arg);
        }
    }
    if ((format != "text" && format != "dot") || rest.size() > 1) {
        std::fputs(kRoutesUsage, stderr);
        return kUsage;
    }
    TextScript::ScriptStateGroup group;
    if (!CompileGame(GameFolderArgument(rest), group)) {
        return kFailed;
    }
    StoryGraph graph(group);
    format == "dot" ? graph.PrintDot() : graph.PrintText();
    return kOk;
}

} // namespace velmor::tool
