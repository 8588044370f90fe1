// The resource compiler: preprocessing, tokens, the statements of the
// subset, and the emitted C++ table. Errors are raised as CompileError at
// the place they are found and turned into an Error by Compile.
#include "RcCompiler.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

namespace geo2d::rc {
namespace {

// Thrown by Fail from any depth of the preprocessor or the parser and caught in Compile alone. A
// line of 0 stands for a place without a line, such as a script that cannot be opened.
struct CompileError {
    std::string file;
    int line;
    std::string reason;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& reason) {
    throw CompileError{file, line, reason};
}

// ---------------------------------------------------------------------------
// Symbols the platform's own headers give a script (<winres.h> and the
// headers it stands for).

struct Builtin {
    // Include turns these pairs into ordinary macros when a script names a platform header.
    const char* name;
    std::uint32_t value;
};

const Builtin kPlatformSymbols[] = {
    {"IDOK", 1}, {"IDCANCEL", 2}, {"IDABORT", 3}, {"IDRETRY", 4}, {"IDIGNORE", 5},
    {"IDYES", 6}, {"IDNO", 7}, {"IDC_STATIC", 0xFFFFFFFFu},
    {"LANG_NEUTRAL", 0x00}, {"LANG_CHINESE", 0x04}, {"LANG_ENGLISH", 0x09},
    {"SUBLANG_NEUTRAL", 0x00}, {"SUBLANG_DEFAULT", 0x01}, {"SUBLANG_CHINESE_SIMPLIFIED", 0x02},
    {"SUBLANG_ENGLISH_US", 0x01},
    {"WS_OVERLAPPED", 0x00000000u}, {"WS_POPUP", 0x80000000u}, {"WS_CHILD", 0x40000000u},
    {"WS_VISIBLE", 0x10000000u}, {"WS_DISABLED", 0x08000000u}, {"WS_CLIPSIBLINGS", 0x04000000u},
    {"WS_CAPTION", 0x00C00000u}, {"WS_BORDER", 0x00800000u}, {"WS_DLGFRAME", 0x00400000u},
    {"WS_VSCROLL", 0x00200000u}, {"WS_HSCROLL", 0x00100000u}, {"WS_SYSMENU", 0x00080000u},
    {"WS_THICKFRAME", 0x00040000u}, {"WS_GROUP", 0x00020000u}, {"WS_TABSTOP", 0x00010000u},
    {"WS_EX_DLGMODALFRAME", 0x1}, {"WS_EX_CLIENTEDGE", 0x200}, {"WS_EX_STATICEDGE", 0x20000},
    {"DS_SETFONT", 0x40}, {"DS_MODALFRAME", 0x80}, {"DS_FIXEDSYS", 0x8}, {"DS_CENTER", 0x800},
    {"DS_SHELLFONT", 0x48},
    {"BS_PUSHBUTTON", 0x0}, {"BS_DEFPUSHBUTTON", 0x1}, {"BS_CHECKBOX", 0x2},
    {"BS_AUTOCHECKBOX", 0x3}, {"BS_GROUPBOX", 0x7},
    {"ES_LEFT", 0x0}, {"ES_MULTILINE", 0x4}, {"ES_AUTOHSCROLL", 0x80}, {"ES_READONLY", 0x800},
    {"SS_LEFT", 0x0}, {"SS_CENTER", 0x1}, {"SS_RIGHT", 0x2},
    {"LVS_ICON", 0x0}, {"LVS_REPORT", 0x1}, {"LVS_SMALLICON", 0x2}, {"LVS_LIST", 0x3},
    {"LVS_SINGLESEL", 0x4}, {"LVS_SHOWSELALWAYS", 0x8}, {"LVS_SORTASCENDING", 0x10},
    {"LVS_SORTDESCENDING", 0x20}, {"LVS_NOSORTHEADER", 0x8000},
    {"VS_VERSION_INFO", 1}, {"VS_FFI_FILEFLAGSMASK", 0x3F}, {"VS_FF_DEBUG", 0x1},
    {"VS_FF_PRERELEASE", 0x2}, {"VOS_NT", 0x40000}, {"VOS__WINDOWS32", 0x4},
    {"VOS_NT_WINDOWS32", 0x40004}, {"VFT_UNKNOWN", 0}, {"VFT_APP", 1}, {"VFT_DLL", 2},
    {"VFT2_UNKNOWN", 0},
};

const char* const kPlatformHeaders[] = {"winres.h", "winresrc.h", "afxres.h", "windows.h",
                                        "winuser.h", "commctrl.h", "winver.h"};

// Compares the last path component without regard to case, with either slash as separator:
// "sdk\WinRes.h" is cut to "WinRes.h", lowered to "winres.h" and found. Folders in the name play
// no part.
bool IsPlatformHeader(const std::string& name) {
    std::string base = name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
    for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* header : kPlatformHeaders)
        if (base == header) return true;
    return false;
}

// Lets keywords match in any case. The cast to unsigned char is needed because toupper is
// undefined for negative values, which bytes of UTF-8 text can be where char is signed.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Keeps the trailing slash so that the result can be put straight in front of a file name:
// "res/app.rc" gives "res/", and "app.rc" gives an empty string.
std::string DirectoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---------------------------------------------------------------------------
// Tokens.

enum class TokenKind { Identifier, Number, String, Punct, End };

// The file and line are those of the use in the script even for a token that came out of a macro,
// because expansion tokenizes the macro's value with the place of the token it replaces.
struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;         // identifier, punctuation, or the string's bytes
    std::uint64_t value = 0;  // numbers
    std::string written;      // the macro name this token was expanded from, as written
    std::string file;
    int line = 0;
};

// What one use of a macro may expand to: depth alone does not bound it,
// since "#define t t t" doubles the tokens at every level.
constexpr size_t kMaxExpandedTokens = 1 << 16;

// used: the macro as the script used it, which the expansion came from.
[[noreturn]] void TooLarge(const Token& token, const std::string& used) {
    Fail(token.file, token.line,
         "macro '" + used + "' expands to more than " + std::to_string(kMaxExpandedTokens) + " tokens");
}

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Splits one preprocessed line into tokens.
void Tokenize(const std::string& text, const std::string& file, int line, std::vector<Token>* out) {
    // Works on one logical line at a time, appending to out, so a string or number cannot run on
    // into the next line. Each branch below must move i forward, or the loop would not end.
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        Token token;
        token.file = file;
        token.line = line;
        if (IsIdentStart(c)) {
            size_t start = i;
            while (i < text.size() && IsIdentChar(text[i])) ++i;
            token.kind = TokenKind::Identifier;
            token.text = text.substr(start, i - start);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t start = i;
            int base = 10;
            // Only the 0x prefix changes the base. It is skipped here, and a bare "0x" is caught
            // below because no digit follows it.
            if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
                base = 16;
                i += 2;
            }
            std::uint64_t value = 0;
            size_t digits = 0;
            while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) {
                char d = text[i];
                int digit = std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : std::tolower(d) - 'a' + 10;
                // The loop accepts hex digits in both bases, so a letter in a decimal number stops
                // it here. For "12AB" the value is 12 and the identifier check after the suffixes
                // then refuses the "A".
                if (digit >= base) break;
                value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
                // Tested after every digit, so the 64-bit value never exceeds 16 times the 32-bit
                // maximum plus 15 and cannot wrap. 4294967295 passes; 4294967296 fails on its last
                // digit.
                if (value > 0xFFFFFFFFull) Fail(file, line, "number " + text.substr(start, i - start + 1) + "... does not fit in 32 bits");
                ++i;
                ++digits;
            }
            if (digits == 0) Fail(file, line, "malformed number '" + text.substr(start, i - start) + "'");
            while (i < text.size() && (text[i] == 'L' || text[i] == 'l' || text[i] == 'U' || text[i] == 'u')) ++i;
            // Suffix letters are dropped before this test, so "10UL" is 10 while "10x" is an error
            // rather than a number followed by a name.
            if (i < text.size() && IsIdentChar(text[i]))
                Fail(file, line, "malformed number '" + text.substr(start, i - start + 1) + "'");
            token.kind = TokenKind::Number;
            token.value = value;
            token.text = text.substr(start, i - start);
        } else if (c == '"') {
            ++i;
            std::string bytes;
            bool closed = false;
            while (i < text.size()) {
                char s = text[i];
                if (s == '"') {
                    // A doubled quote is one quote inside the string, so both characters are
                    // consumed and the string stays open: "a""b" holds a"b.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        bytes += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                if (s == '\\') {
                    // A backslash as the last character has nothing to escape. Leaving the loop
                    // with closed still false reports it as an unterminated string.
                    if (i + 1 >= text.size()) break;
                    char e = text[i + 1];
                    switch (e) {
                        case 'n': bytes += '\n'; break;
                        case 't': bytes += '\t'; break;
                        case 'r': bytes += '\r'; break;
                        case 'a': bytes += '\a'; break;
                        case '\\': bytes += '\\'; break;
                        default:
                            Fail(file, line, std::string("unsupported escape '\\") + e +
                                                 "' in a string (write \"\" for a quote)");
                    }
                    i += 2;
                    continue;
                }
                bytes += s;
                ++i;
            }
            if (!closed) Fail(file, line, "unterminated string");
            token.kind = TokenKind::String;
            token.text = bytes;
        } else {
            static const char* const kTwoChar[] = {"<<", ">>", "<=", ">=", "==", "!=", "&&", "||"};
            token.kind = TokenKind::Punct;
            // Starts as the single character and is replaced when a two-character operator begins
            // at the same place, so "<<" is one token and not two. A lone "=" is in neither list
            // and is refused.
            token.text = std::string(1, c);
            for (const char* two : kTwoChar)
                if (text.compare(i, 2, two) == 0) token.text = two;
            static const std::string kSingles = ",|&+-~()!*/%<>^?:{}";
            if (token.text.size() == 1 && kSingles.find(c) == std::string::npos)
                Fail(file, line, std::string("unexpected character '") + c + "'");
            // Moves by the length of the operator chosen, one or two characters.
            i += token.text.size();
        }
        out->push_back(token);
    }
}

