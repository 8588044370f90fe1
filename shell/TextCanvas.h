// A grid of terminal cells on which the shell draws dialogs and message
// boxes. Texts are put in UTF-8; a wide character (CJK, full-width forms)
// takes two cells, so what is drawn lines up on the terminal.
#pragma once

#include <string>
#include <vector>

namespace geo2d::shell {

// Columns a UTF-8 text takes on the terminal.
size_t DisplayWidth(const std::string& utf8);
// The longest prefix of a UTF-8 text that fits in `columns`.
std::string FitToWidth(const std::string& utf8, size_t columns);
// The longest suffix of a UTF-8 text that fits in `columns`.
std::string FitTailToWidth(const std::string& utf8, size_t columns);
// The text as it is when it fits in `columns` (trailing blanks cut as
// needed); else cut to fit with "…" as its last column, so that a reader
// sees it goes on.
std::string FitWithEllipsis(const std::string& utf8, size_t columns);
// The text padded with blanks, or cut with "…", to exactly `columns`.
std::string PadToWidth(const std::string& utf8, size_t columns);

class TextCanvas {
public:
    TextCanvas(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Puts text at (x, y), cut at `maxColumns` (and at the right edge) with
    // "…" as its last column.
    void Put(int x, int y, const std::string& utf8, int maxColumns = -1);
    // A frame of box-drawing lines; a title, when given, sits in its top line.
    void Frame(int x, int y, int width, int height, const std::string& title = std::string());
    void HorizontalLine(int x, int y, int width);

    // The rows, trailing blanks dropped, each followed by '\n'.
    std::string Render() const;

private:
    struct Cell {
        std::string glyph = " ";
        bool covered = false;  // the right half of a wide character
    };
    void PutGlyph(int x, int y, const std::string& glyph, int width);

    int m_width;
    int m_height;
    std::vector<std::vector<Cell>> m_cells;
};

}  // namespace geo2d::shell
