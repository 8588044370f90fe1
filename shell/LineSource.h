// Where the shell's lines come from: the terminal (GNU readline with history
// and Tab completion on Linux, the console's own line editing on Windows),
// or a script (a file, or standard input when it is not a terminal). Lines
// are UTF-8, without their line end.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace geo2d::shell {

class LineSource {
public:
    virtual ~LineSource() = default;
    // False at the end of the input.
    virtual bool ReadLine(const std::string& prompt, std::string* line) = 0;
    // The number of the line last read, from 1.
    virtual int LineNumber() const = 0;
    // True at a terminal: errors are reported and the session goes on.
    virtual bool Interactive() const = 0;
    // Where the lines come from, for messages ("demo.txt", "standard input").
    virtual std::string Name() const = 0;
};

// Reads a script from an open stream; does not own it.
class ScriptSource : public LineSource {
public:
    ScriptSource(std::FILE* file, std::string name);
    bool ReadLine(const std::string& prompt, std::string* line) override;
    int LineNumber() const override { return m_nLine; }
    bool Interactive() const override { return false; }
    std::string Name() const override { return m_strName; }

private:
    std::FILE* m_pFile;
    std::string m_strName;
    int m_nLine = 0;
};

// Completion candidates for the word being typed, given the words before it
// on the line (UTF-8).
using Completer = std::function<std::vector<std::string>(const std::vector<std::string>& before)>;

// The terminal's lines, owned by the caller: GNU readline on Linux, the
// console read as UTF-16 and turned into UTF-8 on Windows (which completes
// nothing). One at a time: readline's state is global.
std::unique_ptr<LineSource> TerminalSource(Completer completer);

}  // namespace geo2d::shell