// ---------------------------------------------------------------------------
// Preprocessing.

struct Macro {
    // The value is kept as text and tokenized at each use. A line of 0 marks a macro defined by
    // the compiler itself, which Define then reports by its origin alone.
    std::string value;
    std::string file;
    int line = 0;
};

// A line of the script that survived the conditionals, with comments removed and continuations
// joined but macros not yet expanded. The line number is that of its first physical line.
struct SourceLine {
    std::string file;
    int line;
    std::string text;
};

// Checks that text is UTF-8; answers whether it holds any byte above 0x7F.
bool CheckUtf8(const std::string& text, const std::string& file, int line) {
    bool wide = false;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The sequence length follows from the top bits of the lead byte: 0x41 gives 1, 0xC3 gives
        // 2, 0xE4 gives 3. A continuation byte such as 0x80 in lead position gives 0, which is
        // refused.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The length is checked against the end of the text before the continuation bytes are
        // read, so a sequence cut off at the end of the line is not read past.
        if (length == 0 || i + length > text.size()) Fail(file, line, "the text is not valid UTF-8");
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) Fail(file, line, "the text is not valid UTF-8");
        wide = wide || length > 1;
        i += length;
    }
    return wide;
}

// Runs the directives of the script and the files it includes, in order, and leaves the surviving
// script lines and the macro table for Parser. The state is shared by nested files: a macro or a
// code page set in a header holds for the rest of the run.
class Preprocessor {
public:
    // Keeps a reference to reader, which must therefore outlive this object. The two macros are
    // defined before any line is read so that conditionals can test them from the start.
    explicit Preprocessor(const FileReader& reader) : m_reader(reader) {
        Define("RC_INVOKED", "1", "<built-in>", 0);
        Define("_WIN32", "1", "<built-in>", 0);
    }

    // Reads one file and processes it; Include calls back into it for nested ones. An empty from
    // marks the script itself, which has no including line to blame, so a failure is reported on
    // the path.
    void Run(const std::string& path, bool isHeader, const std::string& from, int fromLine) {
        std::string content;
        if (!m_reader(path, &content)) {
            if (from.empty()) Fail(path, 0, "cannot open the script");
            Fail(from, fromLine, "cannot open include file '" + path + "'");
        }
        if (m_depth > 16) Fail(from, fromLine, "includes nested too deeply");
        if (m_once.count(path)) return;
        ++m_depth;
        // Recorded before processing, which puts the script first in the list. Parser relies on
        // that when no line survives and it needs a file name for its end token.
        m_files.push_back(path);
        ProcessFile(path, StripComments(content, path), isHeader);
        --m_depth;
    }

    const std::vector<SourceLine>& Lines() const { return m_lines; }
    const std::map<std::string, Macro>& Macros() const { return m_macros; }
    const std::vector<std::string>& Files() const { return m_files; }

private:
    // One open #if group. The active flag already includes the state of the enclosing groups, so
    // looking at the innermost entry is enough to decide whether a line counts.
    struct Conditional {
        bool active;       // this branch's lines count
        bool taken;        // some branch of the group was active
        bool parentActive;
        bool sawElse;
        int line;
    };

