// Recognising an "rpk" node URL. This file holds only ASCII texts, so that it
// builds without the code page flag (the fuzz target compiles it with clang).
#include "nodestore/NodeUrl.h"

namespace {

// Splits text at its first '/': before receives the bytes ahead of it, text
// keeps those after it. Find yields -1 for a missing '/', and Left and Right
// clamp their counts to [0, length], so a missing '/' gives an empty before
// and leaves text whole.
void SplitAtSlash(CString& text, std::string& before) {
    int p = text.Find('/');
    before = text.Left(p).str();
    text = text.Right(text.GetLength() - p - 1);
}

}  // namespace

int ParseNodeUrl(CString url, NodeUrlParts& parts) {
    if (url.IsEmpty()) return 0;
    int p = url.Find(':');
    if (url.Left(p) != "rpk") return 0;
    // p is 3 here: drop the scheme, the colon and the two bytes after it.
    CString s = url.Right(url.GetLength() - p - 3);
    std::string segment1;
    std::string segment2;
    SplitAtSlash(s, segment1);
    SplitAtSlash(s, segment2);
    parts.segment1 = segment1;
    parts.segment2 = segment2;
    parts.remainder = s.str();
    return 1;
}
