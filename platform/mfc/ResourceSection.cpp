// Reading a module's resource section through the system's resource
// functions, and decoding its dialog templates word by word.
#include "platform/mfc/ResourceSection.h"

#include <windows.h>

#include <cstring>

namespace geo2d::resource_section {
namespace {

// A cursor over one template; every read checks the template's end.
class TemplateReader {
public:
    TemplateReader(const BYTE* data, DWORD size) : m_data(data), m_size(size) {}

    // False once a read or skip has run past the template's end, and it never turns true again.
    // Callers can therefore decode straight through and test it once when done.
    bool Ok() const { return m_ok; }
    WORD Word() { return Read<WORD>(); }
    DWORD Dword() { return Read<DWORD>(); }
    short Short() { return static_cast<short>(Read<WORD>()); }
    BYTE Byte() { return Read<BYTE>(); }
    // Rounds up to the next multiple of four, counted from the template's start: 5 becomes 8,
    // while 8 stays 8. The end is not checked here; the next read does that.
    void AlignToDword() { m_at = (m_at + 3) & ~static_cast<DWORD>(3); }
    void Skip(DWORD bytes) { m_at += bytes; m_ok = m_ok && m_at <= m_size; }

    // A NUL-terminated UTF-16 text, as CP936 bytes.
    std::string Text() {
        std::wstring wide;
        // A failed read returns 0 and clears m_ok, so a text without its terminator ends the loop
        // at the template's end.
        for (WORD c = Word(); m_ok && c != 0; c = Word()) wide.push_back(static_cast<wchar_t>(c));
        if (wide.empty()) return "";
        // The first call only measures. Since the length is passed explicitly, no terminator is
        // counted: two Chinese characters give 4 bytes.
        int length = WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
        std::string bytes(static_cast<std::size_t>(length), '\0');
        WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), length, nullptr, nullptr);
        return bytes;
    }

    // A text or an ordinal (0xFFFF, then the number): the text, or "#n".
    std::string TextOrOrdinal() {
        // Peeking leaves the word in place, because for a text it is already the first character.
        // An empty text is a single zero word, which Text consumes.
        WORD first = Peek();
        if (first != 0xFFFF) return Text();
        Word();
        return "#" + std::to_string(Word());
    }

private:
    template <class T>
    T Read() {
        T value{};
        // After one failure the position stays put and later reads return zero, so no field is
        // taken from a wrong offset.
        if (!m_ok || m_at + sizeof(T) > m_size) {
            m_ok = false;
            return value;
        }
        // Copied rather than dereferenced, since a DWORD may lie at an offset that is not a
        // multiple of four.
        std::memcpy(&value, m_data + m_at, sizeof(T));
        m_at += sizeof(T);
        return value;
    }
    WORD Peek() {
        DWORD at = m_at;
        WORD value = Word();
        m_at = at;
        return value;
    }

    const BYTE* m_data;
    DWORD m_size;
    DWORD m_at = 0;
    bool m_ok = true;
};

// The predefined classes of a template's ordinals.
std::string ClassName(const std::string& read) {
    // TextOrOrdinal renders ordinal 0x80 as "#128", hence decimal numbers here. Other ordinals and
    // registered class names pass through unchanged.
    if (read == "#128") return "Button";
    if (read == "#129") return "Edit";
    if (read == "#130") return "Static";
    if (read == "#131") return "ListBox";
    if (read == "#132") return "ScrollBar";
    if (read == "#133") return "ComboBox";
    return read;
}

std::string TypeName(LPCSTR type) {
    if (!IS_INTRESOURCE(type)) return type;
    // A numbered type carries its number in the pointer value itself, so it must not be read as a
    // string.
    WORD number = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(type));
    if (number == 5) return "DIALOG";
    if (number == 16) return "VERSION";
    return "#" + std::to_string(number);
}

void ReadControl(TemplateReader& in, bool extended, Control& control) {
    in.AlignToDword();
    if (extended) in.Dword();  // help id
    // The two template forms store the style pair in opposite orders.
    if (extended) {
        control.exStyle = in.Dword();
        control.style = in.Dword();
    } else {
        control.style = in.Dword();
        control.exStyle = in.Dword();
    }
    control.x = in.Short();
    control.y = in.Short();
    control.cx = in.Short();
    control.cy = in.Short();
    // The plain form has a 16-bit id; going through short sign-extends 0xFFFF to -1, matching what
    // 0xFFFFFFFF gives in the extended form.
    control.id = extended ? static_cast<int>(in.Dword()) : static_cast<short>(in.Word());
    control.className = ClassName(in.TextOrOrdinal());
    control.text = in.TextOrOrdinal();
    // The count is read before Skip starts, so the skip begins just after the count word.
    in.Skip(in.Word());  // creation data
}

