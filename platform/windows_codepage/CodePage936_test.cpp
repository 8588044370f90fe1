// The Windows programs run with the ANSI code page 936, as the host does:
// the library's texts are CP936 bytes, and a real window given one of them
// by SetWindowTextA hands back the same bytes through GetWindowTextA.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Texts of the library's kind, and edge bytes of the code page: a trail
// byte that reads as '\' (0x5C) and one that reads as '@' (0x40).
const std::string kTexts[] = {
    "添加容器", "确实要删除吗？", "提示!", "请选择容器类型：", "二维图层根结点", "Roads 1", "\x81\x5C\x81\x40",
};

class RealWindow {
public:
    explicit RealWindow(const char* className, HWND parent = nullptr)
        : m_handle(CreateWindowA(className, "", parent ? WS_CHILD : WS_OVERLAPPEDWINDOW, 0, 0, 200, 50, parent,
                                 nullptr, GetModuleHandleA(nullptr), nullptr)) {}
    RealWindow(const RealWindow&) = delete;
    RealWindow& operator=(const RealWindow&) = delete;
    ~RealWindow() {
        if (m_handle) DestroyWindow(m_handle);
    }
    HWND Handle() const { return m_handle; }

    std::string Text() const {
        std::string text(static_cast<std::size_t>(GetWindowTextLengthA(m_handle)) + 1, '\0');
        text.resize(static_cast<std::size_t>(GetWindowTextA(m_handle, text.data(), static_cast<int>(text.size()))));
        return text;
    }

private:
    HWND m_handle;
};

const char* FrameClass() {
    static const char* name = [] {
        WNDCLASSA frame{};
        frame.lpfnWndProc = DefWindowProcA;
        frame.hInstance = GetModuleHandleA(nullptr);
        frame.lpszClassName = "Geo2DCodePageTest";
        RegisterClassA(&frame);
        return frame.lpszClassName;
    }();
    return name;
}

TEST(CodePage936Test, TheAnsiCodePageIs936AndTheLiteralsAreItsBytes) {
    EXPECT_EQ(GetACP(), 936u);
    EXPECT_EQ(std::string("添加"), "\xCC\xED\xBC\xD3");
}

TEST(CodePage936Test, AWindowAndAnEditBoxKeepTheirTextByteForByte) {
    RealWindow frame(FrameClass());
    ASSERT_NE(frame.Handle(), nullptr) << "CreateWindowA failed: " << GetLastError();
    RealWindow edit("EDIT", frame.Handle());
    ASSERT_NE(edit.Handle(), nullptr) << "CreateWindowA(EDIT) failed: " << GetLastError();
    for (const std::string& text : kTexts) {
        for (const RealWindow* window : {&frame, &edit}) {
            ASSERT_TRUE(SetWindowTextA(window->Handle(), text.c_str()));
            EXPECT_EQ(window->Text(), text);
        }
    }
}

}  // namespace
