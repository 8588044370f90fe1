// Dialogs and message boxes on the terminal; see DialogPrinter.h.
#include "DialogPrinter.h"

#include <algorithm>

#include "TextCanvas.h"
#include "TextCodec.h"

namespace geo2d::shell {
namespace {

using geo2d::mfc::ControlKind;
using geo2d::mfc::ControlView;

// Rounds to the nearest cell, halves upwards: 5 units give 1 cell, 6 give 2.
int Across(int dialogUnits) { return (dialogUnits + 2) / 4; }
// The same rounding by eighths: 11 units give 1 row, 12 give 2.
int Down(int dialogUnits) { return (dialogUnits + 4) / 8; }

// Column widths are pixels; a cell is taken as eight of them.
int ColumnCells(int pixels) { return std::max(4, (pixels + 4) / 8); }

void DrawButton(TextCanvas& canvas, const ControlView& c, int x, int y, int width) {
    std::string caption = ToUtf8(c.text);
    // The angle brackets mark the default button, the one Enter presses.
    std::string face = c.kind == ControlKind::DefaultPushButton ? "[<" + caption + ">]" : "[ " + caption + " ]";
    // Centres the face: 8 cells in a width of 12 start 2 cells in. A face wider than its button
    // gets no padding and runs over to the right, so the caption is not cut here.
    int pad = std::max(0, (width - static_cast<int>(DisplayWidth(face))) / 2);
    // Takes the middle row of the control, the upper one when the count is even: 2 rows give
    // offset 0, 3 rows give 1.
    canvas.Put(x + pad, y + std::max(0, Down(c.cy) - 1) / 2, face);
}

void DrawEdit(TextCanvas& canvas, const ControlView& c, int x, int y, int width) {
    // Two cells go to the brackets. At least one remains, however narrow the control is.
    int inner = std::max(1, width - 2);
    // Long texts scroll: the end of the text stays in view, as it does while typing.
    std::string text = FitTailToWidth(ToUtf8(c.text), static_cast<size_t>(inner));
    canvas.Put(x, y + std::max(0, Down(c.cy) - 1) / 2, "[" + PadToWidth(text, inner) + "]");
}

void DrawList(TextCanvas& canvas, const ControlView& c, int x, int y, int width, int height, int chosenRow) {
    const geo2d::mfc::ListViewState& list = c.list;
    // From the top, the list holds the frame, the header at y + 1, a rule at y + 2 and rows from y
    // + 3, with the frame again at y + height - 1.
    canvas.Frame(x, y, width, height);
    int inner = width - 2;
    // Three blanks stand over the marker (one cell) and the row number (two cells) that start each
    // row, so the headings line up with their columns. Changing one prefix means changing the
    // other.
    std::string header = "   ";
    for (const auto& column : list.columns) header += PadToWidth(ToUtf8(column.heading), ColumnCells(column.width));
    canvas.Put(x + 1, y + 1, header, inner);
    canvas.HorizontalLine(x + 1, y + 2, inner);
    // Four lines are taken by the two borders, the header and the rule: a height of 10 leaves room
    // for 6 rows.
    int shown = std::max(0, height - 4);
    for (int r = 0; r < static_cast<int>(list.rows.size()) && r < shown; ++r) {
        // The chosen row is the one a click chose, what ok takes; the arrow
        // keys move the list's highlight (its selection and focus) only.
        const bool highlighted = r == list.selectedRow || r == list.focusedRow;
        // The chosen mark wins when a row is both chosen and highlighted, since one cell holds one
        // mark.
        std::string line = r == chosenRow ? "*" : highlighted ? ">" : " ";
        // Rows are counted from 0 in the list and shown from 1, which is how click expects them.
        std::string number = std::to_string(r + 1);
        line += PadToWidth(number, 2);
        for (size_t col = 0; col < list.columns.size(); ++col) {
            // A row may have fewer cells than there are columns; the missing ones are drawn blank
            // so that the widths still add up.
            std::string text = col < list.rows[r].size() ? ToUtf8(list.rows[r][col]) : std::string();
            line += PadToWidth(text, ColumnCells(list.columns[col].width));
        }
        canvas.Put(x + 1, y + 3 + r, line, inner);
    }
    if (static_cast<int>(list.rows.size()) > shown && shown > 0)
        canvas.Put(x + 1, y + height - 2, "  ... " + std::to_string(list.rows.size() - shown) + u8" more rows", inner);
    if (list.rows.empty()) canvas.Put(x + 1, y + 3, u8"   (no rows)", inner);
}

void DrawControl(TextCanvas& canvas, const ControlView& c, int chosenRow) {
    // The added 1 steps over the dialog's own frame, because control positions are relative to the
    // inside of the dialog.
    int x = 1 + Across(c.x), y = 1 + Down(c.y);
    // A control that rounds down to nothing still gets one cell each way.
    int width = std::max(1, Across(c.cx)), height = std::max(1, Down(c.cy));
    switch (c.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton:
        DrawButton(canvas, c, x, y, width);
        break;
    case ControlKind::Edit:
        DrawEdit(canvas, c, x, y, width);
        break;
    case ControlKind::ListView:
        // Five lines are the least that hold the borders, the header, the rule and one row.
        DrawList(canvas, c, x, y, width, std::max(5, height), chosenRow);
        break;
    case ControlKind::GroupBox:
        canvas.Frame(x, y, width, std::max(2, height + 1), ToUtf8(c.text));
        break;
    case ControlKind::CheckBox:
        canvas.Put(x, y, "[ ] " + ToUtf8(c.text), width);
        break;
    case ControlKind::Static:
    case ControlKind::Other:
        canvas.Put(x, y, ToUtf8(c.text), width + 2);
        break;
    }
}

}  // namespace

std::string DrawDialog(const geo2d::mfc::DialogView& view, int chosenRow) {
    // A view without a template gets an inside of 40 by 10 cells. Otherwise the size follows the
    // template: 200 units across give 50 cells, and 52 with the frame.
    int width = 2 + (view.resource ? Across(view.resource->cx) : 40);
    int height = 2 + (view.resource ? Down(view.resource->cy) : 10);
    TextCanvas canvas(width, height);
    canvas.Frame(0, 0, width, height, ToUtf8(view.caption) + u8"  [x]");
    // Group boxes first: they frame what is drawn in them.
    for (const ControlView& c : view.controls)
        if (c.kind == ControlKind::GroupBox) DrawControl(canvas, c, chosenRow);
    // Second pass: drawn later, these controls lie over the group box frames, whatever their order
    // in the template.
    for (const ControlView& c : view.controls)
        if (c.kind != ControlKind::GroupBox) DrawControl(canvas, c, chosenRow);
    return canvas.Render();
}

std::string AnswerCaption(int answer) {
    switch (answer) {
    case IDOK: return u8"确定";
    case IDCANCEL: return u8"取消";
    case IDYES: return u8"是(Y)";
    case IDNO: return u8"否(N)";
    case IDABORT: return u8"中止(A)";
    case IDRETRY: return u8"重试(R)";
    case IDIGNORE: return u8"忽略(I)";
    }
    return "?";
}

// An empty result means the grammar has no word for the answer, as for abort, retry and ignore.
std::string AnswerWord(int answer) {
    switch (answer) {
    case IDOK: return "ok";
    case IDCANCEL: return "cancel";
    case IDYES: return "yes";
    case IDNO: return "no";
    }
    return std::string();
}

std::string DrawMessageBox(const geo2d::mfc::MessageBoxRequest& request) {
    // The icon is a number in a field of the flags, not a set of separate bits: the exclamation
    // value contains the bits of the question and hand values. It must be masked out and compared
    // whole.
    UINT icon = request.flags & MB_ICONMASK;
    std::string mark = icon == MB_ICONQUESTION ? "(?) " : icon == MB_ICONEXCLAMATION ? "(!) " :
                       icon == MB_ICONHAND ? "(x) " : icon == MB_ICONASTERISK ? "(i) " : "";
    std::string text = mark + ToUtf8(request.text);
    std::string buttons;
    for (int answer : geo2d::mfc::OfferedAnswers(request.flags)) buttons += "[ " + AnswerCaption(answer) + " ]  ";
    // Drops the two blanks that follow the last button, which would otherwise push the row off
    // centre.
    buttons = buttons.substr(0, buttons.size() - 2);
    // The widest of the three texts sets the inner width; the caption asks for 8 cells more to
    // leave some of the frame visible beside it.
    int inner = static_cast<int>(std::max({DisplayWidth(text), DisplayWidth(buttons), DisplayWidth(ToUtf8(request.caption)) + 8}));
    // Five rows: border, text, a blank row, buttons, border. The 4 extra columns are a border and
    // a blank on each side.
    TextCanvas canvas(inner + 4, 5);
    canvas.Frame(0, 0, inner + 4, 5, ToUtf8(request.caption));
    canvas.Put(2, 1, text);
    // With an inner width of 30 and buttons of 20 cells, the row starts at 2 + 5 = 7.
    canvas.Put(2 + (inner - static_cast<int>(DisplayWidth(buttons))) / 2, 3, buttons);
    return canvas.Render();
}

}  // namespace geo2d::shell
