// The system's half of the shell's UTF-8/CP936 edge: the two conversions
// TextCodec builds its checks and escapes on, one file per platform (iconv
// on Linux, MultiByteToWideChar and WideCharToMultiByte on Windows). No
// state; callable on any thread.
#pragma once

#include <cstddef>
#include <string>

namespace geo2d::shell::codec {

// True when the system can convert between UTF-8 and code page 936 at all.
bool Available();

// Converts the whole of a well-formed UTF-8 text to code page 936. False
// when some character has no CP936 form the system admits to; *cp936 is
// then unspecified. A converter may still drop or replace a character
// without a word: the caller checks the round trip.
bool Cp936Of(const std::string& utf8, std::string* cp936);

// Converts CP936 bytes from the start of text on, appending UTF-8 to *out,
// up to the end or to the first byte that starts no CP936 character it
// knows; answers the number of bytes converted.
size_t Utf8OfPrefix(const char* text, size_t size, std::string* out);

}  // namespace geo2d::shell::codec
