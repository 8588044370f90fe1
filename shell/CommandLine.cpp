// The shell's grammar: splitting lines into words and words into commands.
// Every text for the user is UTF-8 (u8 literals, since the sources are built
// with a CP936 execution character set); only the names that go to the host
// are converted, once, here.
#include "CommandLine.h"

#include <cstdlib>

#include "TextCodec.h"

namespace geo2d::shell {
namespace {

// These four characters separate words in SplitWords and are cut by Trim; the two must agree,
// because ParseCommand relies on a line that Trim leaves non-empty giving at least one word.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads a quoted word starting at line[at] == '"'; *at ends after the quote.
bool ReadQuoted(const std::string& line, size_t* at, std::string* word, std::string* error) {
    // *at moves past the closing quote on success and stays where it was on failure, when *word
    // may hold the part read so far.
    size_t i = *at + 1;
    word->clear();
    while (i < line.size()) {
        char c = line[i];
        // An escaped quote never reaches this test, because the branch below consumes the
        // backslash and the quote together.
        if (c == '"') {
            *at = i + 1;
            return true;
        }
        if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
            *word += line[i + 1];
            i += 2;
            continue;
        }
        *word += c;
        ++i;
    }
    *error = u8"a quoted text is not closed (add the missing \")";
    return false;
}

// Cuts blanks at both ends and leaves inner ones alone.
std::string Trim(const std::string& text) {
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    // last is one past the final character kept. For two blanks, "ab" and one blank, first is 2
    // and last ends at 4, which gives "ab". The test against first stops the loop on a line of
    // blanks, which gives an empty text.
    size_t last = text.size();
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// An empty or blank line counts as a comment too, so ParseCommand can let both through with the
// verb None.
bool IsComment(const std::string& line) {
    std::string trimmed = Trim(line);
    return trimmed.empty() || trimmed[0] == '#';
}

// *error is written only on failure, so a caller may chain two conversions with && and keep the
// message of the one that failed.
bool Convert(const std::string& utf8, std::string* cp936, std::string* error) {
    std::string why;
    if (ToCp936(utf8, cp936, &why)) return true;
    *error = why;
    return false;
}

// Reads a decimal number from 1 to 999999. It serves rows, positions and undo counts alike.
bool ParseRow(const std::string& word, int* row) {
    // Six digits at most keep the value well inside an int, so atoi cannot overflow. Signs and
    // blanks fail the digit test below, while leading zeros pass: 007 is 7.
    if (word.empty() || word.size() > 6) return false;
    for (char c : word)
        if (c < '0' || c > '9') return false;
    *row = std::atoi(word.c_str());
    // Zero is refused here, but *row has been overwritten by then, so a caller must not use the
    // number after a false return.
    return *row >= 1;
}

// `type` keeps the rest of the line: one quoted word, or the bare text.
bool ParseTypeText(const std::string& line, Command* out, std::string* error) {
    // Works on the raw line rather than on the split words, because splitting would lose how many
    // blanks stand between the words of the text.
    std::string rest = Trim(line);
    // SplitWords strips quotes, so a line starting with "type" in quotes also reaches this
    // function. Its raw text starts with a quote character, the fixed offset of 4 used below would
    // not fit, and it is refused.
    if (rest.compare(0, 4, "type") != 0 || (rest.size() > 4 && !IsBlank(rest[4]))) {
        *error = u8"write the command word type without quotes";
        return false;
    }
    // With nothing after the verb the text is empty, which is accepted.
    rest = Trim(rest.substr(4));
    std::string text = rest;
    // Quotes matter only when they open the text. In type a"b the quote is an ordinary character
    // and is typed as it stands.
    if (!rest.empty() && rest[0] == '"') {
        size_t at = 0;
        if (!ReadQuoted(rest, &at, &text, error)) return false;
        // ReadQuoted left at behind the closing quote. At the end of the text substr gives an
        // empty string, so type "a" passes and type "a" b is refused.
        if (!Trim(rest.substr(at)).empty()) {
            *error = u8"type takes one quoted text; there is more after its closing quote";
            return false;
        }
    }
    out->verb = Verb::Type;
    return Convert(text, &out->text, error);
}

// A verb that takes no arguments, paired with the word that gives it.
struct SimpleVerb {
    const char* word;
    Verb verb;
};

// ParseCommand searches this table from the top before it tries the verbs with arguments. Two
// words may share a verb, as quit and exit do. A new verb without arguments needs a row here and,
// if it belongs at the top level, a place in FitsContext.
const SimpleVerb kSimpleVerbs[] = {
    {"tree", Verb::Tree},   {"visible", Verb::Visible}, {"help", Verb::Help},     {"quit", Verb::Quit},
    {"exit", Verb::Quit},   {"clear", Verb::Clear},     {"ok", Verb::Ok},         {"enter", Verb::Enter},
    {"cancel", Verb::Cancel}, {"esc", Verb::Esc},       {"close", Verb::Close},   {"yes", Verb::Yes},
    {"no", Verb::No},
    {"modules", Verb::Modules}, {"types", Verb::Types}, {"history", Verb::History},
};

// Returns false in each case, so a parser can report and leave in one statement. It serves for a
// bad value as well as for a wrong number of words: click 0 ends here too.
bool WrongCount(const std::string& verb, const char* usage, std::string* error) {
    *error = verb + u8" takes: " + usage;
    return false;
}

}  // namespace

// On failure *words keeps the words read before the bad one. An empty pair of quotes gives an
// empty word, which still counts as an argument.
bool SplitWords(const std::string& line, std::vector<std::string>* words, std::string* error) {
    words->clear();
    size_t at = 0;
    while (at < line.size()) {
        if (IsBlank(line[at])) {
            ++at;
            continue;
        }
        std::string word;
        // Quotes are special only at the start of a word. In a"b the quote is part of the word,
        // while "a"b is refused below because the closing quote must be followed by a blank or the
        // end of the line.
        if (line[at] == '"') {
            if (!ReadQuoted(line, &at, &word, error)) return false;
            if (at < line.size() && !IsBlank(line[at])) {
                *error = u8"a closing quote must end its word";
                return false;
            }
        } else {
            while (at < line.size() && !IsBlank(line[at])) word += line[at++];
        }
        words->push_back(word);
    }
    return true;
}

// A false return may leave *out partly filled, since several branches set the verb before
// converting their names. Callers must look at the result before they use the command.
bool ParseCommand(const std::string& line, Command* out, std::string* error) {
    *out = Command();
    // A dialog's name box, a node name and an alias end at a NUL byte, so a
    // text holding one would be cut short without a word: refused instead.
    size_t nul = line.find('\0');
    // The column counts bytes from 1, not characters: a NUL at index 4 is reported at column 5,
    // and a Chinese character before it usually counts for three.
    if (nul != std::string::npos) {
        *error = u8"the line holds a NUL byte (at column " + std::to_string(nul + 1) +
                 u8"), which no name or text can hold";
        return false;
    }
    // Checked on the whole line, so that the byte named is the line's own.
    const std::string malformed = DescribeMalformedUtf8(line);
    // An empty description means the line is well formed. This runs before the comment test, so a
    // comment holding bad bytes is refused as well.
    if (!malformed.empty()) {
        *error = u8"the line is " + malformed;
        return false;
    }
    // Succeeds with the verb still None, which FitsContext accepts everywhere. It also guarantees
    // that words[0] exists below.
    if (IsComment(line)) return true;
    std::vector<std::string> words;
    if (!SplitWords(line, &words, error)) return false;
    const std::string& verb = words[0];
    // SplitWords has already passed over the line, so its quote rules bind the text of type too: a
    // word in the text that opens with a quote must close it.
    if (verb == "type") return ParseTypeText(line, out, error);
    for (const SimpleVerb& simple : kSimpleVerbs) {
        if (verb != simple.word) continue;
        // A known word with extra arguments is an error at once and is not tried against the verbs
        // below.
        if (words.size() != 1) return WrongCount(verb, u8"no further words", error);
        out->verb = simple.verb;
        return true;
    }
    if (verb == "menu") {
        if (words.size() != 2) return WrongCount(verb, u8"OBJECT (a path such as / or /Roads, or a short id such as #3)", error);
        out->verb = Verb::Menu;
        return Convert(words[1], &out->object, error);
    }
    if (verb == "pick") {
        if (words.size() != 3) return WrongCount(verb, u8"OBJECT ITEM (ITEM is a caption of the object's menu or its number)", error);
        out->verb = Verb::Pick;
        // The second conversion is skipped when the first fails, so the error names the first text
        // that does not fit.
        return Convert(words[1], &out->object, error) && Convert(words[2], &out->item, error);
    }
    if (verb == "store") {
        if (words.size() > 2) return WrongCount(verb, u8"an optional OBJECT", error);
        out->verb = Verb::Store;
        // Without an argument the root is meant, so the caller always gets an object to resolve.
        out->object = words.size() == 2 ? words[1] : "/";
        return Convert(out->object, &out->object, error);
    }
    if (verb == "undo" || verb == "redo") {
        out->verb = verb == "undo" ? Verb::Undo : Verb::Redo;
        // Without a number the count stays at the 1 that Command starts with.
        if (words.size() == 1) return true;
        if (words.size() == 2 && ParseRow(words[1], &out->count)) return true;
        return WrongCount(verb, u8"an optional number of commands (1, 2, ...)", error);
    }
    if (verb == "move") {
        // ParseRow runs only when there is a fourth word. With three words the position stays 0,
        // the mark for a place left out; since ParseRow refuses 0, a typed position cannot be
        // confused with it.
        if ((words.size() == 3 || words.size() == 4) && (words.size() == 3 || ParseRow(words[3], &out->position))) {
            out->verb = Verb::Move;
            return Convert(words[1], &out->object, error) && Convert(words[2], &out->parent, error);
        }
        return WrongCount(verb, u8"OBJECT NEWPARENT [POSITION] (POSITION is a place among NEWPARENT's objects of the"
                                u8" moved kind: 1, 2, ...)", error);
    }
    if (verb == "click") {
        // Tested before the number, since none would fail ParseRow and end in the usage message.
        if (words.size() == 2 && words[1] == "none") {
            out->verb = Verb::ClickNone;
            return true;
        }
        if (words.size() == 2 && ParseRow(words[1], &out->row)) {
            out->verb = Verb::Click;
            return true;
        }
        return WrongCount(verb, u8"a row number as shown (1, 2, ...) or none", error);
    }
    if (verb == "key") {
        if (words.size() == 2 && (words[1] == "up" || words[1] == "down")) {
            out->verb = words[1] == "up" ? Verb::KeyUp : Verb::KeyDown;
            return true;
        }
        return WrongCount(verb, u8"up or down", error);
    }
    *error = u8"unknown command \"" + verb + u8"\" (help lists the commands)";
    return false;
}

// Judges the verb alone, after parsing. A well-formed command in the wrong place therefore gets a
// message about the place and not about its spelling.
bool FitsContext(const Command& command, Context context, std::string* error) {
    Verb v = command.verb;
    if (v == Verb::None || v == Verb::Help) return true;
    // A new top-level verb must be added to this list. Left out, it would count as a dialog
    // command below, because that group is defined as what remains.
    bool topLevel = v == Verb::Tree || v == Verb::Menu || v == Verb::Pick || v == Verb::Visible ||
                    v == Verb::Store || v == Verb::Quit || v == Verb::Modules || v == Verb::Types ||
                    v == Verb::Undo || v == Verb::Redo || v == Verb::History || v == Verb::Move;
    // Ok is in this group and in the dialog group, so the same word answers both a message box and
    // a dialog.
    bool messageBox = v == Verb::Yes || v == Verb::No || v == Verb::Ok;
    bool dialog = !topLevel && v != Verb::Yes && v != Verb::No;
    switch (context) {
    case Context::TopLevel:
        if (topLevel) return true;
        *error = u8"no dialog or message box is open to take this answer";
        return false;
    case Context::Dialog:
        if (dialog) return true;
        *error = u8"a dialog is open: it takes click N, click none, key up, key down, type TEXT, clear, ok, "
                 u8"enter, cancel, esc or close";
        return false;
    case Context::MessageBox:
        if (messageBox) return true;
        *error = u8"a message box is open: it takes yes, no or ok (the answers its buttons offer)";
        return false;
    }
    // Reached only for a value outside the three contexts; *error is then left as it was.
    return false;
}

const std::vector<std::string>& TopLevelWords() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The list is kept by hand beside the parser: a new command must be added to
    // both. The synonym exit is parsed but not listed.
    static const std::vector<std::string> words = {"tree", "menu",  "pick", "visible", "store", "modules",
                                                   "types", "undo", "redo", "history", "move", "help", "quit"};
    return words;
}

