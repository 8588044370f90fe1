// The shell's grammar: each command form, quoting, the `type` text, and the
// errors a script stops on.
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <utility>

namespace geo2d::shell {
namespace {

// Each row lists every field it expects except count, so a parser that fills a field the command
// does not use fails as well.
TEST(CommandLine, ParsesEveryForm) {
    struct Case {
        std::string line;
        Verb verb;
        std::string object, item, text;
        // Stays 0 except for "click 2", where it is 2 and not 1: the parser keeps the user's
        // numbering.
        int row;
    };
    // Expected names are CP936 (this file's plain literals), lines UTF-8.
    const Case cases[] = {
        {"tree", Verb::Tree, "", "", "", 0},
        {"  # a comment", Verb::None, "", "", "", 0},
        {"", Verb::None, "", "", "", 0},
        {u8"menu /Roads", Verb::Menu, "/Roads", "", "", 0},
        {u8"pick / 创建数据层", Verb::Pick, "/", "创建数据层", "", 0},
        {u8"pick \"/My Roads/桥\" 3", Verb::Pick, "/My Roads/桥", "3", "", 0},
        {u8"pick #3 删除图层", Verb::Pick, "#3", "删除图层", "", 0},
        {"store", Verb::Store, "/", "", "", 0},
        {"store #2", Verb::Store, "#2", "", "", 0},
        {"visible", Verb::Visible, "", "", "", 0},
        {"modules", Verb::Modules, "", "", "", 0},
        {"types", Verb::Types, "", "", "", 0},
        {"click 2", Verb::Click, "", "", "", 2},
        {"click none", Verb::ClickNone, "", "", "", 0},
        {"key up", Verb::KeyUp, "", "", "", 0},
        {"key down", Verb::KeyDown, "", "", "", 0},
        {u8"type  Main roads  ", Verb::Type, "", "", "Main roads", 0},
        {u8"type \"   \"", Verb::Type, "", "", "   ", 0},
        {u8"type \"say \\\"hi\\\" \\\\ ok\"", Verb::Type, "", "", "say \"hi\" \\ ok", 0},
        {u8"type O'Brien; DROP TABLE %", Verb::Type, "", "", "O'Brien; DROP TABLE %", 0},
        {u8"type 道路", Verb::Type, "", "", "道路", 0},
        {"type", Verb::Type, "", "", "", 0},
        {"ok", Verb::Ok, "", "", "", 0},
        {"yes", Verb::Yes, "", "", "", 0},
        {"esc", Verb::Esc, "", "", "", 0},
    };
    for (const Case& c : cases) {
        // A fresh Command and error for each row, so nothing left by one line can make the next
        // one pass.
        Command command;
        std::string error;
        // Stops the whole test at the first refused line, since the fields of a failed parse mean
        // nothing. The comparisons below use EXPECT, so one run shows all the wrong fields of a
        // row.
        ASSERT_TRUE(ParseCommand(c.line, &command, &error)) << c.line << ": " << error;
        EXPECT_EQ(command.verb, c.verb) << c.line;
        EXPECT_EQ(command.object, c.object) << c.line;
        EXPECT_EQ(command.item, c.item) << c.line;
        EXPECT_EQ(command.text, c.text) << c.line;
        EXPECT_EQ(command.row, c.row) << c.line;
    }
}

// Each message is a fragment that must occur somewhere in the error, so the rest of the wording
// can change without touching this table.
TEST(CommandLine, RefusesWithAMessage) {
    struct Case {
        // A std::string and not a char pointer, because some rows hold a NUL byte that would end a
        // C string.
        std::string line;
        std::string message;
    };
    // The rows with a NUL give their length, or the constructor would stop at that byte: "type
    // ab", the NUL and "cd" make 7 + 1 + 2 = 10. The row starting with # shows that the NUL check
    // comes before the comment test. The quoted "type" row reaches ParseTypeText, since the split
    // has removed the quotes by then.
    const Case cases[] = {
        {"frobnicate /", "unknown command \"frobnicate\""},
        {"menu", "menu takes: OBJECT"},
        {"pick /", "pick takes: OBJECT ITEM"},
        {"click 0", "click takes"},
        {"click two", "click takes"},
        {"key left", "key takes: up or down"},
        {"tree now", "tree takes: no further words"},
        {u8"type \"open", "not closed"},
        {u8"type \"a\" b", "more after its closing quote"},
        {u8"menu \"/a\"b", "closing quote must end its word"},
        {u8"type 😀", "cannot be written in code page 936"},
        {u8"menu /😀", "U+1F600"},
        {u8"\"type\" x", "type without quotes"},
        {std::string("type ab\0cd", 10), "NUL byte (at column 8)"},
        {std::string("menu /a\0", 8), "NUL byte"},
        {std::string("# a\0", 4), "NUL byte"},
    };
    for (const Case& c : cases) {
        Command command;
        std::string error;
        EXPECT_FALSE(ParseCommand(c.line, &command, &error)) << c.line;
        // Prints the actual error, so a changed message can be read straight from the failure.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.line << " gave: " << error;
    }
}

// Covers count, which the table in ParsesEveryForm leaves out.
TEST(CommandLine, UndoAndRedoTakeAnOptionalCount) {
    // history takes no count, so its 1 is just the default from Command, the same value a bare
    // undo gets.
    const std::pair<std::string, std::pair<Verb, int>> good[] = {
        {"undo", {Verb::Undo, 1}},   {"undo 3", {Verb::Undo, 3}},     {"redo", {Verb::Redo, 1}},
        {"redo 12", {Verb::Redo, 12}}, {"history", {Verb::History, 1}},
    };
    for (const auto& [line, expected] : good) {
        Command command;
        std::string error;
        ASSERT_TRUE(ParseCommand(line, &command, &error)) << line << ": " << error;
        EXPECT_EQ(command.verb, expected.first) << line;
        EXPECT_EQ(command.count, expected.second) << line;
    }
    // Each line breaks a different rule: below 1, not digits, one word too many, a sign, and seven
    // digits where ParseRow takes at most six.
    for (const char* line : {"undo 0", "undo all", "redo 1 2", "undo -1", "undo 9999999"}) {
        Command command;
        std::string error;
        EXPECT_FALSE(ParseCommand(line, &command, &error)) << line;
        // The fragment leaves out the verb, which WrongCount puts in front, so it fits both undo
        // and redo.
        EXPECT_NE(error.find("takes: an optional number of commands"), std::string::npos) << line << ": " << error;
    }
    Command command;
    std::string error;
    // Refused by the table of one-word commands, which does not look at whether the extra word is
    // a number.
    EXPECT_FALSE(ParseCommand("history 3", &command, &error));
}

// Parses each line once and puts the same command to all three contexts, so a verb that slips into
// a place where it does not belong is caught too.
TEST(CommandLine, EachPlaceTakesItsOwnAnswers) {
    struct Case {
        std::string line;
        bool topLevel, dialog, messageBox;
    };
    // ok is the one answer shared by dialogs and message boxes. help and a comment fit everywhere,
    // because FitsContext lets them through before it looks at the context.
    const Case cases[] = {
        {"tree", true, false, false},       {"pick / 1", true, false, false}, {"click 1", false, true, false},
        {"type x", false, true, false},     {"ok", false, true, true},        {"yes", false, false, true},
        {"no", false, false, true},         {"help", true, true, true},       {"# note", true, true, true},
        {"undo 2", true, false, false},     {"redo", true, false, false},     {"history", true, false, false},
    };
    for (const Case& c : cases) {
        Command command;
        std::string error;
        ASSERT_TRUE(ParseCommand(c.line, &command, &error)) << c.line;
        EXPECT_EQ(FitsContext(command, Context::TopLevel, &error), c.topLevel) << c.line;
        EXPECT_EQ(FitsContext(command, Context::Dialog, &error), c.dialog) << c.line;
        EXPECT_EQ(FitsContext(command, Context::MessageBox, &error), c.messageBox) << c.line;
    }
    // The table checks only yes or no, so this part checks that a refusal also explains itself.
    Command yes;
    std::string error;
    ASSERT_TRUE(ParseCommand("yes", &yes, &error));
    EXPECT_FALSE(FitsContext(yes, Context::TopLevel, &error));
    EXPECT_NE(error.find("no dialog or message box is open"), std::string::npos);
}

}  // namespace
}  // namespace geo2d::shell
