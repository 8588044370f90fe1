// The shell's grammar: one command per line, the same from the keyboard, a
// script file or a pipe.
//
//   tree | menu OBJECT | pick OBJECT ITEM | visible | store [OBJECT] | help | quit
//   modules | types | undo [N] | redo [N] | history | move OBJECT NEWPARENT [POSITION]
//   while a dialog is open:      click N | click none | key up | key down |
//                                type TEXT | clear | ok | enter | cancel | esc | close
//   while a message box is open: yes | no | ok
//
// Words are separated by blanks; a word with blanks or quotes is written in
// double quotes, with \" and \\ inside. TEXT is the rest of the line with its
// outer blanks dropped, or one quoted word when it must keep them. A line
// whose first non-blank character is '#' is a comment. Lines come in as UTF-8
// and the words that name things leave the parser in CP936.
#pragma once

#include <string>
#include <vector>

namespace geo2d::shell {

enum class Verb {
    None,  // a blank line or a comment
    Tree,
    Menu,
    Pick,
    Visible,
    Store,
    Modules,
    Types,
    Help,
    Quit,
    Undo,
    Redo,
    History,
    Move,
    Click,
    ClickNone,
    KeyUp,
    KeyDown,
    Type,
    Clear,
    Ok,
    Enter,
    Cancel,
    Esc,
    Close,
    Yes,
    No
};

// Where a command may be given.
enum class Context { TopLevel, Dialog, MessageBox };

struct Command {
    Verb verb = Verb::None;
    std::string object;  // CP936: a path of display names or a short id
    std::string item;    // CP936: a menu caption or its number
    std::string text;    // CP936: the text of `type`
    int row = 0;         // `click N`: the row as shown, from 1
    int count = 1;       // `undo N`, `redo N`: how many commands, from 1
    std::string parent;  // CP936: `move`'s NEWPARENT, named as OBJECT is
    int position = 0;    // `move`'s POSITION, from 1; 0 when left out (last)
};

// Splits a UTF-8 line into words. False with *error on an unclosed quote or
// a stray character after a closing quote.
bool SplitWords(const std::string& line, std::vector<std::string>* words, std::string* error);

// Parses one UTF-8 line. False with a message fit for the user in *error
// when the line is not a command of the grammar, holds a NUL byte, or names
// a text that CP936 cannot hold.
bool ParseCommand(const std::string& line, Command* out, std::string* error);

// Whether the command may be given where `context` says; false with a
// message saying what that place takes.
bool FitsContext(const Command& command, Context context, std::string* error);

// The command words, for help and completion.
const std::vector<std::string>& TopLevelWords();
const std::vector<std::string>& DialogWords();
const std::vector<std::string>& MessageBoxWords();

// The text of `help`, UTF-8 like every text the shell shows.
std::string HelpText();

}  // namespace geo2d::shell
