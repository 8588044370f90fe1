// The terminal's lines through GNU readline (Linux): history and Tab
// completion; see LineSource.h.
#include <readline/history.h>
#include <readline/readline.h>

#include <cstdlib>
#include <cstring>

#include "CommandLine.h"
#include "LineSource.h"

namespace geo2d::shell {
namespace {

// readline calls plain C functions; the one live ReadlineSource puts its
// completer here.
Completer* g_completer = nullptr;
std::vector<std::string> g_matches;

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
    rl_attempted_completion_over = 1;
    std::vector<std::string> before;
    std::string error;
    SplitWords(std::string(rl_line_buffer, static_cast<size_t>(start)), &before, &error);
    g_matches = g_completer ? (*g_completer)(before) : std::vector<std::string>();
    // A word typed with an opening quote is matched without it.
    if (text[0] == '"') ++text;
    return rl_completion_matches(text, NextMatch);
}

// GNU readline on the terminal; owns the completer readline's callbacks use.
class ReadlineSource : public LineSource {
public:
    explicit ReadlineSource(Completer completer) {
        g_completer = new Completer(std::move(completer));
        rl_readline_name = "geo2d-shell";
        rl_attempted_completion_function = Complete;
        rl_completer_word_break_characters = const_cast<char*>(" \t");
        rl_completer_quote_characters = "\"";
        using_history();
    }
    ReadlineSource(const ReadlineSource&) = delete;
    ReadlineSource& operator=(const ReadlineSource&) = delete;
    ~ReadlineSource() override {
        delete g_completer;
        g_completer = nullptr;
        g_matches.clear();
    }

    bool ReadLine(const std::string& prompt, std::string* line) override {
        char* read = readline(prompt.c_str());
        if (!read) return false;
        *line = read;
        std::free(read);
        if (!line->empty()) add_history(line->c_str());
        ++m_nLine;
        return true;
    }
    int LineNumber() const override { return m_nLine; }
    bool Interactive() const override { return true; }
    std::string Name() const override { return "terminal"; }

private:
    int m_nLine = 0;
};

}  // namespace

std::unique_ptr<LineSource> TerminalSource(Completer completer) {
    return std::make_unique<ReadlineSource>(std::move(completer));
}

}  // namespace geo2d::shell
