// What the shell's program needs of the operating system, one file per
// platform (ShellSystemPosix.cpp, ShellSystemWindows.cpp): its arguments and
// paths as UTF-8, the terminal's encoding, whether a stream is a terminal,
// and where the program lies. Called on the shell's one thread.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace geo2d::shell {

// Whether the terminal's lines complete with Tab: readline's do on Linux,
// the Windows console's do not.
extern const bool kTabCompletes;

// Sets the process up to speak UTF-8 with the terminal and raw bytes with
// pipes and files: a UTF-8 locale for readline on Linux; on Windows the
// console's code pages set to UTF-8 and the standard streams made binary,
// so that a pipe carries the same bytes as on Linux.
void PrepareTerminal();

// The command line's arguments after the program's name, as UTF-8 (on
// Windows read from the wide command line, whatever the ANSI code page).
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// True when the stream is a terminal (a console on Windows), not a pipe,
// a file or the null device.
bool IsTerminal(std::FILE* stream);

// Writes UTF-8 text to standard output or standard error: at a Windows
// console as UTF-16 through WriteConsoleW, so that no console code page and
// no write that splits a character can garble it; elsewhere the bytes as
// they are, into the stream's buffer.
void WriteText(std::FILE* stream, const std::string& utf8);

// Opens a file named by a UTF-8 path for reading bytes; null with errno set
// when it cannot. The caller closes it.
std::FILE* OpenForReading(const std::string& path);

// True when a file can be read at the UTF-8 path.
bool IsReadable(const std::string& path);

// The folders, each ending with its separator, where the modules that come
// with the shell lie: beside the program (a build tree), and the
// installation's modules folder (lib/geo2d/modules of the prefix on Linux,
// modules beside the program on Windows). Empty when the system cannot say
// where the program is.
std::vector<std::string> ProgramModuleFolders();

}  // namespace geo2d::shell