    // Removes // and /* */ comments outside strings, keeping the line breaks.
    static std::string StripComments(const std::string& text, const std::string& file) {
        std::string out;
        bool inString = false;
        int line = 1;
        int commentLine = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (c == '\n') {
                ++line;
                // A string ends with its line, so an unclosed quote cannot hide the comments on
                // the lines that follow. The tokenizer reports the quote itself later.
                inString = false;
            }
            if (inString) {
                out += c;
                if (c == '"') inString = false;
                continue;
            }
            if (c == '"') {
                inString = true;
                out += c;
            } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
                while (i < text.size() && text[i] != '\n') ++i;
                // The inner loop stops on the line break and the outer loop steps over it, so it
                // has to be written and counted here.
                if (i < text.size()) {
                    out += '\n';
                    ++line;
                }
            } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
                // The opening line is remembered because an unterminated comment is noticed only
                // at the end of the text, far from its cause.
                commentLine = line;
                i += 2;
                while (i < text.size() && !(text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/')) {
                    if (text[i] == '\n') {
                        out += '\n';
                        ++line;
                    }
                    ++i;
                }
                if (i >= text.size()) Fail(file, commentLine, "unterminated comment");
                // This steps over the star, and the increment of the outer loop over the slash.
                ++i;
                out += ' ';
            } else {
                out += c;
            }
        }
        return out;
    }

    // Outside any conditional all lines count.
    bool Active() const { return m_conditionals.empty() || m_conditionals.back().active; }

    void ProcessFile(const std::string& path, const std::string& text, bool isHeader) {
        // The stack is shared with the including file, which may have groups open around the
        // #include. Only groups opened beyond this depth belong to this file and must be closed in
        // it.
        size_t depthAtStart = m_conditionals.size();
        std::istringstream in(text);
        std::string raw;
        int line = 0;
        while (std::getline(in, raw)) {
            ++line;
            // The carriage return has to go before the test for a trailing backslash, or a
            // continued line in a file with CRLF endings would not be recognised.
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();
            int firstLine = line;
            std::string logical = raw;
            // Joins continued lines into one logical line. The line counter moves on with each
            // part read, while firstLine keeps the place that errors report.
            while (!logical.empty() && logical.back() == '\\' && std::getline(in, raw)) {
                ++line;
                if (!raw.empty() && raw.back() == '\r') raw.pop_back();
                logical.pop_back();
                logical += raw;
            }
            size_t start = logical.find_first_not_of(" \t");
            if (start != std::string::npos && logical[start] == '#') {
                // Directives are handled even in skipped regions and in headers; Directive decides
                // for itself which of them take effect.
                Directive(logical.substr(start + 1), path, firstLine);
                continue;
            }
            // An included file gives its directives only. The C declarations of a resource header
            // would otherwise reach Parser as resource statements.
            if (!Active() || isHeader) continue;
            if (CheckUtf8(logical, path, firstLine) && !m_utf8)
                Fail(path, firstLine, "text outside ASCII before '#pragma code_page(65001)'");
            m_lines.push_back({path, firstLine, logical});
        }
        if (m_conditionals.size() > depthAtStart)
            Fail(path, m_conditionals.back().line, "#if without #endif");
    }

    void Directive(const std::string& body, const std::string& file, int line) {
        size_t i = body.find_first_not_of(" \t");
        // A "#" alone on its line is allowed and does nothing.
        if (i == std::string::npos) return;
        size_t end = i;
        while (end < body.size() && IsIdentChar(body[end])) ++end;
        std::string name = body.substr(i, end - i);
        std::string rest = body.substr(end);
        size_t r = rest.find_first_not_of(" \t");
        rest = r == std::string::npos ? std::string() : rest.substr(r);
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();

        // The conditional directives are handled before the test for an inactive region, because
        // nesting must be followed there too: otherwise an inner #endif would close the outer
        // group.
        if (name == "if" || name == "ifdef" || name == "ifndef") {
            bool parentActive = Active();
            bool value = false;
            // In a skipped region the condition is not evaluated, so a malformed one there raises
            // no error. The group is still pushed, with its active flag false.
            if (parentActive) {
                if (name == "if") value = Evaluate(rest, file, line) != 0;
                else value = (m_macros.count(MacroName(rest, file, line)) != 0) == (name == "ifdef");
            }
            m_conditionals.push_back({parentActive && value, value, parentActive, false, line});
        } else if (name == "elif") {
            if (m_conditionals.empty()) Fail(file, line, "#elif without #if");
            Conditional& c = m_conditionals.back();
            if (c.sawElse) Fail(file, line, "#elif after #else");
            // Evaluated only while no earlier branch was chosen. After "#if 1", an "#elif 1/0" is
            // passed over without the division being looked at.
            bool value = c.parentActive && !c.taken && Evaluate(rest, file, line) != 0;
            c.active = value;
            c.taken = c.taken || value;
        } else if (name == "else") {
            if (m_conditionals.empty()) Fail(file, line, "#else without #if");
            Conditional& c = m_conditionals.back();
            if (c.sawElse) Fail(file, line, "#else after #else");
            c.sawElse = true;
            // Computed before taken is set on the next line; in the other order an #else could not
            // become active.
            c.active = c.parentActive && !c.taken;
            c.taken = true;
        } else if (name == "endif") {
            if (m_conditionals.empty()) Fail(file, line, "#endif without #if");
            m_conditionals.pop_back();
        } else if (!Active()) {
            // Everything below has an effect or can fail, so a skipped region must not get that
            // far. An #error or an unknown directive inside it is ignored.
            return;
        } else if (name == "include") {
            Include(rest, file, line);
        } else if (name == "define") {
            size_t n = 0;
            while (n < rest.size() && IsIdentChar(rest[n])) ++n;
            if (n == 0 || !IsIdentStart(rest[0])) Fail(file, line, "#define needs a name");
            // Only a parenthesis directly after the name makes a macro function-like. "#define N
            // (1)" has a space there and is an ordinary macro with the value "(1)".
            if (n < rest.size() && rest[n] == '(') Fail(file, line, "function-like macros are not supported");
            std::string value = rest.substr(n);
            size_t v = value.find_first_not_of(" \t");
            Define(rest.substr(0, n), v == std::string::npos ? std::string() : value.substr(v), file, line);
        } else if (name == "undef") {
            m_macros.erase(MacroName(rest, file, line));
        } else if (name == "pragma") {
            Pragma(rest, file, line);
        } else if (name == "error") {
            Fail(file, line, "#error " + rest);
        } else {
            Fail(file, line, "unknown directive '#" + name + "'");
        }
    }

    // For directives that take exactly one name: an empty rest, a leading digit or anything after
    // the name is an error, so "#ifdef A B" is refused.
    static std::string MacroName(const std::string& rest, const std::string& file, int line) {
        size_t n = 0;
        while (n < rest.size() && IsIdentChar(rest[n])) ++n;
        if (n == 0 || !IsIdentStart(rest[0]) || rest.find_first_not_of(" \t", n) != std::string::npos)
            Fail(file, line, "expected one macro name, found '" + rest + "'");
        return rest.substr(0, n);
    }

    void Include(const std::string& rest, const std::string& file, int line) {
        if (rest.size() < 2 || !((rest.front() == '"' && rest.back() == '"') || (rest.front() == '<' && rest.back() == '>')))
            Fail(file, line, "#include needs \"file\" or <file>");
        std::string name = rest.substr(1, rest.size() - 2);
        // An empty name would be the including file's folder, or, to a reader
        // that takes any path, a file with no name in which errors name none.
        if (name.empty()) Fail(file, line, "#include needs a file name");
        // Names in angle brackets are not looked up through the reader; they can only be platform
        // headers.
        bool system = rest.front() == '<';
        // A relative name is taken from the folder of the file that holds the directive, not of
        // the script: "ids.h" named in "res/app.rc" becomes "res/ids.h".
        std::string path = name.empty() || name[0] == '/' ? name : DirectoryOf(file) + name;
        std::string probe;
        // The content read here serves only to learn whether the file exists; Run reads it again.
        // When a quoted file cannot be read, the name may still be that of a platform header, so
        // control falls through.
        if (!system && m_reader(path, &probe)) {
            Run(path, true, file, line);
            return;
        }
        if (IsPlatformHeader(name)) {
            std::string origin = "<" + BaseName(name) + ">";
            for (const Builtin& b : kPlatformSymbols) {
                char value[16];
                // Written as hex text because a macro holds source text. The longest form,
                // 0xFFFFFFFF, takes 11 bytes with its zero.
                std::snprintf(value, sizeof value, "0x%X", b.value);
                // A name the script defined earlier keeps its value, and including a second
                // platform header adds nothing new.
                if (!m_macros.count(b.name)) Define(b.name, value, origin, 0);
            }
            return;
        }
        Fail(file, line, "cannot open include file '" + name + "'");
    }

    void Pragma(const std::string& rest, const std::string& file, int line) {
        // Spaces are removed first, so "code_page( 65001 )" is accepted as well.
        std::string compact;
        for (char c : rest)
            if (c != ' ' && c != '\t') compact += c;
        if (compact == "once") {
            // The path is stored as it was spelled for the reader, and Run compares it in the same
            // form.
            m_once.insert(file);
            return;
        }
        if (compact.rfind("code_page(", 0) == 0) {
            if (compact != "code_page(65001)")
                Fail(file, line, "only '#pragma code_page(65001)' is supported: the script must be UTF-8");
            m_utf8 = true;
            return;
        }
        Fail(file, line, "unsupported pragma '" + rest + "'");
    }

    // Defining a name again is allowed if both values come to the same tokens, as when a script
    // repeats "#define IDOK 1" after a platform header gave it as 0x1. The first definition and
    // its place are kept.
    void Define(const std::string& name, const std::string& value, const std::string& file, int line) {
        auto it = m_macros.find(name);
        // A value is read as tokens here for the first time: a malformed one
        // is reported where it was defined.
        if (it != m_macros.end() &&
            Normalise(it->second.value, it->second.file, it->second.line) != Normalise(value, file, line)) {
            std::string where = it->second.line > 0 ? it->second.file + ":" + std::to_string(it->second.line) : it->second.file;
            Fail(file, line, "'" + name + "' redefined with a different value (first defined at " + where + ")");
        }
        if (it == m_macros.end()) m_macros[name] = Macro{value, file, line};
    }

    // Gives a comparable form in which spacing and the notation of numbers no longer matter: "0x10
    // | 1" and "16|1" both become "16 | 1 ".
    static std::string Normalise(const std::string& value, const std::string& file, int line) {
        std::vector<Token> tokens;
        Tokenize(value, file, line, &tokens);
        std::string out;
        for (const Token& t : tokens) out += (t.kind == TokenKind::Number ? std::to_string(t.value) : t.text) + " ";
        return out;
    }

    // #if expressions: integers, defined(), the C operators.
    std::int64_t Evaluate(const std::string& text, const std::string& file, int line) {
        std::vector<Token> tokens;
        Tokenize(text, file, line, &tokens);
        std::vector<Token> expanded;
        for (size_t i = 0; i < tokens.size(); ++i) {
            // Must be handled before expansion, since the operand is asked about by name. Expanded
            // first, "defined(A)" with A as 5 would turn into "defined(5)".
            if (tokens[i].kind == TokenKind::Identifier && tokens[i].text == "defined") {
                bool paren = i + 1 < tokens.size() && tokens[i + 1].text == "(";
                size_t at = i + (paren ? 2 : 1);
                if (at >= tokens.size() || tokens[at].kind != TokenKind::Identifier)
                    Fail(file, line, "'defined' needs a macro name");
                if (paren && (at + 1 >= tokens.size() || tokens[at + 1].text != ")"))
                    Fail(file, line, "expected ')' after 'defined(" + tokens[at].text + "'");
                Token value = tokens[i];
                value.kind = TokenKind::Number;
                value.value = m_macros.count(tokens[at].text) ? 1 : 0;
                expanded.push_back(value);
                // Leaves i on the last token used, the name or the closing parenthesis; the loop
                // then moves on to the next.
                i = at + (paren ? 1 : 0);
            } else {
                // Each token of the directive gets a budget of its own, so the limit applies to
                // one macro use and not to the whole expression.
                size_t budget = kMaxExpandedTokens;
                Expand(tokens[i], &expanded, 0, &budget, tokens[i].text);
            }
        }
        size_t pos = 0;
        std::int64_t value = Ternary(expanded, pos, file, line);
        // Tokens left over mean that the expression ended early, as in "#if 1 2", where pos stops
        // at 1 of 2.
        if (pos != expanded.size()) Fail(file, line, "unexpected '" + expanded[pos].text + "' in #if");
        return value;
    }

    // Replaces a macro by the tokens of its value, depth first and so in order. The budget counts
    // the tokens put out. Past depth 32 a name is treated like an undefined one and becomes 0, so
    // a macro that names itself ends here.
    void Expand(const Token& token, std::vector<Token>* out, int depth, size_t* budget, const std::string& used) {
        auto it = token.kind == TokenKind::Identifier ? m_macros.find(token.text) : m_macros.end();
        if (it == m_macros.end() || depth > 32) {
            if (*budget == 0) TooLarge(token, used);
            --*budget;
            if (token.kind == TokenKind::Identifier) {
                Token zero = token;  // an unknown name in #if is 0
                zero.kind = TokenKind::Number;
                zero.value = 0;
                out->push_back(zero);
            } else {
                out->push_back(token);
            }
            return;
        }
        std::vector<Token> inner;
        Tokenize(it->second.value, token.file, token.line, &inner);
        for (const Token& t : inner) Expand(t, out, depth + 1, budget, used);
    }

    // The lowest level of the grammar. Both arms are read whatever the condition is, because pos
    // has to move past them; the last arm calls Ternary again, which makes the operator group to
    // the right.
    static std::int64_t Ternary(const std::vector<Token>& t, size_t& pos, const std::string& file, int line) {
        std::int64_t condition = Binary(t, pos, 0, file, line);
        if (pos < t.size() && t[pos].text == "?") {
            ++pos;
            std::int64_t a = Ternary(t, pos, file, line);
            if (pos >= t.size() || t[pos].text != ":") Fail(file, line, "expected ':' in #if");
            ++pos;
            std::int64_t b = Ternary(t, pos, file, line);
            return condition ? a : b;
        }
        return condition;
    }

    // A higher number binds tighter. The -1 for anything else, such as ")" or ":", is below every
    // minLevel and so ends the loop in Binary.
    static int Precedence(const std::string& op) {
        static const std::map<std::string, int> kLevels = {
            {"||", 1}, {"&&", 2}, {"|", 3}, {"^", 4}, {"&", 5}, {"==", 6}, {"!=", 6}, {"<", 7},
            {">", 7}, {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9}, {"-", 9}, {"*", 10},
            {"/", 10}, {"%", 10}};
        auto it = kLevels.find(op);
        return it == kLevels.end() ? -1 : it->second;
    }

    // Precedence climbing: takes operators above minLevel and reads the right side with the
    // operator's own level as the new minimum. In "10 - 4 - 3" the inner call returns 4 at the
    // second minus, as 9 is not above 9, so the result is 6 - 3 = 3. In "1 + 2 * 3" it does take
    // the star, giving 7.
    static std::int64_t Binary(const std::vector<Token>& t, size_t& pos, int minLevel, const std::string& file, int line) {
        std::int64_t left = Unary(t, pos, file, line);
        while (pos < t.size() && t[pos].kind == TokenKind::Punct && Precedence(t[pos].text) > minLevel) {
            std::string op = t[pos++].text;
            std::int64_t right = Binary(t, pos, Precedence(op), file, line);
            if ((op == "/" || op == "%") && right == 0) Fail(file, line, "division by zero in #if");
            if (op == "||") left = left || right;
            else if (op == "&&") left = left && right;
            else if (op == "|") left |= right;
            else if (op == "^") left ^= right;
            else if (op == "&") left &= right;
            else if (op == "==") left = left == right;
            else if (op == "!=") left = left != right;
            else if (op == "<") left = left < right;
            else if (op == ">") left = left > right;
            else if (op == "<=") left = left <= right;
            else if (op == ">=") left = left >= right;
            else if (op == "<<") left = static_cast<std::int64_t>(static_cast<std::uint64_t>(left) << (right & 63));
            else if (op == ">>") left >>= (right & 63);
            else if (op == "+") left += right;
            else if (op == "-") left -= right;
            else if (op == "*") left *= right;
            else if (op == "/") left /= right;
            else left %= right;
        }
        return left;
    }

    // Reads one operand with its prefix operators. Names do not arrive here, since Expand has
    // replaced them by numbers; a parenthesis starts again at the lowest level.
    static std::int64_t Unary(const std::vector<Token>& t, size_t& pos, const std::string& file, int line) {
        if (pos >= t.size()) Fail(file, line, "incomplete #if expression");
        const Token& token = t[pos++];
        if (token.kind == TokenKind::Number) return static_cast<std::int64_t>(token.value);
        if (token.text == "!") return !Unary(t, pos, file, line);
        if (token.text == "~") return ~Unary(t, pos, file, line);
        if (token.text == "-") return -Unary(t, pos, file, line);
        if (token.text == "+") return Unary(t, pos, file, line);
        if (token.text == "(") {
            std::int64_t value = Ternary(t, pos, file, line);
            if (pos >= t.size() || t[pos].text != ")") Fail(file, line, "expected ')' in #if");
            ++pos;
            return value;
        }
        Fail(file, line, "unexpected '" + token.text + "' in #if");
    }

    const FileReader& m_reader;
    std::map<std::string, Macro> m_macros;
    // Open groups of all the files being processed, innermost last.
    std::vector<Conditional> m_conditionals;
    std::vector<SourceLine> m_lines;
    std::vector<std::string> m_files;
    std::set<std::string> m_once;
    bool m_utf8 = false;
    int m_depth = 0;
};

