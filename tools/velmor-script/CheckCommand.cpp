#include "GameCheck.h"
#include "ScriptTool.h"

#include "lib/Format.h"
#include "lib/Text.h"
#include "textscript/JumpTables.h"
#include "textscript/ScriptCompiler.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmor::tool {

namespace {

const char* const kCheckUsage =
    "usage: velmor-script check [--game=GAMEDIR | GAMEDIR]\n"
    "Compiles iv.txt and _start.txt of the game (from script/data, else script.saf, under\n"
    "GAMEDIR or GAMEDIR/../data) and reports, as NAME(LINE): MESSAGE, every label that a\n"
    ".JMP, .PJP, .RJP, .SEL, jump-table entry or judge block names but the script does not\n"
    "define or that has no page break before it, and every .RJP run that is not exactly\n"
    "three lines. Warns of every jump back that closes a loop with no page wait, choice\n"
    "or ending on the way, and of every run of more than three .SEL lines (a choice shows\n"
    "three items).\n"
    "When GAMEDIR (or GAMEDIR/../data) holds the system archive system.saf, the whole game\n"
    "is checked as the engine reads it, from script.saf and sound.saf or from the folders\n"
    "script/data and script/sound:\n"
    "  - every picture a .GRP, .CHR, .CHL or a credit of config.xml names exists and\n"
    "    decodes, as do the route selection's (at the first .SSL), the brand logo's and\n"
    "    the manual's, its cells inside its atlas;\n"
    "  - every music (.WAV, the title's and album's), voice (.VOI, @name, the sound\n"
    "    settings' test) and effect (.S1A .S1B .S2A .S2B, the test) exists and opens as\n"
    "    Ogg Vorbis, stored uncompressed; SUBMIT.WAV and CANCEL.WAV open as RIFF WAVE;\n"
    "  - config.xml reads, and the title atlas, the album's and replay's page and\n"
    "    thumbnail pictures and the backlog faces exist with every cell inside them, as\n"
    "    do the system image's cells; album entries name pictures that exist and replay\n"
    "    entries labels that do;\n"
    "  - no member of a SAF archive is cut short by the archive's end.\n"
    "Missing voices are listed last, under each speaking character. Without system.saf\n"
    "only the scripts are checked, which standard error says.\n"
    "Exit code 1 when there is any finding, warnings included.\n";

// Finds the loops of the script that no page wait interrupts. The page break a jump
// lands on waits only when a message was shown since the last one, so a loop of
// control-flow commands runs on its own: for ever when it has no way out, and until
// its condition fails otherwise. The game stays responsive (the runtime steps a frame
// now and then) but the player sees nothing happen.
class LoopChecker {
public:
    explicit LoopChecker(TextScript::ScriptStateGroup& group);
    // Calls report(node, endless) for every jump that goes back inside such a loop;
    // `endless` when the loop has no way out at all.
    template <typename Report> void ForEachLoop(Report&& report);

private:
    static bool Waits(uint8_t kind);
    void AddEdges(size_t from);
    void AddTarget(size_t from, std::u16string_view label);
    void AddJudgeTargets(size_t from, std::u16string_view operand);
    void FindComponents();

    TextScript::ScriptStateGroup& m_group;
    std::vector<TextScript::ScriptStateNode*> m_nodes;
    std::unordered_map<const TextScript::ScriptStateNode*, size_t> m_index;
    std::vector<std::vector<size_t>> m_edges; // where each node may go next
    std::vector<size_t> m_component;          // strongly connected component of each node
    size_t m_components = 0;
};

LoopChecker::LoopChecker(TextScript::ScriptStateGroup& group) : m_group(group) {
    for (TextScript::ScriptStateNode* n = group.First(); n; n = n->Next()) {
        m_index.emplace(n, m_nodes.size());
        m_nodes.push_back(n);
    }
    m_edges.resize(m_nodes.size());
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        AddEdges(i);
    }
    FindComponents();
}

// The commands that stop for the player: a message (its page break then waits), the
// two choices and the endings. A loop through any of them is the player's to end.
bool LoopChecker::Waits(uint8_t kind) {
    using namespace game_kind;
    return kind == TextScript::kind::kMessage || kind == kChoice || kind == kRouteSelect ||
           (kind >= kFirstEnding && kind <= kLastEnding);
}

void LoopChecker::AddTarget(size_t from, std::u16string_view label) {
    try {
        if (TextScript::ScriptStateNode* page = TextScript::FindLabel(m_group, label)) {
            m_edges[from].push_back(m_index.at(page));
        }
    } catch (const TextScript::ScriptError2&) {
        // A misplaced label stops the run with an error; LabelChecker reports it.
    }
}

