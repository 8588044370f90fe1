// What the desktop's filter box matches: a text contained in an object's
// display name, alias or type name, Latin letters alike in either case.
// Texts are CP936: a double-byte character is compared whole and never
// folded (its second byte may be the code of a Latin letter), and a match
// starts only where a character starts. Plain types: the windows and the
// workspace both use it.
#pragma once

#include <string>
#include <vector>

#include "DesktopWorkspace.h"

namespace geo2d::desktop {

class TextFilter {
public:
    // text: CP936, as the person typed it; empty matches everything.
    explicit TextFilter(const std::string& text = std::string());

    bool Empty() const { return m_folded.empty(); }
    // Whether text (CP936) contains the filter's text.
    bool Contains(const std::string& text) const;
    // Whether the object's display name, alias or type name does.
    bool Matches(const ObjectFacts& facts) const;

private:
    bool SameAt(const std::string& text, size_t at) const;

    std::string m_folded;  // the text with its Latin capitals in small letters
};

// The objects of workspace that match, found by walking its whole tree
// through Rows and Facts, top down: what a workspace without a faster way
// answers.
std::vector<ObjectHandle> WalkMatching(DesktopWorkspace& workspace, const TextFilter& filter);

}  // namespace geo2d::desktop
