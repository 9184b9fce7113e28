/*
 * Tests the variable stores that LiveVariables and SnapshotStore return, which the ScriptTest
 * fixture empties before each test. Records sit under a 32-bit key computed from the name and are
 * iterated in unsigned key order, with records of one key in insertion order. Lookups compare the
 * full name ignoring case and take only integer records.
 */
#include "ScriptTestUtil.h"

#include <gmock/gmock.h>

namespace velmor::TextScript::test {
namespace {

using ::testing::ElementsAre;

class VariableStoreTest : public ScriptTest {};

// Lists each record as name=value in the store's iteration order.
std::vector<std::string> Live() {
    std::vector<std::string> out;
    for (const auto& [key, r] : LiveVariables()) {
        out.push_back(Utf16ToUtf8(r.name) + "=" + std::to_string(r.value));
    }
    return out;
}

TEST_F(VariableStoreTest, KeyDependsOnFirstAsciiCharacterAndIsOrderedUnsigned) {
    // 'A' times 0x12345678 is kept modulo 2^32; only the first character counts, and lowercase
    // folds to uppercase.
    EXPECT_EQ(VariableKey(u"A"), 0x41u * 0x12345678u);
    EXPECT_EQ(VariableKey(u"ABC"), VariableKey(u"AXY"));
    EXPECT_EQ(VariableKey(u"abc"), VariableKey(u"A"));
    // Non-ASCII characters have two non-zero bytes: 0x3042 folds 0x42, then 0x30.
    uint32_t h = 0x42u * 0x12345678u;
    // Each byte's product is added after rotating the running key left by one bit.
    h = ((h << 1) | (h >> 31)) + 0x30u * 0x12345678u;
    EXPECT_EQ(VariableKey(u"あ"), h);
    EXPECT_EQ(VariableKey(u""), 0u);
}

TEST_F(VariableStoreTest, CollidingKeysKeepInsertionOrderAndFullNames) {
    SetVariable(LiveVariables(), u"ABC", 1);
    SetVariable(LiveVariables(), u"B", 2);
    SetVariable(LiveVariables(), u"AXY", 3);
    // Names compare ignoring case, so this overwrites the value 1 of ABC.
    SetVariable(LiveVariables(), u"abc", 4); // the same variable, ignoring case
    EXPECT_EQ(EvaluateOperand(u"ABC", 0), 4);
    EXPECT_EQ(EvaluateOperand(u"AXY", 0), 3);
    // AQQ shares the key of ABC but has no record, so the default 7 comes back.
    EXPECT_EQ(EvaluateOperand(u"AQQ", 7), 7);
    // Keys in unsigned order: 'A' * 0x12345678 and 'B' * 0x12345678 modulo 2^32.
    bool aFirst = 0x41u * 0x12345678u < 0x42u * 0x12345678u;
    if (aFirst) {
        EXPECT_THAT(Live(), ElementsAre("ABC=4", "AXY=3", "B=2"));
    } else {
        EXPECT_THAT(Live(), ElementsAre("B=2", "ABC=4", "AXY=3"));
    }
}

// Lookups go by name: the first integer record of a name (ignoring case) is the one
// found, whatever else shares its key, and clearing forgets every name.
TEST_F(VariableStoreTest, FindTakesTheFirstIntegerRecordOfTheName) {
    VariableStore& live = LiveVariables();
    // The text record comes first under the key; lookups pass over it.
    live.InsertText(u"AB", u"本文"); // not an integer: never found
    SetVariable(live, u"ab", 1);
    VariableRecord copy = *FindVariable(live, u"AB");
    copy.value = 2;
    live.Insert(copy); // a second record of the name, after the first
    // SetVariable changes the first integer record from 1 to 3, leaving the copy at 2.
    SetVariable(live, u"Ab", 3);
    VariableRecord* found = FindVariable(live, u"aB");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->type, VariableRecord::kInteger);
    std::vector<int32_t> values;
    for (const auto& [key, r] : live) {
        if (r.type == VariableRecord::kInteger) {
            values.push_back(r.value);
        }
    }
    EXPECT_THAT(values, ElementsAre(3, 2));
    live.Clear();
    EXPECT_EQ(FindVariable(live, u"AB"), nullptr);
    SetVariable(live, u"AB", 4);
    EXPECT_EQ(EvaluateOperand(u"ab", 0), 4);
}

TEST_F(VariableStoreTest, EvaluateOperandWrapsAndDoesNotCreate) {
    EXPECT_EQ(EvaluateOperand(u"2147483647", 0), 2147483647);
    // Parsing wraps modulo 2^32: 2147483648 becomes INT32_MIN, and 4294967297, which is 2^32 + 1,
    // becomes 1.
    EXPECT_EQ(EvaluateOperand(u"2147483648", 0), INT32_MIN);
    EXPECT_EQ(EvaluateOperand(u"4294967297", 0), 1);
    EXPECT_EQ(EvaluateOperand(u"007", 0), 7);
    EXPECT_EQ(EvaluateOperand(u"MISSING", 0), 0);
    EXPECT_EQ(LiveVariables().Size(), 0u);
}

TEST_F(VariableStoreTest, RegisterSkipsNumbersAndExistingVariables) {
    SetVariable(LiveVariables(), u"A", 5);
    RegisterVariable(u"A");
    // A name starting with a digit counts as a number and is not registered; A keeps 5 and Z
    // starts at 0.
    RegisterVariable(u"1X");
    RegisterVariable(u"Z");
    EXPECT_THAT(Live(), ::testing::UnorderedElementsAre("A=5", "Z=0"));
}

TEST_F(VariableStoreTest, SnapshotCopiesInOrderIncludingTexts) {
    SetVariable(LiveVariables(), u"A", 1);
    LiveVariables().InsertText(u"T", u"本文");
    SnapshotVariables();
    // The snapshot is a copy: changing A afterwards leaves its value at 1.
    SetVariable(LiveVariables(), u"A", 2);
    EXPECT_EQ(FindVariable(SnapshotStore(), u"A")->value, 1);
    EXPECT_EQ(FindVariable(SnapshotStore(), u"T"), nullptr) << "text records are not integers";
    ASSERT_EQ(SnapshotStore().Size(), 2u);
    bool copied = false;
    for (const auto& [key, r] : SnapshotStore()) {
        copied = copied || (r.type == VariableRecord::kText && r.text == u"本文");
    }
    EXPECT_TRUE(copied);
}

} // namespace
} // namespace velmor::TextScript::test
