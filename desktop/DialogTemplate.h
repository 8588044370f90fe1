// A dialog template built in memory, for the desktop host's own dialogs
// (the library's dialogs come from its compiled resources): the dialog's
// caption, style, size and font, then its controls, each in dialog units,
// laid out as DialogBoxIndirectParamW reads them. Owns its bytes; the
// template stays valid until it changes or goes. UI thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace geo2d::desktop {

class DialogTemplate {
public:
    // A dialog of size cx by cy in dialog units, in the font given (points).
    DialogTemplate(const std::wstring& caption, DWORD style, short cx, short cy, const std::wstring& font,
                   WORD points);
    DialogTemplate(const DialogTemplate&) = delete;
    DialogTemplate& operator=(const DialogTemplate&) = delete;

    // A control of a system class by its name (L"SysListView32") or, for
    // the predefined ones, its atom (0x0080 button, 0x0082 static).
    void Add(const std::wstring& className, const std::wstring& text, int id, DWORD style, short x, short y,
             short cx, short cy);
    void Add(WORD classAtom, const std::wstring& text, int id, DWORD style, short x, short y, short cx, short cy);

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    void Begin(DWORD style, int id, short x, short y, short cx, short cy);
    void End(const std::wstring& text);
    void Put(const std::wstring& text);
    void PutLong(DWORD value);

    std::vector<WORD> m_words;
};

}  // namespace geo2d::desktop
