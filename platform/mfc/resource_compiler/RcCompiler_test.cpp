// The resource compiler: what it makes of the subset, and the file, line
// and reason it gives for each kind of malformed script.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "RcCompiler.h"

namespace {

using geo2d::rc::Script;

// Scripts held in memory; the main one is "dir/main.rc".
struct Files {
    // Keys are the exact paths the compiler asks for, so an include named in "dir/main.rc" has to
    // be stored with its folder, as "dir/ids.h".
    std::map<std::string, std::string> files;
    geo2d::rc::FileReader Reader() const {
        // The reader holds a pointer to this Files, not a copy of the map, so it must not outlive
        // the object. In return, a script replaced in the map is what the next Compile reads.
        return [this](const std::string& path, std::string* content) {
            auto it = files.find(path);
            // A path not in the map reads as a file that cannot be opened, which is how the
            // "gone.h" case gets its error.
            if (it == files.end()) return false;
            *content = it->second;
            return true;
        };
    }
};

const char* const kHead = "#include \"ids.h\"\n#include <winres.h>\n#pragma code_page(65001)\n";

Files WithMain(const std::string& body) {
    Files f;
    f.files["dir/ids.h"] = "#pragma once\n#define IDD_ONE 100\n#define IDC_NAME 200\n";
    f.files["dir/main.rc"] = kHead + body;
    return f;
}

// Compiles one dialog that mixes macros, a condition, a comment over two lines and implied styles,
// then checks the resulting fields instead of any emitted text.
TEST(RcCompilerTest, CompilesTemplatesWithImpliedStylesAndConditions) {
    Files f = WithMain(
        "LANGUAGE LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED\n"
        "#define EXTRA WS_GROUP\n"
        "IDD_ONE DIALOGEX 1, 2, 100, 50\n"
        "CAPTION \"名\"\"字\"\n"  // "" is a quote
        "FONT 9, \"宋体\"\n"
        "BEGIN\n"
        "#ifdef EXTRA\n"
        "    EDITTEXT IDC_NAME, 1, 2, 30, 12, ES_AUTOHSCROLL | NOT WS_TABSTOP | EXTRA\n"
        "#else\n"
        "    EDITTEXT IDC_NAME, 1, 2, 30, 12\n"
        "#endif\n"
        "    /* a comment\n spanning lines */ CONTROL \"\", -1, BUTTON, BS_GROUPBOX, 0, 0, 10, 10, WS_EX_CLIENTEDGE\n"
        "END\n");
    Script script;
    geo2d::rc::Error error;
    ASSERT_TRUE(geo2d::rc::Compile("dir/main.rc", f.Reader(), &script, &error)) << error.Format();
    ASSERT_EQ(script.dialogs.size(), 1u);
    const geo2d::rc::Dialog& d = script.dialogs[0];
    EXPECT_EQ(d.id, 100u);
    // The primary language is 0x04 and the sublanguage 0x02, shifted left by ten bits: 0x0800 |
    // 0x04 = 0x0804.
    EXPECT_EQ(d.language, 0x0804);
    EXPECT_EQ(d.caption, "名\"字");
    // No STYLE: the default popup style, the caption's bar and the font flag.
    EXPECT_EQ(d.style, 0x80000000u | 0x00800000u | 0x00080000u | 0x00C00000u | 0x40u);
    // The FONT line gives a size and a face but no weight, so this is the default.
    EXPECT_EQ(d.fontWeight, 400);
    ASSERT_EQ(d.controls.size(), 2u);
    // EDITTEXT's implied WS_BORDER | WS_TABSTOP, the tab stop removed, WS_GROUP added.
    EXPECT_EQ(d.controls[0].style, 0x50000000u | 0x00800000u | 0x80u | 0x00020000u);
    EXPECT_EQ(d.controls[0].line, 11);
    EXPECT_EQ(d.controls[1].className, "Button");
    // CONTROL takes its style before the coordinates and the extended style after them, so
    // WS_EX_CLIENTEDGE must end up here and not in style.
    EXPECT_EQ(d.controls[1].exStyle, 0x200u);
    // The script comes first, then what it included. <winres.h> is not listed, and the compile
    // succeeds although the reader has no such file.
    EXPECT_EQ(script.files, (std::vector<std::string>{"dir/main.rc", "dir/ids.h"}));
}

struct BadScript {
    const char* name;
    std::string body;  // after the common head (3 lines)
    int line;
    // Matched as a part of the reported reason, so a case may leave out the rest of the message.
    const char* reason;
    // The cases below all keep this default: even when a reason points at dir/ids.h, the error
    // itself belongs to the main script.
    std::string file = "dir/main.rc";
};

// Ten macros, each four of the one before: 4^10 tokens from w9, at a depth
// of ten.
std::string WideMacros() {
    std::string out = "#define w0 1\n";
    for (int i = 1; i < 10; ++i) {
        const std::string before = "w" + std::to_string(i - 1);
        out += "#define w" + std::to_string(i) + " " + before + " " + before + " " + before + " " + before + "\n";
    }
    return out;
}

// Each case breaks one rule and is compiled on its own, so the first error found is the one under
// test.
TEST(RcCompilerTest, MalformedScriptsAreRefusedWithFileLineAndReason) {
    const std::string dialog = "IDD_ONE DIALOG 0, 0, 10, 10\nBEGIN\n";
    const BadScript cases[] = {
        {"missing comma", dialog + "    DEFPUSHBUTTON \"OK\" IDOK, 1, 2, 3, 4\nEND\n", 6, "expected ',' after the DEFPUSHBUTTON text, found 'IDOK'"},
        {"unknown statement", dialog + "    BUTTONX \"OK\", IDOK, 1, 2, 3, 4\nEND\n", 6, "unknown control statement 'BUTTONX'"},
        {"undefined style", dialog + "    EDITTEXT IDC_NAME, 1, 2, 3, 4, ES_NOPE\nEND\n", 6, "undefined symbol 'ES_NOPE'"},
        {"too many arguments", dialog + "    LTEXT \"a\", -1, 1, 2, 3, 4, 0, 0, 0\nEND\n", 6, "too many arguments to LTEXT"},
        {"unterminated string", dialog + "    LTEXT \"a, -1, 1, 2, 3, 4\nEND\n", 6, "unterminated string"},
        {"out of range", dialog + "    LTEXT \"a\", -1, 40000, 2, 3, 4\nEND\n", 6, "x 40000 is out of range"},
        {"duplicate control id", dialog + "    EDITTEXT IDC_NAME, 1, 2, 3, 4\n    EDITTEXT IDC_NAME, 1, 2, 3, 4\nEND\n", 7,
         "control id 200 used twice in dialog 100 (first at line 6)"},
        {"no END", dialog + "    LTEXT \"a\", -1, 1, 2, 3, 4\n", 4, "dialog 100 has no END"},
        {"DIALOG font weight", "IDD_ONE DIALOG 0, 0, 10, 10\nFONT 9, \"宋体\", 400\nBEGIN\nEND\n", 5, "weight, italic and charset need DIALOGEX"},
        {"duplicate dialog", dialog + "END\n" + dialog + "END\n", 7, "dialog 100 already defined at dir/main.rc:4"},
        {"named resource", "IDD_MISSING DIALOG 0, 0, 10, 10\nBEGIN\nEND\n", 4, "resource names must be numeric ids: 'IDD_MISSING' is not defined"},
        {"unsupported type", "IDD_ONE MENU\nBEGIN\nEND\n", 4, "unsupported resource type 'MENU'"},
        {"unknown directive", "#pragma pack(1)\n", 4, "unsupported pragma 'pack(1)'"},
        {"if without endif", "#ifdef _DEBUG\n", 4, "#if without #endif"},
        {"endif without if", "#endif\n", 4, "#endif without #if"},
        {"redefinition", "#define IDD_ONE 101\n", 4, "'IDD_ONE' redefined with a different value (first defined at dir/ids.h:2)"},
        {"missing include", "#include \"gone.h\"\n", 4, "cannot open include file 'gone.h'"},
        {"empty include", "#include \"\"\n", 4, "#include needs a file name"},
        {"empty system include", "#include <>\n", 4, "#include needs a file name"},
        {"not UTF-8", "// \xB4\xF2\xBF\xAA\nLANGUAGE 4, 2 \xB4\xF2\n", 5, "the text is not valid UTF-8"},
        {"unterminated comment", "/* never closed\n\n", 4, "unterminated comment"},
        {"wide macro in #if", "#define t t t\n#if t\n#endif\n", 5, "macro 't' expands to more than 65536 tokens"},
        {"wide macro in a statement", WideMacros() + "LANGUAGE w9, 2\n", 14, "macro 'w9' expands to more than 65536 tokens"},
        {"malformed redefinition", "#define N 1\n#define N 1c\n", 5, "malformed number '1c'"},
        {"self-referential macro", "#define s s\nLANGUAGE s, 2\n", 5, "macro 's' expands into itself"},
        {"translation", "1 VERSIONINFO\nFILEVERSION 1,0,0,0\nBEGIN\n BLOCK \"StringFileInfo\"\n BEGIN\n  BLOCK \"080404b0\"\n"
                        "  BEGIN\n   VALUE \"FileVersion\", \"1\"\n  END\n END\n BLOCK \"VarFileInfo\"\n BEGIN\n"
                        "  VALUE \"Translation\", 0x409, 1200\n END\nEND\n", 4,
         "the string block \"080404b0\" has no matching Translation (found 040904b0)"},
    };
    for (const BadScript& c : cases) {
        // Names the case in a failure's output, as all cases share the same assertions.
        SCOPED_TRACE(c.name);
        Files f = WithMain(c.body);
        Script script;
        geo2d::rc::Error error;
        ASSERT_FALSE(geo2d::rc::Compile("dir/main.rc", f.Reader(), &script, &error));
        EXPECT_EQ(error.file, c.file);
        EXPECT_EQ(error.line, c.line);
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.Format();
        // rfind with position 0 can match at the start alone, so this checks that the formatted
        // text begins with file and line.
        EXPECT_EQ(error.Format().rfind(c.file + ":" + std::to_string(c.line) + ": error: ", 0), 0u) << error.Format();
    }
}

TEST(RcCompilerTest, TextOutsideAsciiNeedsTheUtf8CodePageFirst) {
    Files f;
    f.files["a.rc"] = "LANGUAGE 4, 2\n1 DIALOG 0, 0, 1, 1\nCAPTION \"名\"\nBEGIN\nEND\n";
    Script script;
    geo2d::rc::Error error;
    ASSERT_FALSE(geo2d::rc::Compile("a.rc", f.Reader(), &script, &error));
    EXPECT_EQ(error.Format(), "a.rc:3: error: text outside ASCII before '#pragma code_page(65001)'");
    f.files["a.rc"] = "#pragma code_page(936)\n";
    ASSERT_FALSE(geo2d::rc::Compile("a.rc", f.Reader(), &script, &error));
    EXPECT_EQ(error.line, 1);
    EXPECT_NE(error.reason.find("must be UTF-8"), std::string::npos);
}

TEST(RcCompilerTest, TheEmittedTableKeepsTextsAsLiteralsAndEscapesTheRest) {
    // After C++ unescaping, the script's caption reads "a\\b""c\td", which stands for a,
    // backslash, b, quote, c, tab, d.
    Files f = WithMain("IDD_ONE DIALOGEX 0, 0, 10, 10\nCAPTION \"a\\\\b\"\"c\\td\"\nBEGIN\n    LTEXT \"确定\", -1, 1, 2, 3, 4\nEND\n");
    Script script;
    geo2d::rc::Error error;
    ASSERT_TRUE(geo2d::rc::Compile("dir/main.rc", f.Reader(), &script, &error)) << error.Format();
    std::string table = geo2d::rc::EmitTable(script, "main.rc", "/x/ResourceTable.h");
    EXPECT_NE(table.find("#include \"/x/ResourceTable.h\""), std::string::npos);
    // The tab is expected as a three-digit octal escape. Such an escape ends after three digits,
    // whereas a hexadecimal one would take the following d as a further digit.
    EXPECT_NE(table.find("\"a\\\\b\\\"c\\011d\""), std::string::npos) << table;
    // The style is WS_CHILD | WS_VISIBLE (0x50000000) with LTEXT's implied WS_GROUP (0x00020000).
    // The Chinese text must appear as it is, not escaped.
    EXPECT_NE(table.find("{\"LTEXT\", \"确定\", -1, \"Static\", 0x50020000u"), std::string::npos) << table;
    EXPECT_NE(table.find("RegisterModuleResources(&kTable)"), std::string::npos);
    // Make splits names at spaces, so the one in the output's path needs a backslash.
    EXPECT_EQ(geo2d::rc::EmitDepfile(script, "out dir/t.cpp"), "out\\ dir/t.cpp: dir/main.rc dir/ids.h\n");
}

}  // namespace
