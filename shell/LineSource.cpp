// Script and terminal input; see LineSource.h.
#include "LineSource.h"

#include <readline/history.h>
#include <readline/readline.h>

#include <cstdlib>
#include <cstring>

#include "CommandLine.h"

namespace geo2d::shell {
namespace {

// readline calls plain C functions; the one live ReadlineSource puts its
// completer here.
Completer* g_completer = nullptr;
// Filled by Complete for one press of Tab and then read by NextMatch, which readline calls back
// without any context of ours.
std::vector<std::string> g_matches;

// readline calls this with state 0 first and then again until it returns null, so the position is
// kept between calls. It frees each string itself, hence the strdup.
char* NextMatch(const char* text, int state) {
    static size_t next;
    if (state == 0) next = 0;
    size_t length = std::strlen(text);
    while (next < g_matches.size()) {
        const std::string& match = g_matches[next++];
        if (match.compare(0, length, text) == 0) return strdup(match.c_str());
    }
    return nullptr;
}

char** Complete(const char* text, int start, int) {
    // Keeps readline from falling back to file names when there are no candidates.
    rl_attempted_completion_over = 1;
    std::vector<std::string> before;
    std::string error;
    SplitWords(std::string(rl_line_buffer, static_cast<size_t>(start)), &before, &error);
    g_matches = g_completer ? (*g_completer)(before) : std::vector<std::string>();
    // A word typed with an opening quote is matched without it.
    if (text[0] == '"') ++text;
    return rl_completion_matches(text, NextMatch);
}

}  // namespace

ScriptSource::ScriptSource(std::FILE* file, std::string name) : m_pFile(file), m_strName(std::move(name)) {}

bool ScriptSource::ReadLine(const std::string&, std::string* line) {
    line->clear();
    int c;
    // Tells a blank line from the end of the input: a lone line end gives an empty line and true,
    // while a last line without a line end is still delivered.
    bool any = false;
    while ((c = std::fgetc(m_pFile)) != EOF) {
        any = true;
        if (c == '\n') break;
        *line += static_cast<char>(c);
    }
    if (!any) return false;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    ++m_nLine;
    return true;
}

ReadlineSource::ReadlineSource(Completer completer) {
    g_completer = new Completer(std::move(completer));
    rl_readline_name = "geo2d-shell";
    rl_attempted_completion_function = Complete;
    rl_completer_word_break_characters = const_cast<char*>(" \t");
    rl_completer_quote_characters = "\"";
    using_history();
}

ReadlineSource::~ReadlineSource() {
    // Complete stays registered with readline; with the pointer null it offers no candidates.
    delete g_completer;
    g_completer = nullptr;
    g_matches.clear();
}

bool ReadlineSource::ReadLine(const std::string& prompt, std::string* line) {
    char* read = readline(prompt.c_str());
    if (!read) return false;
    *line = read;
    // readline allocates the line with malloc and leaves it to the caller to free.
    std::free(read);
    if (!line->empty()) add_history(line->c_str());
    ++m_nLine;
    return true;
}

}  // namespace geo2d::shell
