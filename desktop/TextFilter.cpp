// The filter box's matching (see TextFilter.h).
#include "TextFilter.h"

namespace geo2d::desktop {
namespace {

// The bytes of the character that starts at `at`: two for a lead byte of
// CP936 followed by another byte, else one.
size_t CharLength(const std::string& text, size_t at) {
    // char may be signed, and then a lead byte such as 0x81 would be negative and fail the range
    // test.
    const auto byte = static_cast<unsigned char>(text[at]);
    // A lead byte that ends the text counts as one byte, so callers may read the second byte
    // whenever the answer is 2.
    return byte >= 0x81 && byte <= 0xFE && at + 1 < text.size() ? 2 : 1;
}

// Folds A to Z alone, whatever the locale.
char Small(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Keeps the length in bytes, so offsets in the folded text and in the original agree. The bytes
// 0x81 0x41 stay as they are, though 0x41 alone would become 0x61.
std::string Folded(const std::string& text) {
    std::string folded;
    folded.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = CharLength(text, at);
        folded += length == 1 ? Small(text[at]) : text[at];
        if (length == 2) folded += text[at + 1];
        at += length;
    }
    return folded;
}

}  // namespace

TextFilter::TextFilter(const std::string& text) : m_folded(Folded(text)) {}

// `at` starts a character of text.
bool TextFilter::SameAt(const std::string& text, size_t at) const {
    for (size_t k = 0; k < m_folded.size();) {
        if (at + k >= text.size()) return false;
        const size_t length = CharLength(text, at + k);
        if (length == 1) {
            // m_folded is in small letters already, so only the text's side is folded here. For a
            // double-byte character the filter must hold both bytes: a filter of 0xBE alone does
            // not match 0xBE 0xA9.
            if (Small(text[at + k]) != m_folded[k]) return false;
        } else if (k + 1 >= m_folded.size() || text[at + k] != m_folded[k] || text[at + k + 1] != m_folded[k + 1]) {
            return false;
        }
        k += length;
    }
    return true;
}

bool TextFilter::Contains(const std::string& text) const {
    if (m_folded.empty()) return true;
    // Written as a sum because the sizes are unsigned: text.size() - m_folded.size() would wrap
    // round for a text shorter than the filter.
    for (size_t at = 0; at + m_folded.size() <= text.size(); at += CharLength(text, at))
        if (SameAt(text, at)) return true;
    return false;
}

bool TextFilter::Matches(const ObjectFacts& facts) const {
    return Contains(facts.displayName) || Contains(facts.alias) || Contains(facts.typeName);
}

std::vector<ObjectHandle> WalkMatching(DesktopWorkspace& workspace, const TextFilter& filter) {
    std::vector<ObjectHandle> found;
    std::vector<ObjectHandle> next;
    if (workspace.Root()) next.push_back(workspace.Root());
    while (!next.empty()) {
        ObjectHandle object = next.back();
        next.pop_back();
        if (filter.Matches(workspace.Facts(object))) found.push_back(object);
        const std::vector<ObjectHandle> rows = workspace.Rows(object);
        // Pushed last row first, so that the first row is popped next: with rows A and B, A and
        // everything below it are visited before B.
        next.insert(next.end(), rows.rbegin(), rows.rend());
    }
    return found;
}

}  // namespace geo2d::desktop
