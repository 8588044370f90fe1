// The one place where texts cross into the desktop host's windows and back.
//
// The windows are Unicode windows and every text reaches them as UTF-16,
// converted here once with MultiByteToWideChar: the library's texts from
// code page 936 (named explicitly, not CP_ACP, so that a machine whose ANSI
// code page is another still shows the Chinese captions right), the host's
// own messages from UTF-8. The A functions under an ANSI code page of 936
// would need no conversion, but the platform builds its dialogs as Unicode
// windows already (an ANSI edit box under Wine takes a DBCS character's two
// bytes as two characters), and a host whose code page is not 936 would
// show mojibake; one conversion at this edge avoids both.
//
// Called on the user-interface thread; results are owned by the caller.
#pragma once

#include <string>

namespace geo2d::desktop {

// CP936 bytes (the library's texts) as UTF-16. A byte sequence that is not
// CP936 comes out as U+FFFD rather than being dropped.
std::wstring FromLibraryText(const std::string& cp936);
// UTF-16 as CP936 bytes for the library; a character CP936 cannot hold
// becomes '?'.
std::string ToLibraryText(const std::wstring& text);
// UTF-8 (the host core's messages, file paths) as UTF-16 and back.
std::wstring FromUtf8(const std::string& utf8);
std::string ToUtf8(const std::wstring& text);

}  // namespace geo2d::desktop