// ---------------------------------------------------------------------------
// The statements.

class Parser {
public:
    // Keeps a reference to the macro table, so the Preprocessor must outlive the Parser. The end
    // token gets the place of the last line, which is where an error about a script that stops
    // short points.
    Parser(const Preprocessor& pre) : m_macros(pre.Macros()) {
        for (const SourceLine& line : pre.Lines()) Tokenize(line.text, line.file, line.line, &m_tokens);
        m_end.file = pre.Lines().empty() ? pre.Files().front() : pre.Lines().back().file;
        m_end.line = pre.Lines().empty() ? 0 : pre.Lines().back().line;
    }

    void Parse(Script* script) {
        while (Peek().kind != TokenKind::End) {
            if (IsKeyword(Peek(), "LANGUAGE")) {
                Next();
                // Holds for the resources that follow, until the next LANGUAGE statement.
                m_language = ParseLanguage();
                continue;
            }
            ParseResource(script);
        }
    }

private:
    static bool IsKeyword(const Token& token, const char* keyword) {
        return token.kind == TokenKind::Identifier && Upper(token.text) == keyword;
    }

    // The next token, macros expanded (an expanded token keeps the place of use).
    const Token& Peek() {
        while (m_pending.empty()) {
            if (m_pos >= m_tokens.size()) return m_end;
            const Token& raw = m_tokens[m_pos++];
            m_nExpansionBudget = kMaxExpandedTokens;
            ExpandInto(raw, 0);
        }
        return m_pending.front();
    }
    Token Next() {
        // Copied before the erase, which destroys the original. The copy in m_last tells Expect
        // where the text before a missing separator ended.
        Token token = Peek();
        if (!m_pending.empty()) m_pending.erase(m_pending.begin());  // empty: at the end, which stays
        m_last = token;
        return token;
    }
    // The next token as written, without expanding it.
    Token NextRaw() {
        if (!m_pending.empty()) return Next();
        if (m_pos >= m_tokens.size()) return m_end;
        m_last = m_tokens[m_pos];
        return m_tokens[m_pos++];
    }

