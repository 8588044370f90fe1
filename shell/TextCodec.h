// The shell's edge between the terminal and the host: the terminal speaks
// UTF-8, everything behind the shell (the host core, the library) speaks
// code page 936. Every text that comes in from a script or the keyboard
// passes ToCp936 once, and every text that goes out passes ToUtf8 once;
// paths and the system's messages the host core names in its texts pass
// ToCp936OrEscaped on their way in. Nothing else in the shell converts.
#pragma once

#include <string>

namespace geo2d::shell {

// Converts UTF-8 to CP936. Returns false, and names the first character
// that CP936 cannot hold (or the first malformed byte) in *error, when the
// text cannot be converted; *out is then left unchanged.
bool ToCp936(const std::string& utf8, std::string* out, std::string* error);

// A UTF-8 text of the system (a path, a loader's message) for a CP936
// message of the host core (its SystemText): converted, or, when CP936
// cannot hold it, with every byte beyond ASCII written as "\xNN".
std::string ToCp936OrEscaped(const std::string& utf8);

// "" for well-formed UTF-8; else "not valid UTF-8 at byte N (0xXX): why",
// N counted from 1, naming the first malformed sequence by its first byte
// and never quoting the raw bytes.
std::string DescribeMalformedUtf8(const std::string& text);

// Converts CP936 to UTF-8. Bytes that are not valid CP936 are shown as
// "\xNN" so that the terminal never receives broken UTF-8.
std::string ToUtf8(const std::string& cp936);

// ToUtf8 for texts shown on the terminal as part of a drawing (names,
// aliases, values): control characters (below 0x20, and DEL) are written as
// "\xNN" as well, so that a name cannot move the cursor, ring the bell or
// send the terminal an escape sequence. The texts themselves stay as stored.
std::string ToShownUtf8(const std::string& cp936);

}  // namespace geo2d::shell