bool Decode(const BYTE* data, DWORD size, Dialog& dialog) {
    TemplateReader in(data, size);
    // Looks at the raw bytes without moving the reader: words 1 and 0xFFFF mark the extended form.
    // In a plain template the same four bytes are the style.
    dialog.extended = size >= 4 && data[0] == 1 && data[1] == 0 && data[2] == 0xFF && data[3] == 0xFF;
    if (dialog.extended) {
        in.Dword();  // version and signature
        in.Dword();  // help id
        dialog.exStyle = in.Dword();
        dialog.style = in.Dword();
    } else {
        dialog.style = in.Dword();
        dialog.exStyle = in.Dword();
    }
    WORD count = in.Word();
    dialog.x = in.Short();
    dialog.y = in.Short();
    dialog.cx = in.Short();
    dialog.cy = in.Short();
    // Menu and class are dropped, but they vary in length and must be read to reach the caption.
    in.TextOrOrdinal();  // menu
    in.TextOrOrdinal();  // window class
    dialog.caption = in.Text();
    // With neither bit set no font fields are read, pointSize stays 0 and the controls follow the
    // caption directly.
    if (dialog.style & (DS_SETFONT | DS_FIXEDSYS)) {
        dialog.pointSize = in.Word();
        if (dialog.extended) {
            dialog.weight = in.Word();
            dialog.italic = in.Byte();
            dialog.charset = in.Byte();
        }
        dialog.face = in.Text();
    }
    // The count is a WORD, so at most 65535 controls are made. If the data ends early the rest are
    // filled with zeros and Ok reports it.
    dialog.controls.resize(count);
    for (Control& control : dialog.controls) ReadControl(in, dialog.extended, control);
    return in.Ok();
}

// Passed as the LONG_PTR parameter through the type, name and language enumerations; a non-empty
// error makes Read fail.
struct Walk {
    HMODULE module;
    Section* section;
    std::string error;
};

BOOL CALLBACK OnLanguage(HMODULE module, LPCSTR type, LPCSTR name, WORD language, LONG_PTR param) {
    Walk& walk = *reinterpret_cast<Walk*>(param);
    unsigned number = IS_INTRESOURCE(name) ? static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name)) : 0;
    // Recorded before decoding, so a dialog that cannot be read still appears among the entries.
    walk.section->entries.push_back({TypeName(type), number, language});
    if (TypeName(type) != "DIALOG") return TRUE;
    HRSRC found = FindResourceExA(module, type, name, language);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const BYTE* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    Dialog dialog;
    dialog.id = number;
    dialog.language = language;
    if (!data || !Decode(data, SizeofResource(module, found), dialog)) {
        walk.error = "dialog " + std::to_string(number) + " cannot be read";
        return FALSE;
    }
    walk.section->dialogs.push_back(dialog);
    return TRUE;
}

BOOL CALLBACK OnName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param) {
    // Returning the inner result lets a FALSE from OnLanguage stop the outer enumeration as well.
    return EnumResourceLanguagesA(module, type, name, OnLanguage, param);
}

BOOL CALLBACK OnType(HMODULE module, LPSTR type, LONG_PTR param) {
    return EnumResourceNamesA(module, type, OnName, param);
}

}  // namespace

// Appends to section without clearing it; after a malformed template it keeps what was gathered up
// to then.
bool Read(const std::string& path, Section& section, std::string& error) {
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) {
        error = "cannot load " + path + " as data: Windows error " + std::to_string(GetLastError());
        return false;
    }
    Walk walk{module, &section, ""};
    EnumResourceTypesA(module, OnType, reinterpret_cast<LONG_PTR>(&walk));
    // Can be released now because entries and dialogs hold their own copies, not pointers into the
    // module.
    FreeLibrary(module);
    error = walk.error;
    return error.empty();
}

}  // namespace geo2d::resource_section