    // Appends the expansion of a token to m_pending. The outermost macro name travels down as
    // written: with A defined as B and B as 5, a use of A queues the number 5 marked "A", so
    // messages show what the script says.
    void ExpandInto(const Token& token, int depth, const std::string& written = std::string()) {
        auto it = token.kind == TokenKind::Identifier ? m_macros.find(token.text) : m_macros.end();
        if (m_nExpansionBudget == 0) TooLarge(token, depth == 0 ? token.text : written);
        // Macros count here as well as the tokens they produce, so names that expand to nothing
        // use up the budget too.
        --m_nExpansionBudget;
        if (it == m_macros.end()) {
            m_pending.push_back(token);
            m_pending.back().written = written;
            return;
        }
        // A limit on depth stands in for remembering the macros in progress. It also refuses a
        // chain of more than 33 different macros.
        if (depth > 32) Fail(token.file, token.line, "macro '" + token.text + "' expands into itself");
        std::vector<Token> inner;
        Tokenize(it->second.value, token.file, token.line, &inner);
        for (const Token& t : inner) ExpandInto(t, depth + 1, depth == 0 ? token.text : written);
    }

    // A missing separator is reported on the line of what came before it,
    // where the statement ends short, rather than on the next line.
    void Expect(const char* punct, const std::string& context) {
        const Token& token = Peek();
        if (token.kind != TokenKind::Punct || token.text != punct) {
            // True when something was read before and the offending token is in another file or on
            // a later line. The error then goes to the earlier place.
            bool earlier = m_last.line > 0 && (m_last.file != token.file || m_last.line < token.line);
            Fail(earlier ? m_last.file : token.file, earlier ? m_last.line : token.line,
                 std::string("expected '") + punct + "' " + context + ", found " + Describe(token));
        }
        Next();
    }
    // Consumes the token only when it matches, which is how optional arguments and operator loops
    // look ahead without losing anything.
    bool Accept(const char* punct) {
        if (Peek().kind == TokenKind::Punct && Peek().text == punct) {
            Next();
            return true;
        }
        return false;
    }
    static std::string Describe(const Token& token) {
        switch (token.kind) {
            case TokenKind::End: return "the end of the script";
            case TokenKind::String: return "\"" + token.text + "\"";
            default: return "'" + (token.written.empty() ? token.text : token.written) + "'";
        }
    }

    std::string ParseString(const std::string& what) {
        const Token& token = Peek();
        if (token.kind != TokenKind::String)
            Fail(token.file, token.line, "expected " + what + " as a string, found " + Describe(token));
        return Next().text;
    }

    // Numeric expressions: | & + - ~ unary minus and parentheses.
    std::int64_t ParseExpr() {
        std::int64_t value = ParseAnd();
        while (Accept("|")) value |= ParseAnd();
        return value;
    }
    std::int64_t ParseAnd() {
        std::int64_t value = ParseSum();
        while (Accept("&")) value &= ParseSum();
        return value;
    }
    std::int64_t ParseSum() {
        std::int64_t value = ParseUnary();
        for (;;) {
            if (Accept("+")) value += ParseUnary();
            else if (Accept("-")) value -= ParseUnary();
            else return value;
        }
    }
    std::int64_t ParseUnary() {
        // A copy, because the number branch reads the value after Next has erased the token from
        // m_pending.
        const Token token = Peek();
        // Inverted in 32 bits and widened without a sign, so ~0 is 4294967295 and not -1.
        if (Accept("~")) return static_cast<std::int64_t>(~static_cast<std::uint32_t>(ParseUnary()));
        if (Accept("-")) return -ParseUnary();
        if (Accept("(")) {
            std::int64_t value = ParseExpr();
            Expect(")", "to close the parenthesis");
            return value;
        }
        if (token.kind == TokenKind::Number) {
            Next();
            return static_cast<std::int64_t>(token.value);
        }
        // Peek has expanded all macros by now, so a name that is still a name has no definition.
        if (token.kind == TokenKind::Identifier) {
            if (IsKeyword(token, "NOT")) Fail(token.file, token.line, "NOT is allowed in styles only");
            Fail(token.file, token.line, "undefined symbol '" + token.text + "'");
        }
        Fail(token.file, token.line, "expected a number, found " + Describe(token));
    }

    // A style: bits or'ed into the statement's default; "NOT x" removes x.
    std::uint32_t ParseStyle(std::uint32_t initial) {
        std::uint32_t style = initial;
        do {
            bool remove = false;
            if (IsKeyword(Peek(), "NOT")) {
                Next();
                remove = true;
            }
            // Reads with ParseAnd and not ParseExpr so that each "|" is left to this loop.
            // Otherwise a NOT after it would reach ParseUnary, which refuses it. Starting from
            // 0x00010000, "NOT WS_TABSTOP" gives 0.
            std::uint32_t bits = static_cast<std::uint32_t>(ParseAnd());
            style = remove ? (style & ~bits) : (style | bits);
        } while (Accept("|"));
        return style;
    }

    // Both bounds are allowed values. The place is saved before the expression is read, so the
    // error points at its first token. The bounds given must fit an int for the final cast to keep
    // the value.
    int ParseInt(const std::string& what, std::int64_t low, std::int64_t high) {
        const Token token = Peek();
        std::int64_t value = ParseExpr();
        if (value < low || value > high)
            Fail(token.file, token.line, what + " " + std::to_string(value) + " is out of range (" +
                                             std::to_string(low) + " to " + std::to_string(high) + ")");
        return static_cast<int>(value);
    }
    int ParseCoordinate(const std::string& what) { return ParseInt(what, -32768, 32767); }
    // Ids: 16 bits, IDC_STATIC (all bits set) reading as -1.
    int ParseControlId() {
        const Token token = Peek();
        std::int64_t value = ParseExpr();
        // The three spellings of "no id" are brought to one value, which ParseControls leaves out
        // of its check for duplicates.
        if (value == 0xFFFFFFFFll || value == 0xFFFF || value == -1) return -1;
        if (value < -32768 || value > 0xFFFF)
            Fail(token.file, token.line, "control id " + std::to_string(value) + " does not fit in 16 bits");
        return static_cast<int>(value);
    }

    std::uint16_t ParseLanguage() {
        int primary = ParseInt("language", 0, 0x3FF);
        Expect(",", "between the language and the sub-language");
        int sub = ParseInt("sub-language", 0, 0x3F);
        // The sub-language takes the upper 6 bits and the language the lower 10, which the two
        // ranges above guarantee: Chinese 0x04 with simplified 0x02 gives 0x0804.
        return static_cast<std::uint16_t>((sub << 10) | primary);
    }

    void ParseResource(Script* script) {
        // Parse has already peeked at this token, so a macro used as the id arrives expanded: a
        // name defined as 101 is the number 101 here.
        Token idToken = NextRaw();
        if (idToken.kind == TokenKind::Punct || idToken.kind == TokenKind::String)
            Fail(idToken.file, idToken.line, "expected a resource id, found " + Describe(idToken));
        std::uint32_t id = 0;
        if (idToken.kind == TokenKind::Identifier) {
            auto it = m_macros.find(idToken.text);
            if (it == m_macros.end())
                Fail(idToken.file, idToken.line, "resource names must be numeric ids: '" + idToken.text + "' is not defined");
            std::vector<Token> value;
            Tokenize(it->second.value, idToken.file, idToken.line, &value);
            if (value.size() != 1 || value[0].kind != TokenKind::Number)
                Fail(idToken.file, idToken.line, "'" + idToken.text + "' is not a number");
            id = static_cast<std::uint32_t>(value[0].value);
        } else {
            id = static_cast<std::uint32_t>(idToken.value);
        }
        // Resource ids are 16-bit, and 0 is not a usable one.
        if (id == 0 || id > 0xFFFF) Fail(idToken.file, idToken.line, "resource id " + std::to_string(id) + " out of range (1 to 65535)");
        Token type = Next();
        std::string kind = Upper(type.text);
        if (type.kind != TokenKind::Identifier)
            Fail(type.file, type.line, "expected a resource type after the id, found " + Describe(type));
        SkipMemoryOptions();
        if (kind == "DIALOG" || kind == "DIALOGEX") ParseDialog(script, id, kind == "DIALOGEX", idToken);
        else if (kind == "VERSIONINFO") ParseVersionInfo(script, id, idToken);
        else Fail(type.file, type.line, "unsupported resource type '" + type.text + "'");
    }

