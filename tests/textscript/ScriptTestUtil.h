// Helpers of the script tests: scripts written in UTF-8 here and fed to the compiler
// as the Shift-JIS bytes the game's files hold.
#pragma once

#include "lib/Text.h"
#include "misc/Error.h"
#include "textscript/JumpTables.h"
#include "textscript/ScriptCompiler.h"
#include "textscript/ScriptStateGroup.h"
#include "textscript/VariableStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velmor::TextScript::test {

inline std::string Sjis(std::string_view utf8) {
    return Utf16ToCp932(Utf8ToUtf16(utf8)).value();
}

inline std::unique_ptr<ScriptStateGroup> CompileUtf8(std::string_view utf8,
                                                     std::string_view iv = "") {
    auto group = std::make_unique<ScriptStateGroup>();
    ReadJumpTables(*group, Sjis(iv), u"iv.txt");
    Compile(*group, Sjis(utf8), u"test.txt");
    return group;
}

// The error that compiling (or reading "iv.txt") raises, as "LINE: MESSAGE" in UTF-8.
template <typename F> std::string RaisedError(F&& f) {
    try {
        f();
    } catch (const ExceptionHandleT& e) {
        return std::to_string(e.Line()) + ": " + Utf16ToUtf8(e.Message());
    }
    return "(nothing raised)";
}

inline std::string CompileError(std::string_view utf8) {
    return RaisedError([&] {
        ScriptStateGroup group;
        Compile(group, Sjis(utf8), u"test.txt");
    });
}

// One node as "LINE KIND OP PAGE [ARG|ARG]", the operator as a character or "-".
inline std::string Describe(const ScriptStateNode& n) {
    std::string s = std::to_string(n.Line()) + " " + std::to_string(n.Kind()) + " " +
                    (n.Op() ? std::string(1, static_cast<char>(n.Op())) : "_") + " " +
                    std::to_string(n.Page()) + " [";
    for (size_t i = 0; i < n.ArgCount(); ++i) {
        s += (i ? "|" : "") + Utf16ToUtf8(n.Arg(i));
    }
    return s + "]";
}

inline std::vector<std::string> Nodes(const ScriptStateGroup& group) {
    std::vector<std::string> out;
    for (const ScriptStateNode* n = group.First(); n; n = n->Next()) {
        out.push_back(Describe(*n));
    }
    return out;
}

// Every test starts from empty stores and a quiet run state.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearVariables(LiveVariables());
        ClearVariables(SnapshotStore());
    }
};

} // namespace velmor::TextScript::test
