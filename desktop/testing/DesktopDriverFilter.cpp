// The desktop driver's filter box and properties pane (see DesktopDriver.h):
// keys typed as system input to the window in front, the controls read
// back through their own messages.
#include <utility>
#include <vector>

#include "WindowText.h"
#include "testing/DesktopDriver.h"
#include "testing/KeyInput.h"

namespace geo2d::desktop::testing {
namespace {

// Types into the main window's filter box as system input and reads the box, the focus and the
// properties pane back from the controls. TypeFilter moves the focus into the box before it types,
// while TypeToFocus sends its key to whichever control has the focus by then. The remaining
// methods only read.
std::wstring WideTextOf(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(window, text.data(), length + 1);
    // Cuts off the terminating null, which would otherwise make the comparison with the typed text
    // fail.
    text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace

bool DesktopDriver::TypeFilter(const std::string& text) {
    HWND box = m_window.FilterBoxHandle();
    SetForegroundWindow(m_window.Handle());
    if (!SendKeys({{VK_CONTROL, 0}, {'F', 0}, {'F', KEYEVENTF_KEYUP}, {VK_CONTROL, KEYEVENTF_KEYUP}})) return false;
    if (!WaitUntil([box] { return GetFocus() == box; })) return false;
    std::wstring typed;
    for (wchar_t character : FromUtf8(text)) {
        typed += character;
        if (!SendKeys({{character, KEYEVENTF_UNICODE}, {character, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP}})) return false;
        // The whole text is compared after each key: for "ab" the box must read "a", then "ab".
        // Older text that the first character did not replace makes this wait run out.
        if (!WaitUntil([&] { return WideTextOf(box) == typed; })) return false;
    }
    Settle();
    return true;
}

void DesktopDriver::TypeToFocus(WORD key) {
    TypeKey(key);
    Settle();
}

std::string DesktopDriver::FilterText() const { return ToUtf8(WideTextOf(m_window.FilterBoxHandle())); }
bool DesktopDriver::FilterHasFocus() const { return GetFocus() == m_window.FilterBoxHandle(); }
bool DesktopDriver::TreeHasFocus() const { return GetFocus() == m_window.TreeHandle(); }

std::string DesktopDriver::PropertiesTitle() const {
    return ToUtf8(WideTextOf(GetDlgItem(m_window.Handle(), kPropertiesTitleId)));
}

std::vector<std::vector<std::string>> DesktopDriver::PropertiesRows() const {
    return ListRows(m_window.PropertiesList());
}

}  // namespace geo2d::desktop::testing