    // Old scripts put these words between the type and the arguments, in any order and number.
    // They are dropped without effect, and passes repeat until one finds none.
    void SkipMemoryOptions() {
        static const char* const kOptions[] = {"DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD", "LOADONCALL"};
        for (bool found = true; found;) {
            found = false;
            for (const char* option : kOptions)
                if (IsKeyword(Peek(), option)) {
                    Next();
                    found = true;
                }
        }
    }

    void ParseDialog(Script* script, std::uint32_t id, bool extended, const Token& at) {
        // The id alone must be unique; the same id in another language is refused too.
        for (const Dialog& d : script->dialogs)
            if (d.id == id)
                Fail(at.file, at.line, "dialog " + std::to_string(id) + " already defined at " + d.file + ":" + std::to_string(d.line));
        Dialog dialog;
        dialog.id = id;
        dialog.extended = extended;
        // The language in force at this point, which a LANGUAGE option inside the dialog may
        // replace.
        dialog.language = m_language;
        dialog.file = at.file;
        dialog.line = at.line;
        dialog.x = ParseCoordinate("x");
        Expect(",", "after the dialog's x");
        dialog.y = ParseCoordinate("y");
        Expect(",", "after the dialog's y");
        dialog.cx = ParseCoordinate("width");
        Expect(",", "after the dialog's width");
        dialog.cy = ParseCoordinate("height");
        if (Accept(",")) {
            if (!extended) Fail(Peek().file, Peek().line, "a help id needs DIALOGEX");
            // The help id is read to get past it, and its value is discarded.
            ParseExpr();
        }
        ParseDialogOptions(&dialog);
        ParseControls(&dialog);
        // Added only when the whole dialog was read, after its controls, whose order in the vector
        // is that of the script.
        script->dialogs.push_back(dialog);
    }

    // Reads the options in any order up to BEGIN or "{". A script that ends here still stops the
    // loop, since the end token is not an identifier and fails below.
    void ParseDialogOptions(Dialog* dialog) {
        std::set<std::string> seen;
        bool styleGiven = false;
        std::uint32_t style = 0x80000000u | 0x00800000u | 0x00080000u;  // WS_POPUP | WS_BORDER | WS_SYSMENU
        while (!IsKeyword(Peek(), "BEGIN") && !(Peek().kind == TokenKind::Punct && Peek().text == "{")) {
            Token option = Next();
            std::string name = Upper(option.text);
            if (option.kind != TokenKind::Identifier)
                Fail(option.file, option.line, "expected a dialog option or BEGIN, found " + Describe(option));
            if (!seen.insert(name).second) Fail(option.file, option.line, name + " given twice");
            if (name == "STYLE") {
                // An explicit STYLE starts from 0 and so replaces the default instead of adding to
                // it.
                style = ParseStyle(0);
                styleGiven = true;
            } else if (name == "EXSTYLE") {
                dialog->exStyle = static_cast<std::uint32_t>(ParseExpr());
            } else if (name == "CAPTION") {
                dialog->caption = ParseString("the caption");
            } else if (name == "FONT") {
                ParseFont(dialog, option);
            } else if (name == "LANGUAGE") {
                dialog->language = ParseLanguage();
            } else if (name == "CHARACTERISTICS" || name == "VERSION") {
                ParseExpr();
            } else if (name == "MENU" || name == "CLASS") {
                Fail(option.file, option.line, name + " is not supported in dialogs");
            } else {
                Fail(option.file, option.line, "unknown dialog option '" + option.text + "'");
            }
        }
        // As the platform's compiler does: a caption brings its bar, a font the flag that says so.
        if (!styleGiven && !dialog->caption.empty()) style |= 0x00C00000u;
        // Applied after the loop because STYLE, CAPTION and FONT may come in any order. A dialog
        // with a caption and a font but no STYLE goes from 0x80880000 to 0x80C80000 and ends at
        // 0x80C80040.
        if (dialog->hasFont) style |= 0x40u;
        dialog->style = style;
    }

    // DIALOGEX fonts: size, face[, weight[, italic[, charset]]]; an omitted
    // weight is FW_NORMAL and an omitted charset DEFAULT_CHARSET. DIALOG
    // fonts carry a size and a face only.
    void ParseFont(Dialog* dialog, const Token& at) {
        dialog->hasFont = true;
        dialog->fontPointSize = ParseInt("font size", 1, 0x7FFF);
        Expect(",", "between the font size and the face");
        dialog->fontFace = ParseString("the font face");
        if (dialog->fontFace.empty()) Fail(at.file, at.line, "the font face is empty");
        // Defaults are set before the optional parts are read, so each early return below leaves
        // the rest complete. The parts are positional: a charset can be given only after a weight
        // and an italic flag.
        dialog->fontWeight = dialog->extended ? 400 : 0;
        dialog->fontItalic = 0;
        dialog->fontCharset = 1;
        if (!Accept(",")) return;
        if (!dialog->extended)
            Fail(at.file, at.line, "a DIALOG font takes a size and a face only; weight, italic and charset need DIALOGEX");
        dialog->fontWeight = ParseInt("font weight", 0, 1000);
        if (!Accept(",")) return;
        dialog->fontItalic = ParseInt("font italic flag", 0, 1);
        if (!Accept(",")) return;
        dialog->fontCharset = ParseInt("font charset", 0, 255);
    }

    // What sets one control statement apart from another. With hasText false the first argument is
    // the id; an empty className means that the statement names its class itself.
    struct StatementInfo {
        const char* statement;
        const char* className;
        std::uint32_t defaultStyle;
        bool hasText;
    };

    // Expects the name in upper case, as the table has it. The result points into a static table
    // and stays valid; null means the statement is not supported.
    static const StatementInfo* FindStatement(const std::string& name) {
        static const StatementInfo kStatements[] = {
            {"DEFPUSHBUTTON", "Button", 0x00010001u, true},  // BS_DEFPUSHBUTTON | WS_TABSTOP
            {"PUSHBUTTON", "Button", 0x00010000u, true},     // BS_PUSHBUTTON | WS_TABSTOP
            {"GROUPBOX", "Button", 0x00000007u, true},       // BS_GROUPBOX
            {"CHECKBOX", "Button", 0x00010002u, true},       // BS_CHECKBOX | WS_TABSTOP
            {"AUTOCHECKBOX", "Button", 0x00010003u, true},   // BS_AUTOCHECKBOX | WS_TABSTOP
            {"LTEXT", "Static", 0x00020000u, true},          // SS_LEFT | WS_GROUP
            {"CTEXT", "Static", 0x00020001u, true},          // SS_CENTER | WS_GROUP
            {"RTEXT", "Static", 0x00020002u, true},          // SS_RIGHT | WS_GROUP
            {"EDITTEXT", "Edit", 0x00810000u, false},        // ES_LEFT | WS_BORDER | WS_TABSTOP
            {"CONTROL", "", 0, true},
        };
        for (const StatementInfo& info : kStatements)
            if (name == info.statement) return &info;
        return nullptr;
    }

    void ParseControls(Dialog* dialog) {
        Next();  // BEGIN or {
        // Maps each id to the line that used it first, for the message about a duplicate.
        std::map<int, int> idLines;
        while (!IsKeyword(Peek(), "END") && !(Peek().kind == TokenKind::Punct && Peek().text == "}")) {
            Token statement = Next();
            // The script ran out inside the dialog. The error names the dialog's own line, which
            // helps more than the last line of the script.
            if (statement.kind == TokenKind::End)
                Fail(dialog->file, dialog->line, "dialog " + std::to_string(dialog->id) + " has no END");
            const StatementInfo* info = statement.kind == TokenKind::Identifier ? FindStatement(Upper(statement.text)) : nullptr;
            if (!info) Fail(statement.file, statement.line, "unknown control statement " + Describe(statement));
            Control control = ParseControl(*info, statement);
            // Controls without an id of their own, typically static texts, may share -1.
            if (control.id != -1) {
                auto seen = idLines.emplace(control.id, control.line);
                if (!seen.second)
                    Fail(statement.file, statement.line, "control id " + std::to_string(control.id) +
                                                             " used twice in dialog " + std::to_string(dialog->id) +
                                                             " (first at line " + std::to_string(seen.first->second) + ")");
            }
            dialog->controls.push_back(control);
        }
        Next();
    }

