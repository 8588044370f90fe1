// Tab completion as the session offers it: command words, objects and menu
// items at the top level, and what a dialog or message box takes while one
// is open. A real host on an in-memory workspace with the example module;
// the lines come from a scripted source that asks for completions at the
// moment a person would press Tab. And the session's edge: the host core's
// CP936 messages reach the terminal converted once.
#include "Session.h"

#include <gtest/gtest.h>

#include "TextCodec.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace geo2d::shell {

using namespace geo2d::host;
namespace {

// Lines given one by one; before handing out line N it runs the hook for N,
// so that a test sees the session in the state that line meets.
class ScriptedSource : public LineSource {
public:
    explicit ScriptedSource(std::vector<std::string> lines) : m_lines(std::move(lines)) {}
    bool ReadLine(const std::string&, std::string* line) override {
        if (m_nLine >= static_cast<int>(m_lines.size())) return false;
        auto hook = hooks.find(m_nLine + 1);
        if (hook != hooks.end()) hook->second();
        *line = m_lines[static_cast<size_t>(m_nLine++)];
        return true;
    }
    int LineNumber() const override { return m_nLine; }
    bool Interactive() const override { return interactive; }
    std::string Name() const override { return "scripted"; }

    std::map<int, std::function<void()>> hooks;
    // As a terminal: the dialog is drawn again after every line.
    bool interactive = false;

private:
    std::vector<std::string> m_lines;
    int m_nLine = 0;
};

bool Has(const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

class SessionCompletion : public ::testing::Test {
protected:
    void SetUp() override {
        HostOptions options;
        options.inMemory = true;
        options.modules = {GEO2D_EXAMPLES_MODULE};
        std::string error;
        ASSERT_TRUE(host.Open(options, &error)) << error;
    }

    // Runs the lines in a quiet session; the hooks see it as it runs.
    int Run(ScriptedSource& source, Session** current) {
        SessionOptions quiet;
        quiet.quiet = true;
        Session session(host, source, quiet);
        *current = &session;
        int status = session.Run();
        *current = nullptr;
        return status;
    }

    WorkspaceHost host;
};

TEST_F(SessionCompletion, OffersCommandsObjectsAndMenuItems) {
    ScriptedSource source({u8"pick / 创建数据层", "click 1", "type Main roads", "ok", "# Tab here"});
    Session* session = nullptr;
    std::map<std::string, std::vector<std::string>> seen;
    source.hooks[5] = [&] {
        seen["top"] = session->Complete({});
        seen["pick"] = session->Complete({"pick"});
        seen["store"] = session->Complete({"store"});
        // The words before come split and unquoted, as the line buffer reads.
        seen["items of a layer"] = session->Complete({"pick", "/Main roads"});
        seen["items by id"] = session->Complete({"pick", "#1"});
        seen["items of nothing"] = session->Complete({"pick", "/Nope"});
        seen["after tree"] = session->Complete({"tree"});
        seen["after an item"] = session->Complete({"pick", "/", u8"重命名"});
    };
    ASSERT_EQ(Run(source, &session), 0);

    EXPECT_TRUE(Has(seen["top"], "pick"));
    EXPECT_TRUE(Has(seen["top"], "visible"));
    EXPECT_FALSE(Has(seen["top"], "click"));
    // Objects by path and by id; a name with a blank comes quoted, the way
    // the grammar reads it back.
    for (const char* key : {"pick", "store"}) {
        EXPECT_TRUE(Has(seen[key], "/")) << key;
        EXPECT_TRUE(Has(seen[key], "#1")) << key;
        EXPECT_TRUE(Has(seen[key], "\"/Main roads\"")) << key;
    }
    // A layer's menu items in UTF-8, commands only.
    for (const char* key : {"items of a layer", "items by id"}) {
        EXPECT_TRUE(Has(seen[key], u8"添加图层")) << key;
        EXPECT_TRUE(Has(seen[key], u8"删除图层")) << key;
        EXPECT_FALSE(Has(seen[key], u8"分隔符1")) << key;
    }
    EXPECT_TRUE(seen["items of nothing"].empty());
    EXPECT_TRUE(seen["after tree"].empty());
    EXPECT_TRUE(seen["after an item"].empty());
}

TEST_F(SessionCompletion, OffersWhatAnOpenDialogOrMessageBoxTakes) {
    ScriptedSource source({u8"pick / 创建数据层", "click 1", "type Roads", "ok", u8"pick /Roads 删除图层", "no"});
    Session* session = nullptr;
    std::vector<std::string> dialog, rows, keys, afterType, box, afterAnswer;
    source.hooks[2] = [&] {
        dialog = session->Complete({});
        rows = session->Complete({"click"});
        keys = session->Complete({"key"});
        afterType = session->Complete({"type"});
    };
    source.hooks[6] = [&] {
        box = session->Complete({});
        afterAnswer = session->Complete({"no"});
    };
    ASSERT_EQ(Run(source, &session), 0);

    EXPECT_TRUE(Has(dialog, "click"));
    EXPECT_TRUE(Has(dialog, "cancel"));
    EXPECT_FALSE(Has(dialog, "pick"));
    // The add-layer dialog lists the module's three layer types.
    EXPECT_EQ(rows, (std::vector<std::string>{"none", "1", "2", "3"}));
    EXPECT_EQ(keys, (std::vector<std::string>{"up", "down"}));
    EXPECT_TRUE(afterType.empty());
    EXPECT_TRUE(Has(box, "yes"));
    EXPECT_TRUE(Has(box, "no"));
    EXPECT_FALSE(Has(box, "click"));
    EXPECT_TRUE(afterAnswer.empty());
}

// The host core's texts are CP936, with the names of objects and the paths
// it was given inside them; they reach the terminal converted once, as
// typed.
TEST_F(SessionCompletion, NamesInTheCoresMessagesReachTheTerminalAsTyped) {
    ScriptedSource source({u8"pick / 创建数据层", "click 1", u8"type 道路", "ok", u8"menu /道路/桥"});
    Session* current = nullptr;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Run(source, &current), 2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(u8"scripted:5: error: no object at /道路/桥 (tree shows the objects)"), std::string::npos) << err;
}

// At a terminal the dialog is drawn after every line: `*` marks the row a
// click chose, which ok takes, and `>` the highlight that the arrow keys
// move without choosing, so ok after key down alone asks for a type.
TEST_F(SessionCompletion, TheDrawnDialogMarksTheChosenRowApartFromTheHighlight) {
    ScriptedSource source({u8"pick / 创建数据层", "key down", "ok", "ok", "click 2", "key up", "cancel"});
    source.interactive = true;
    Session session(host, source, SessionOptions());
    ::testing::internal::CaptureStdout();
    session.Run();
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string legend = u8"(* the chosen row, which ok takes; > the highlight,";
    std::vector<std::string> drawings;
    for (size_t from = 0, at; (at = out.find(legend, from)) != std::string::npos; from = at + legend.size())
        drawings.push_back(out.substr(from, at - from));
    ASSERT_EQ(drawings.size(), 5u) << out;
    const struct {
        const char* after;
        const char* row1;
        const char* row2;
    } expected[] = {
        {"opening", u8"│ 1 ", u8"│ 2 "},  {"key down", u8"│>1 ", u8"│ 2 "}, {"ok refused", u8"│>1 ", u8"│ 2 "},
        {"click 2", u8"│ 1 ", u8"│*2 "}, {"key up", u8"│>1 ", u8"│*2 "},
    };
    for (size_t i = 0; i < drawings.size(); ++i) {
        EXPECT_NE(drawings[i].find(expected[i].row1), std::string::npos) << expected[i].after << drawings[i];
        EXPECT_NE(drawings[i].find(expected[i].row2), std::string::npos) << expected[i].after << drawings[i];
    }
    EXPECT_NE(drawings[2].find(u8"请选择容器类型!"), std::string::npos) << drawings[2];
    // A description that fits is drawn whole, the blanks padding its column
    // cut without an ellipsis.
    EXPECT_NE(drawings[0].find(u8"│   类型名称       类型描述      │"), std::string::npos) << drawings[0];
    EXPECT_NE(drawings[0].find(u8"│ 3 注记图层       文字注记的图层│"), std::string::npos);
    EXPECT_NE(drawings[0].find(u8"│ 1 矢量图层       点、线、面要… │"), std::string::npos);
}

TEST(SessionEdge, PathsInTheCoresMessagesReachTheTerminalAsTyped) {
    WorkspaceHost other;
    HostOptions options;
    options.inMemory = true;
    options.modules = {u8"/没有/模块.so"};
    options.systemText = ToCp936OrEscaped;
    std::string error;
    ASSERT_FALSE(other.Open(options, &error));
    EXPECT_EQ(ToUtf8(error), u8"cannot find the module /没有/模块.so (looked for /没有/模块.so)");
}

}  // namespace
}  // namespace geo2d::shell
