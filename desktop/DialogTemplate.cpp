// The dialog template in memory (see DialogTemplate.h): a DLGTEMPLATE, its
// menu, class, caption and font, then one DLGITEMTEMPLATE per control,
// each starting on a DWORD boundary.
#include "DialogTemplate.h"

namespace geo2d::desktop {
namespace {

// Where the control count sits: after the style and the extended style.
constexpr size_t kCountAt = 4;

}  // namespace

DialogTemplate::DialogTemplate(const std::wstring& caption, DWORD style, short cx, short cy, const std::wstring& font,
                               WORD points) {
    PutLong(style | DS_SETFONT);
    PutLong(0);
    m_words.push_back(0);  // no controls yet
    for (short value : {short{0}, short{0}, cx, cy}) m_words.push_back(static_cast<WORD>(value));
    m_words.push_back(0);  // no menu
    m_words.push_back(0);  // the dialog class
    Put(caption);
    m_words.push_back(points);
    Put(font);
}

void DialogTemplate::Add(const std::wstring& className, const std::wstring& text, int id, DWORD style, short x,
                         short y, short cx, short cy) {
    Begin(style, id, x, y, cx, cy);
    Put(className);
    End(text);
}

void DialogTemplate::Add(WORD classAtom, const std::wstring& text, int id, DWORD style, short x, short y, short cx,
                         short cy) {
    Begin(style, id, x, y, cx, cy);
    m_words.push_back(0xFFFF);
    m_words.push_back(classAtom);
    End(text);
}

void DialogTemplate::Begin(DWORD style, int id, short x, short y, short cx, short cy) {
    if (m_words.size() % 2) m_words.push_back(0);
    PutLong(style | WS_CHILD | WS_VISIBLE);
    PutLong(0);
    for (short value : {x, y, cx, cy}) m_words.push_back(static_cast<WORD>(value));
    m_words.push_back(static_cast<WORD>(id));
    ++m_words[kCountAt];
}

void DialogTemplate::End(const std::wstring& text) {
    Put(text);
    m_words.push_back(0);  // no creation data
}

void DialogTemplate::Put(const std::wstring& text) {
    for (wchar_t character : text) m_words.push_back(static_cast<WORD>(character));
    m_words.push_back(0);
}

void DialogTemplate::PutLong(DWORD value) {
    m_words.push_back(LOWORD(value));
    m_words.push_back(HIWORD(value));
}

}  // namespace geo2d::desktop