// `.IVG n`: every way its judge can go.
void LoopChecker::AddJudgeTargets(size_t from, std::u16string_view operand) {
    ForEachJudgeWay(m_group, JudgeNumber(operand),
                    [&](const TextScript::JudgeBlock*, int32_t, std::u16string_view label) {
                        AddTarget(from, label);
                    });
}

void LoopChecker::AddEdges(size_t from) {
    using namespace TextScript::kind;
    const TextScript::ScriptStateNode& n = *m_nodes[from];
    if (Waits(n.Kind()) || n.Kind() == kEnd) {
        return;
    }
    switch (n.Kind()) {
    case kJump:
        AddTarget(from, n.Arg(0));
        return;
    case kCompareJump:
        AddTarget(from, n.Arg(2));
        break;
    case kRandomJump: {
        // The first line of a run of exactly three chooses among the run's labels;
        // any other run stops with an error, and its later lines are never reached.
        if (n.Prev() && n.Prev()->Kind() == kRandomJump) {
            return;
        }
        std::vector<const TextScript::ScriptStateNode*> run;
        for (auto* r = &n; r && r->Kind() == kRandomJump && run.size() <= 3; r = r->Next()) {
            run.push_back(r);
        }
        if (run.size() == 3) {
            for (const auto* r : run) {
                AddTarget(from, r->Arg(0));
            }
        }
        return;
    }
    case kJudge:
        AddJudgeTargets(from, n.Arg(0));
        return;
    default:
        break;
    }
    if (n.Next()) {
        m_edges[from].push_back(from + 1);
    }
}

// Tarjan's algorithm, with an explicit stack: a script may have many thousand nodes.
void LoopChecker::FindComponents() {
    constexpr size_t kNone = SIZE_MAX;
    size_t count = m_nodes.size();
    std::vector<size_t> order(count, kNone), low(count, 0);
    std::vector<bool> onStack(count, false);
    std::vector<size_t> stack;
    std::vector<std::pair<size_t, size_t>> calls; // node, next edge to follow
    m_component.assign(count, kNone);
    size_t counter = 0;
    for (size_t root = 0; root < count; ++root) {
        if (order[root] != kNone) {
            continue;
        }
        calls.push_back({root, 0});
        while (!calls.empty()) {
            auto& [v, edge] = calls.back();
            if (edge == 0 && order[v] == kNone) {
                order[v] = low[v] = counter++;
                stack.push_back(v);
                onStack[v] = true;
            }
            if (edge < m_edges[v].size()) {
                size_t w = m_edges[v][edge++];
                if (order[w] == kNone) {
                    calls.push_back({w, 0});
                } else if (onStack[w]) {
                    low[v] = std::min(low[v], order[w]);
                }
                continue;
            }
            if (low[v] == order[v]) {
                size_t w = kNone;
                do {
                    w = stack.back();
                    stack.pop_back();
                    onStack[w] = false;
                    m_component[w] = m_components;
                } while (w != v);
                ++m_components;
            }
            size_t done = v;
            calls.pop_back();
            if (!calls.empty()) {
                size_t parent = calls.back().first;
                low[parent] = std::min(low[parent], low[done]);
            }
        }
    }
}

template <typename Report> void LoopChecker::ForEachLoop(Report&& report) {
    // A loop's way out is an edge that leaves its component.
    std::vector<bool> hasExit(m_components, false);
    for (size_t v = 0; v < m_nodes.size(); ++v) {
        for (size_t w : m_edges[v]) {
            hasExit[m_component[v]] = hasExit[m_component[v]] || m_component[w] != m_component[v];
        }
    }
    // Every loop goes back somewhere, and only jumps go back.
    for (size_t v = 0; v < m_nodes.size(); ++v) {
        size_t c = m_component[v];
        for (size_t w : m_edges[v]) {
            if (w <= v && m_component[w] == c) {
                report(*m_nodes[v], !hasExit[c]);
                break;
            }
        }
    }
}

class LabelChecker {
public:
    explicit LabelChecker(TextScript::ScriptStateGroup& group) : m_group(group) {}
    void CheckScript();
    void CheckLoops();
    void CheckTables();
    int Findings() const { return m_findings; }

private:
    void Check(std::u16string_view label, std::u16string_view where, int32_t line);
    void CheckChoiceRun(const TextScript::ScriptStateNode& first);
    void Report(std::u16string_view where, int32_t line, std::u16string_view message);

    TextScript::ScriptStateGroup& m_group;
    std::set<int32_t> m_misplaced; // label lines already reported
    int m_findings = 0;
};

void LabelChecker::Report(std::u16string_view where, int32_t line, std::u16string_view message) {
    std::printf("%s(%d): %s\n", Utf16ToUtf8(where).c_str(), line, Utf16ToUtf8(message).c_str());
    ++m_findings;
}

