// Where a compiled script and the variables live: nodes, argument cells, argument
// records, variable records and the stores' tree nodes come from the block heaps and
// go back to them.
#include "ScriptTestUtil.h"

#include "act/FixedHeap.h"

#include <gmock/gmock.h>

#include <array>

namespace velmor::TextScript::test {
namespace {

struct InUse {
    size_t nodes = BlocksInUse(NodeHeap());
    size_t cells = BlocksInUse(ArgumentCellHeap());
    size_t records = BlocksInUse(ArgumentHeap());
};

std::string Repeat(std::string_view line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += line;
    }
    return out;
}

class ScriptHeapTest : public ScriptTest {};

TEST_F(ScriptHeapTest, CompiledScriptTakesBlocksAndGivesThemBackWithTheGroup) {
    InUse before;
    // 9000 nodes and 18000 operands: more than one chunk of each heap.
    auto group = CompileUtf8(Repeat(".GRP BG01 FADE\n", 9000));
    ASSERT_EQ(group->Count(), 9001u);
    InUse during;
    EXPECT_GE(during.nodes - before.nodes, 9001u);
    EXPECT_GE(during.cells - before.cells, 18000u);
    EXPECT_GE(during.records - before.records, 18000u);
    EXPECT_GT(ChunkCount(NodeHeap()), 1u);
    EXPECT_GT(ChunkCount(ArgumentCellHeap()), 1u);
    EXPECT_EQ(Describe(*group->First()), "2 2 _ 0 [BG01|FADE]");
    EXPECT_EQ(Describe(*group->Last()->Prev()), "9001 2 _ 0 [BG01|FADE]");

    group.reset();
    InUse after;
    EXPECT_EQ(after.nodes, before.nodes);
    EXPECT_EQ(after.cells, before.cells);
    EXPECT_EQ(after.records, before.records);
    EXPECT_EQ(ChunkCount(NodeHeap()), 1u);
    EXPECT_EQ(ChunkCount(ArgumentCellHeap()), 1u);
    EXPECT_EQ(ChunkCount(ArgumentHeap()), 1u);
}

// Node classes of the game may be larger than a block, or keep their ScriptStateNode
// part away from the start of the object; each must be made and freed whole.
int g_alive = 0;

class CountedNode : public ScriptStateNode {
public:
    CountedNode(ScriptStateGroup* group, int32_t line) : ScriptStateNode(group, line) { ++g_alive; }
    ~CountedNode() override { --g_alive; }
};

class LargeNode : public CountedNode {
public:
    using CountedNode::CountedNode;

private:
    std::array<unsigned char, 200> m_payload{};
};

struct Tag {
    virtual ~Tag() = default;
    int64_t tag = 7;
};

class TaggedNode : public Tag, public ScriptStateNode {
public:
    TaggedNode(ScriptStateGroup* group, int32_t line) : ScriptStateNode(group, line) { ++g_alive; }
    ~TaggedNode() override { --g_alive; }
};

template <typename Node> class NodeGroup : public ScriptStateGroup {
public:
    NodePtr CreateNode() override { return MakeNode<Node>(); }
};

template <typename Node> void CompileWithNode(bool fitsBlock) {
    SCOPED_TRACE(sizeof(Node));
    InUse before;
    {
        NodeGroup<Node> group;
        Compile(group, Sjis("本文\n\n.PST A = 5\n.LAB X\n"), u"test.txt");
        EXPECT_EQ(g_alive, 5);
        EXPECT_EQ(BlocksInUse(NodeHeap()) > before.nodes, fitsBlock);
        EXPECT_THAT(Nodes(group),
                    ::testing::ElementsAre("2 1 _ 0 [本文]", "3 34 _ 1 []", "4 9 = 0 [A|5]",
                                           "5 5 _ 0 [X]", "5 0 _ 0 []"));
        EXPECT_EQ(group.Run(-1), ScriptAbort::None);
        EXPECT_EQ(EvaluateOperand(u"A", 0), 5);
    }
    EXPECT_EQ(g_alive, 0);
    EXPECT_EQ(BlocksInUse(NodeHeap()), before.nodes);
    EXPECT_EQ(BlocksInUse(ArgumentHeap()), before.records);
}

TEST_F(ScriptHeapTest, NodeClassesLargerThanABlockComeFromTheGeneralHeap) {
    static_assert(sizeof(CountedNode) <= kNodeBlockSize);
    static_assert(sizeof(LargeNode) > kNodeBlockSize);
    static_assert(sizeof(TaggedNode) > kNodeBlockSize);
    CompileWithNode<CountedNode>(true);
    CompileWithNode<LargeNode>(false);
    CompileWithNode<TaggedNode>(false);
}

TEST_F(ScriptHeapTest, ManyVariablesSetAndClearedLeaveOneChunk) {
    size_t before = BlocksInUse(VariableHeap());
    // 2 x 2600 records: more than a chunk of records and of tree nodes. Names share
    // the key of their first letter; 26 letters keep the searches short.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 2600; ++i) {
            std::string name = std::string(1, static_cast<char>('A' + i % 26)) + std::to_string(i);
            SetVariable(LiveVariables(), Utf8ToUtf16(name), i);
        }
        SnapshotVariables();
        EXPECT_EQ(BlocksInUse(VariableHeap()), before + 5200);
        EXPECT_GT(ChunkCount(VariableHeap()), 1u);
        ASSERT_NE(VariableStore::TreeHeap(), nullptr);
        EXPECT_GT(ChunkCount(VariableStore::TreeHeap()), 1u);
        EXPECT_EQ(FindVariable(SnapshotStore(), u"z2599")->value, 2599);
        ClearVariables(LiveVariables());
        ClearVariables(SnapshotStore());
        EXPECT_EQ(BlocksInUse(VariableHeap()), before);
        EXPECT_EQ(ChunkCount(VariableHeap()), 1u);
        EXPECT_EQ(BlocksInUse(VariableStore::TreeHeap()), 0u);
        EXPECT_EQ(ChunkCount(VariableStore::TreeHeap()), 1u);
    }
}

TEST_F(ScriptHeapTest, NamesOutliveTheStoreThatMadeThem) {
    SetVariable(LiveVariables(), u"Abc", 1);
    LiveVariables().InsertText(u"T", u"本文");
    SnapshotVariables();
    ClearVariables(LiveVariables());
    // The snapshot still holds the names and the text the live store made.
    std::vector<std::string> seen;
    for (const auto& [key, r] : SnapshotStore()) {
        seen.push_back(Utf16ToUtf8(r.name) + (r.type == VariableRecord::kText
                                                  ? "=" + Utf16ToUtf8(r.text)
                                                  : ":" + std::to_string(r.value)));
    }
    EXPECT_THAT(seen, ::testing::UnorderedElementsAre("Abc:1", "T=本文"));
    // The same name made again is one name, whichever store asks.
    SetVariable(LiveVariables(), u"Abc", 2);
    ClearVariables(SnapshotStore());
    EXPECT_EQ(Utf16ToUtf8(FindVariable(LiveVariables(), u"ABC")->name), "Abc");
    EXPECT_EQ(EvaluateOperand(u"abc", 0), 2);
}

} // namespace
} // namespace velmor::TextScript::test