    // Two argument orders meet here. The named statements take text, id, position, size and then
    // optional style and extended style; CONTROL takes its class and style right after the id, so
    // only the extended style may follow the size.
    Control ParseControl(const StatementInfo& info, const Token& at) {
        Control control;
        control.statement = info.statement;
        control.className = info.className;
        control.line = at.line;
        std::string name = info.statement;
        if (info.hasText) {
            control.text = ParseString("the " + name + " text");
            Expect(",", "after the " + name + " text");
        }
        control.id = ParseControlId();
        Expect(",", "after the " + name + " id");
        std::uint32_t style = info.defaultStyle;
        if (name == "CONTROL") {
            control.className = ParseClassName();
            Expect(",", "after the CONTROL class");
            style = ParseStyle(0);
            Expect(",", "after the CONTROL style");
        }
        control.x = ParseCoordinate("x");
        Expect(",", "after the " + name + " x");
        control.y = ParseCoordinate("y");
        Expect(",", "after the " + name + " y");
        control.cx = ParseCoordinate("width");
        Expect(",", "after the " + name + " width");
        control.cy = ParseCoordinate("height");
        // The given bits are combined with the statement's default: an EDITTEXT with ES_READONLY
        // goes from 0x00810000 to 0x00810800. CONTROL skips this, so its next argument is read as
        // the extended style.
        if (name != "CONTROL" && Accept(",")) style = ParseStyle(style);
        if (Accept(",")) control.exStyle = static_cast<std::uint32_t>(ParseExpr());
        // A comma still waiting here means one argument too many; left alone, it would be reported
        // as an unknown statement.
        if (Peek().kind == TokenKind::Punct && Peek().text == ",")
            Fail(Peek().file, Peek().line, "too many arguments to " + name);
        control.style = style | 0x40000000u | 0x10000000u;  // WS_CHILD | WS_VISIBLE
        return control;
    }

    // A quoted class is taken as written, which is how classes outside the table are named. A bare
    // keyword is matched in any case and changed to the table's spelling, so BUTTON and button
    // both give "Button".
    std::string ParseClassName() {
        const Token token = Peek();
        if (token.kind == TokenKind::String) {
            if (token.text.empty()) Fail(token.file, token.line, "the CONTROL class is empty");
            return Next().text;
        }
        static const std::map<std::string, std::string> kClasses = {
            {"BUTTON", "Button"}, {"EDIT", "Edit"}, {"STATIC", "Static"},
            {"LISTBOX", "ListBox"}, {"COMBOBOX", "ComboBox"}, {"SCROLLBAR", "ScrollBar"}};
        auto it = token.kind == TokenKind::Identifier ? kClasses.find(Upper(token.text)) : kClasses.end();
        if (it == kClasses.end()) Fail(token.file, token.line, "expected the CONTROL class, found " + Describe(token));
        Next();
        return it->second;
    }

    void ParseVersionInfo(Script* script, std::uint32_t id, const Token& at) {
        // A module has one table entry for version information, so only one such resource is
        // accepted.
        if (script->versionInfo) Fail(at.file, at.line, "a second VERSIONINFO");
        VersionInfo info;
        info.id = id;
        info.language = m_language;
        while (!IsKeyword(Peek(), "BEGIN")) {
            Token field = Next();
            std::string name = Upper(field.text);
            if (name == "FILEVERSION" || name == "PRODUCTVERSION") {
                std::uint16_t* parts = name == "FILEVERSION" ? info.fileVersion : info.productVersion;
                for (int i = 0; i < 4; ++i) {
                    // Fewer than four parts are allowed: "FILEVERSION 1,2" sets the first two and
                    // leaves the others as VersionInfo initialised them. A fifth part fails as an
                    // unknown field.
                    if (i > 0 && !Accept(",")) break;
                    parts[i] = static_cast<std::uint16_t>(ParseInt(name + " part", 0, 0xFFFF));
                }
            } else if (name == "FILEFLAGSMASK") info.fileFlagsMask = static_cast<std::uint32_t>(ParseExpr());
            else if (name == "FILEFLAGS") info.fileFlags = static_cast<std::uint32_t>(ParseExpr());
            else if (name == "FILEOS") info.fileOS = static_cast<std::uint32_t>(ParseExpr());
            else if (name == "FILETYPE") info.fileType = static_cast<std::uint32_t>(ParseExpr());
            else if (name == "FILESUBTYPE") info.fileSubtype = static_cast<std::uint32_t>(ParseExpr());
            else Fail(field.file, field.line, "unknown VERSIONINFO field " + Describe(field));
        }
        Next();
        while (!IsKeyword(Peek(), "END")) {
            Token block = Next();
            if (!IsKeyword(block, "BLOCK")) Fail(block.file, block.line, "expected BLOCK or END, found " + Describe(block));
            std::string name = ParseString("the block name");
            if (name == "StringFileInfo") ParseStringFileInfo(&info, block);
            else if (name == "VarFileInfo") ParseVarFileInfo(&info, block);
            else Fail(block.file, block.line, "unknown version block \"" + name + "\"");
        }
        Next();
        // Has to wait until all blocks are read, because the string block and the translation it
        // is compared with may come in either order.
        CheckTranslation(info, at);
        script->versionInfo = info;
    }

    void ExpectKeyword(const char* keyword, const std::string& context) {
        const Token& token = Peek();
        if (!IsKeyword(token, keyword))
            Fail(token.file, token.line, std::string("expected ") + keyword + " " + context + ", found " + Describe(token));
        Next();
    }

    void ParseStringFileInfo(VersionInfo* info, const Token& at) {
        ExpectKeyword("BEGIN", "after BLOCK \"StringFileInfo\"");
        while (!IsKeyword(Peek(), "END")) {
            Token block = Next();
            if (!IsKeyword(block, "BLOCK")) Fail(block.file, block.line, "expected BLOCK, found " + Describe(block));
            // An empty name can stand for "none yet" because the check below refuses a block with
            // an empty name.
            if (!info->stringBlock.empty()) Fail(block.file, block.line, "a second string block; one language is supported");
            info->stringBlock = ParseString("the string block's language and code page");
            bool hex = info->stringBlock.size() == 8;
            for (char c : info->stringBlock) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
            // Four digits for the language and four for the code page: "080404b0" is language
            // 0x0804 with code page 0x04B0, which is 1200.
            if (!hex) Fail(block.file, block.line, "the string block name must be 8 hex digits (language, code page)");
            ExpectKeyword("BEGIN", "after the string block's name");
            while (!IsKeyword(Peek(), "END")) {
                Token value = Next();
                if (!IsKeyword(value, "VALUE")) Fail(value.file, value.line, "expected VALUE, found " + Describe(value));
                std::string key = ParseString("the value's name");
                Expect(",", "after the value's name");
                info->strings.emplace_back(key, ParseString("the value of \"" + key + "\""));
            }
            // Closes the string block; the one after the loop closes StringFileInfo.
            Next();
        }
        Next();
        if (info->stringBlock.empty()) Fail(at.file, at.line, "StringFileInfo without a string block");
    }

    void ParseVarFileInfo(VersionInfo* info, const Token& at) {
        ExpectKeyword("BEGIN", "after BLOCK \"VarFileInfo\"");
        while (!IsKeyword(Peek(), "END")) {
            Token value = Next();
            if (!IsKeyword(value, "VALUE")) Fail(value.file, value.line, "expected VALUE, found " + Describe(value));
            std::string key = ParseString("the value's name");
            // Exactly one pair is read per value. A second pair would begin with a comma where
            // VALUE or END is expected, and is refused there.
            if (key != "Translation") Fail(value.file, value.line, "unknown VarFileInfo value \"" + key + "\"");
            Expect(",", "after \"Translation\"");
            info->translation[0] = static_cast<std::uint16_t>(ParseInt("translation language", 0, 0xFFFF));
            Expect(",", "between the translation's language and code page");
            info->translation[1] = static_cast<std::uint16_t>(ParseInt("translation code page", 0, 0xFFFF));
        }
        Next();
        (void)at;
    }

