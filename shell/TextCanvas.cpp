// Terminal cells for the dialog drawings; see TextCanvas.h.
#include "TextCanvas.h"

namespace geo2d::shell {
namespace {

// Reads the UTF-8 character at *at and moves past it.
unsigned long NextCodePoint(const std::string& text, size_t* at, std::string* glyph) {
    size_t start = *at;
    unsigned char lead = static_cast<unsigned char>(text[start]);
    // The lead byte alone picks the length; a stray continuation byte counts as a character of its
    // own, so the position moves on at each call. *at must lie inside the text.
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the text is shortened to the bytes left, which keeps the
    // loop below in range.
    if (start + length > text.size()) length = text.size() - start;
    *glyph = text.substr(start, length);
    *at = start + length;
    // The mask keeps the lead byte's payload bits. For "…" (E2 80 A6) that is 0x2, and the two
    // continuation bytes make it 0x80, then 0x2026.
    unsigned long cp = length == 1 ? lead : (lead & (0xFF >> (length + 1)));
    for (size_t i = 1; i < length; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[start + i]) & 0x3F);
    return cp;
}

// East Asian wide and full-width ranges: what a terminal draws two cells wide.
int CodePointWidth(unsigned long cp) {
    if (cp < 0x20 || cp == 0x7F) return 0;
    if ((cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) || (cp >= 0x3041 && cp <= 0x33FF) ||
        (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
        (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
        (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1F64F) ||
        (cp >= 0x1F900 && cp <= 0x1F9FF) || (cp >= 0x20000 && cp <= 0x3FFFD))
        return 2;
    // The ellipsis and the box-drawing lines land here; FitWithEllipsis and the frame drawing
    // count on their being one column wide.
    return 1;
}

}  // namespace

size_t DisplayWidth(const std::string& utf8) {
    size_t width = 0;
    std::string glyph;
    for (size_t at = 0; at < utf8.size();) width += CodePointWidth(NextCodePoint(utf8, &at, &glyph));
    return width;
}

std::string FitToWidth(const std::string& utf8, size_t columns) {
    size_t width = 0;
    std::string glyph;
    size_t at = 0;
    while (at < utf8.size()) {
        // NextCodePoint moves `at` past the character before its width is known, so the cut needs
        // the old offset: "a类型" in 2 columns would reach 3 with "类" and gives "a".
        size_t before = at;
        int w = CodePointWidth(NextCodePoint(utf8, &at, &glyph));
        if (width + w > columns) return utf8.substr(0, before);
        width += w;
    }
    return utf8;
}

// UTF-8 is decoded forwards, so all starts and widths are collected first, then characters are
// dropped from the front until the rest fits: "a类型" in 3 columns goes from 5 to 4 to 2 and leaves
// "型".
std::string FitTailToWidth(const std::string& utf8, size_t columns) {
    std::vector<size_t> starts;
    std::vector<int> widths;
    std::string glyph;
    size_t total = 0;
    for (size_t at = 0; at < utf8.size();) {
        starts.push_back(at);
        widths.push_back(CodePointWidth(NextCodePoint(utf8, &at, &glyph)));
        total += widths.back();
    }
    size_t first = 0;
    while (total > columns && first < starts.size()) total -= widths[first++];
    return first < starts.size() ? utf8.substr(starts[first]) : std::string();
}

std::string FitWithEllipsis(const std::string& utf8, size_t columns) {
    // Blanks that pad a text out are no part of it: cutting them cuts nothing.
    const std::string text = utf8.substr(0, utf8.find_last_not_of(' ') + 1);
    if (DisplayWidth(text) <= columns) return FitToWidth(utf8, columns);
    // Without this, columns - 1 would wrap around below.
    if (columns == 0) return std::string();
    return FitToWidth(utf8, columns - 1) + u8"…";
}

std::string PadToWidth(const std::string& utf8, size_t columns) {
    std::string fitted = FitWithEllipsis(utf8, columns);
    // The fitted text is never wider than `columns`, so the subtraction cannot wrap. "类型名称" in 4
    // columns fits as "类…", 3 wide, and gets one blank.
    return fitted + std::string(columns - DisplayWidth(fitted), ' ');
}

// A size below 1 becomes 1. m_cells is built from the two clamped members, so it must stay
// declared after them.
TextCanvas::TextCanvas(int width, int height)
    : m_width(width < 1 ? 1 : width),
      m_height(height < 1 ? 1 : height),
      m_cells(m_height, std::vector<Cell>(m_width)) {}

void TextCanvas::PutGlyph(int x, int y, const std::string& glyph, int width) {
    // A glyph that does not fit whole is dropped, not cut, so callers may draw past the edges.
    if (y < 0 || y >= m_height || x < 0 || x + width > m_width) return;
    // Overwriting half of a wide character blanks its other half.
    for (int c = x; c < x + width; ++c) {
        // Only the first column can cover a character that began left of x; the next line handles
        // one that reaches beyond the last column.
        if (m_cells[y][c].covered && c - 1 < x) m_cells[y][c - 1] = Cell();
        if (c + 1 < m_width && m_cells[y][c + 1].covered && c + 1 >= x + width) m_cells[y][c + 1] = Cell();
    }
    m_cells[y][x] = Cell{glyph, false};
    // The empty glyph adds nothing in Render, so the row keeps its column count.
    if (width == 2) m_cells[y][x + 1] = Cell{"", true};
}

void TextCanvas::Put(int x, int y, const std::string& utf8, int maxColumns) {
    int limit = maxColumns < 0 ? m_width : x + maxColumns;
    if (limit > m_width) limit = m_width;
    // Also keeps limit - x positive for the cast below.
    if (x < 0 || x >= limit) return;
    const std::string fitted = FitWithEllipsis(utf8, static_cast<size_t>(limit - x));
    std::string glyph;
    for (size_t at = 0; at < fitted.size();) {
        int w = CodePointWidth(NextCodePoint(fitted, &at, &glyph));
        // Control characters take no cell; stored, a line feed would break the row in Render.
        if (w == 0) continue;
        if (x + w > limit) return;
        PutGlyph(x, y, glyph, w);
        x += w;
    }
}

void TextCanvas::HorizontalLine(int x, int y, int width) {
    for (int i = 0; i < width; ++i) PutGlyph(x + i, y, u8"─", 1);
}

void TextCanvas::Frame(int x, int y, int width, int height, const std::string& title) {
    if (width < 2 || height < 2) return;
    HorizontalLine(x + 1, y, width - 2);
    HorizontalLine(x + 1, y + height - 1, width - 2);
    for (int i = 1; i < height - 1; ++i) {
        PutGlyph(x, y + i, u8"│", 1);
        PutGlyph(x + width - 1, y + i, u8"│", 1);
    }
    PutGlyph(x, y, u8"┌", 1);
    PutGlyph(x + width - 1, y, u8"┐", 1);
    PutGlyph(x, y + height - 1, u8"└", 1);
    PutGlyph(x + width - 1, y + height - 1, u8"┘", 1);
    // Drawn last, over the top line. In a frame 12 wide at x = 0 the title may use columns 2 to 9,
    // leaving a piece of line beside each corner.
    if (!title.empty()) Put(x + 2, y, " " + title + " ", width - 4);
}

std::string TextCanvas::Render() const {
    std::string out;
    for (const auto& row : m_cells) {
        std::string line;
        for (const Cell& cell : row) line += cell.glyph;
        size_t end = line.find_last_not_of(' ');
        // An all-blank row still yields its '\n', so the output has m_height lines.
        out += (end == std::string::npos ? std::string() : line.substr(0, end + 1)) + "\n";
    }
    return out;
}

}  // namespace geo2d::shell