const std::vector<std::string>& DialogWords() {
    static const std::vector<std::string> words = {"click", "key", "type", "clear", "ok",
                                                   "enter", "cancel", "esc", "close", "help"};
    return words;
}

const std::vector<std::string>& MessageBoxWords() {
    static const std::vector<std::string> words = {"yes", "no", "ok", "help"};
    return words;
}

std::string HelpText() {
    return u8R"(Commands:
  tree                 draw the layer tree: structure, short ids, display names,
                       aliases, types and visibility
  menu OBJECT          list the object's menu, with its separators
  pick OBJECT ITEM     carry out a menu item; ITEM is its caption as shown
                       (e.g. 添加图层) or its number in the menu
  visible              ask the workspace which elements are visible
  store [OBJECT]       show the object's node: path, URL, alias and values
                       (the root's node when OBJECT is left out)
  modules              the loaded modules: file, API version, types, path
  types                the registered layer and element types: kind, family,
                       GUID, name, description and the module that brings it
  undo [N]             take back the last command (or the last N) that changed
                       the workspace, with the tree
  redo [N]             bring back what undo took back (a new command drops it)
  history              the commands kept for undo, numbered, with what each
                       did and where undo and redo stand
  move OBJECT NEWPARENT [POSITION]
                       move the object, with everything below it, into the
                       layer NEWPARENT (or the root, /), one command for undo;
                       POSITION is its place there, counted from 1 among
                       NEWPARENT's objects of its own kind (layers among
                       layers, elements among elements), itself left out;
                       left out or past the last: last. NEWPARENT the
                       object's own parent reorders it. A name taken there
                       gets "#2" (then "#3"...) in its node's path. Refused,
                       changing nothing: the root, into itself or a layer
                       inside it, onto an element, or into a layer whose type
                       does not take the object's type (as its add dialog)
  help                 this text
  quit                 leave the shell (also: exit, or end of input)
OBJECT is a path of display names from the root (/, /Roads, /Roads/Bridges;
a '/' that is part of a name is written \/) or the short id that tree shows
(#3); ids stay the same from one session to the next.
While a dialog is open, the lines act on it:
  click N              click row N of the type list, as shown
  click none           click the empty area below the rows
  key up | key down    move the highlight, drawn > (only a click chooses a
                       type, drawn *; ok takes the chosen type)
  type TEXT            type into the name box (TEXT is the rest of the line;
                       write it in double quotes to keep outer blanks)
  clear                empty the name box
  ok | enter           press OK, or Enter
  cancel | esc | close press Cancel, Esc, or the caption's close box
While a message box is open: yes, no or ok, as its buttons offer.
Words with blanks are written in double quotes, with \" and \\ inside.
A line starting with # is a comment. Lines are UTF-8; a text that code page
936 cannot hold is refused with the character named, a line with a NUL byte
with its column, a line that is not UTF-8 with its first bad byte, and
nothing changes. Control characters in names are shown as \xNN.)";
}

}  // namespace geo2d::shell