    // A string block that no Translation names is never shown by the
    // platform: refuse it rather than ship version texts nobody sees.
    static void CheckTranslation(const VersionInfo& info, const Token& at) {
        // Without version strings there is nothing that a translation would have to match.
        if (info.stringBlock.empty()) return;
        char expected[9];
        // Both sides are compared in lower case, the form that %x prints. A translation of 0x0804,
        // 1200 gives "080404b0", which also matches a block named "080404B0".
        std::snprintf(expected, sizeof expected, "%04x%04x", info.translation[0], info.translation[1]);
        std::string block = info.stringBlock;
        for (char& c : block) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (block != expected)
            Fail(at.file, at.line, "the string block \"" + info.stringBlock + "\" has no matching Translation (found " + expected + ")");
    }

    const std::map<std::string, Macro>& m_macros;
    // All tokens of the script as written; m_pos is the next one not yet expanded.
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    // Tokens that came out of expansion and wait to be consumed. It is refilled only when empty,
    // so it holds the rest of a single macro use.
    std::vector<Token> m_pending;
    // Set afresh by Peek for each stored token, so the limit is per macro use.
    size_t m_nExpansionBudget = 0;
    Token m_end;
    Token m_last;
    std::uint16_t m_language = 0x0409;  // the compiler's default: US English
};

// ---------------------------------------------------------------------------
// Emission.

// A C++ string literal of UTF-8 text: printable bytes as they are (so the
// compiler's execution character set converts them), the rest as octal.
std::string Literal(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            char octal[8];
            // Always three digits, the most an octal escape can have, so a digit that follows in
            // the text cannot become part of it: a line feed before "1" is written as \0121 and
            // reads back as two characters.
            std::snprintf(octal, sizeof octal, "\\%03o", u);
            out += octal;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The u suffix keeps the constant unsigned, and the padding to eight digits makes style bits easy
// to compare: 1 becomes 0x00000001u.
std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08Xu", value);
    return text;
}

// Writes one initialiser whose values are matched by position, so their order must follow the
// fields of DialogResource. The index must be the one EmitTable used for the kControls array, and
// a dialog without controls gets nullptr because no array was written for it.
void EmitDialog(std::ostringstream& out, const Dialog& d, size_t index, const std::string& sourceName) {
    out << "    {" << d.id << "u, " << (d.extended ? "true" : "false") << ", " << d.language << ", "
        << Literal(d.caption) << ", " << Hex(d.style) << ", " << Hex(d.exStyle) << ", " << d.x << ", " << d.y
        << ", " << d.cx << ", " << d.cy << ", " << d.fontPointSize << ", " << Literal(d.fontFace) << ", "
        << d.fontWeight << ", " << d.fontItalic << ", " << d.fontCharset << ", "
        << (d.controls.empty() ? std::string("nullptr") : "kControls" + std::to_string(index)) << ", "
        << d.controls.size() << ", " << Literal(sourceName + ":" + std::to_string(d.line)) << "},\n";
}

}  // namespace

// Uses the file:line: form of compiler messages, which editors and build tools can follow to the
// place.
std::string Error::Format() const {
    return file + ":" + std::to_string(line) + ": error: " + reason;
}

FileReader DiskReader() {
    return [](const std::string& path, std::string* content) {
        // Binary mode passes the bytes through unchanged on every platform; ProcessFile takes care
        // of carriage returns. An empty file is read successfully as empty content.
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        *content = bytes.str();
        return true;
    };
}

// Preprocesses the whole script before parsing begins. The result is built in a local Script and
// handed over at the end, so on failure the caller's script is untouched and only error is set.
// Exceptions other than CompileError pass through to the caller.
bool Compile(const std::string& path, const FileReader& reader, Script* script, Error* error) {
    try {
        Preprocessor pre(reader);
        pre.Run(path, false, "", 0);
        Script result;
        Parser(pre).Parse(&result);
        result.files = pre.Files();
        *script = result;
        return true;
    } catch (const CompileError& e) {
        *error = Error{e.file, e.line, e.reason};
        return false;
    }
}

// Writes the definitions in the order in which they refer to each other: control arrays, dialogs,
// version strings, version information, the table and last the object that registers it. Each name
// must be declared before an initialiser uses it.
std::string EmitTable(const Script& script, const std::string& sourceName, const std::string& tableHeader) {
    std::ostringstream out;
    out << "// The compiled resources of " << sourceName << ", generated at build time from the script.\n"
        << "#include " << Literal(tableHeader) << "\n\n"
        << "namespace {\n\n";
    for (size_t i = 0; i < script.dialogs.size(); ++i) {
        const Dialog& d = script.dialogs[i];
        // C++ has no arrays of length zero, so nothing is written here. The numbering keeps the
        // dialog's index and may have gaps: if only dialogs 0 and 2 have controls, the names are
        // kControls0 and kControls2.
        if (d.controls.empty()) continue;
        out << "const geo2d::mfc::DialogControlResource kControls" << i << "[] = {\n";
        for (const Control& c : d.controls)
            out << "    {" << Literal(c.statement) << ", " << Literal(c.text) << ", " << c.id << ", "
                << Literal(c.className) << ", " << Hex(c.style) << ", " << Hex(c.exStyle) << ", " << c.x << ", "
                << c.y << ", " << c.cx << ", " << c.cy << "},\n";
        out << "};\n\n";
    }
    if (!script.dialogs.empty()) {
        out << "const geo2d::mfc::DialogResource kDialogs[] = {\n";
        for (size_t i = 0; i < script.dialogs.size(); ++i) EmitDialog(out, script.dialogs[i], i, sourceName);
        out << "};\n\n";
    }
    if (script.versionInfo) {
        const VersionInfo& v = *script.versionInfo;
        if (!v.strings.empty()) {
            out << "const geo2d::mfc::VersionStringResource kVersionStrings[] = {\n";
            for (const auto& s : v.strings) out << "    {" << Literal(s.first) << ", " << Literal(s.second) << "},\n";
            out << "};\n\n";
        }
        out << "const geo2d::mfc::VersionInfoResource kVersionInfo = {\n    " << v.id << "u, " << v.language << ", {"
            << v.fileVersion[0] << ", " << v.fileVersion[1] << ", " << v.fileVersion[2] << ", " << v.fileVersion[3]
            << "}, {" << v.productVersion[0] << ", " << v.productVersion[1] << ", " << v.productVersion[2] << ", "
            << v.productVersion[3] << "}, " << Hex(v.fileFlagsMask) << ", " << Hex(v.fileFlags) << ", "
            << Hex(v.fileOS) << ", " << Hex(v.fileType) << ", " << Hex(v.fileSubtype) << ", "
            << Literal(v.stringBlock) << ", " << (v.strings.empty() ? "nullptr" : "kVersionStrings") << ", "
            << v.strings.size() << ", {" << v.translation[0] << ", " << v.translation[1] << "}};\n\n";
    }
    // The counts go beside the pointers, and a missing part becomes a null pointer, with a count
    // of 0 in the case of the dialogs. The unnamed namespace keeps the fixed names of several
    // generated files in one program from clashing.
    out << "const geo2d::mfc::ResourceTable kTable = {" << Literal(sourceName) << ", "
        << (script.dialogs.empty() ? "nullptr" : "kDialogs") << ", " << script.dialogs.size() << ", "
        << (script.versionInfo ? "&kVersionInfo" : "nullptr") << "};\n\n"
        << "// Registers the table with this module's state as the module loads.\n"
        << "struct Registrar {\n"
        << "    Registrar() { geo2d::mfc::RegisterModuleResources(&kTable); }\n"
        << "} const kRegistrar;\n\n"
        << "}  // namespace\n";
    return out.str();
}

// One make rule that lists the script and the headers it read as prerequisites of output, so a
// change to any of them runs the compiler again. Platform headers are built in and do not appear.
std::string EmitDepfile(const Script& script, const std::string& output) {
    auto escape = [](const std::string& path) {
        std::string out;
        for (char c : path) {
            if (c == ' ' || c == '#' || c == '\\') out += '\\';
            if (c == '$') out += '$';
            out += c;
        }
        return out;
    };
    std::string line = escape(output) + ":";
    for (const std::string& file : script.files) line += " " + escape(file);
    return line + "\n";
}

}  // namespace geo2d::rc