void LabelChecker::Check(std::u16string_view label, std::u16string_view where, int32_t line) {
    try {
        if (!TextScript::FindLabel(m_group, label)) {
            Report(where, line, Format(u"ラベルが見つかりません。[%s]", label));
        }
    } catch (const TextScript::ScriptError2& e) {
        // The error names the misplaced label's command by the compiler's numbering.
        const int32_t line = e.Line() > 1 ? e.Line() - 1 : 1;
        if (m_misplaced.insert(line).second) {
            Report(m_group.ScriptName(), line, e.Message());
        }
    }
}

void LabelChecker::CheckScript() {
    using namespace TextScript::kind;
    const std::u16string& name = m_group.ScriptName();
    for (TextScript::ScriptStateNode* n = m_group.First(); n; n = n->Next()) {
        switch (n->Kind()) {
        case kJump:
            Check(n->Arg(0), name, SourceLine(*n));
            break;
        case kCompareJump:
            Check(n->Arg(2), name, SourceLine(*n));
            break;
        case game_kind::kChoice:
            Check(n->Arg(0), name, SourceLine(*n));
            break;
        case kRandomJump:
            Check(n->Arg(0), name, SourceLine(*n));
            break;
        default:
            break;
        }
        CheckChoiceRun(*n);
        bool runStart =
            n->Kind() == kRandomJump && (!n->Prev() || n->Prev()->Kind() != kRandomJump);
        if (runStart) {
            int count = 0;
            for (auto* r = n; r && r->Kind() == kRandomJump; r = r->Next()) {
                ++count;
            }
            if (count != 3) {
                Report(name, SourceLine(*n), u"RJP: ジャンプ先を３つ指定してください。");
            }
        }
    }
}

// The game's choice panel has rows for three items: a longer run of .SEL lines shows its
// first three, and the labels of the rest cannot be reached from it.
void LabelChecker::CheckChoiceRun(const TextScript::ScriptStateNode& first) {
    using game_kind::kChoice;
    constexpr int kMaxItems = 3;
    if (first.Kind() != kChoice || (first.Prev() && first.Prev()->Kind() == kChoice)) {
        return;
    }
    int count = 0;
    for (const auto* n = &first; n && n->Kind() == kChoice; n = n->Next()) {
        ++count;
    }
    if (count > kMaxItems) {
        Report(m_group.ScriptName(), SourceLine(first),
               Format(u"warning: the choice here has %d .SEL lines; only the first %d are shown",
                      count, kMaxItems));
    }
}

void LabelChecker::CheckLoops() {
    LoopChecker loops(m_group);
    loops.ForEachLoop([&](const TextScript::ScriptStateNode& jump, bool endless) {
        Report(m_group.ScriptName(), SourceLine(jump),
               endless ? u"warning: endless loop: the jump on this line goes back, and no page "
                         u"wait, choice or ending lies on the way"
                       : u"warning: the jump on this line goes back with no page wait on the way; "
                         u"only its conditions end the loop");
    });
}

void LabelChecker::CheckTables() {
    for (size_t i = 0; i < m_group.Jumps().size(); ++i) {
        const std::u16string& label = m_group.Jumps()[i].label;
        if (!label.empty()) {
            Check(label, u"iv.txt", static_cast<int32_t>(i + 1));
        }
    }
    for (const TextScript::JudgeBlock& b : m_group.Judges()) {
        Check(b.label, u"iv.txt", b.line);
    }
}

} // namespace

int CheckCommand(const std::vector<std::string>& args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kCheckUsage, stdout);
        return kOk;
    }
    if (args.size() > 1 ||
        (!args.empty() && args[0].rfind("--", 0) == 0 && args[0].rfind("--game=", 0) != 0)) {
        std::fputs(kCheckUsage, stderr);
        return kUsage;
    }
    const std::string folder = GameFolderArgument(args);
    const GameArchives game = MountGame(folder);
    if (!game.script) {
        std::fprintf(stderr, "velmor-script: no script/data or script.saf in '%s'\n",
                     folder.c_str());
        return kFailed;
    }
    TextScript::ScriptStateGroup group;
    CompileGame(game.script.Get(), group);
    LabelChecker checker(group);
    checker.CheckScript();
    checker.CheckLoops();
    checker.CheckTables();
    int findings = checker.Findings();
    // A folder without the system archive holds scripts only: the engine cannot start it,
    // and only its scripts are checked.
    if (game.hasSystem) {
        findings += GameChecker(game, group).Run();
    } else {
        std::fprintf(stderr, "velmor-script: no system.saf in '%s': only the scripts are checked\n",
                     folder.c_str());
    }
    return findings > 0 ? kFailed : kOk;
}

} // namespace velmor::tool
