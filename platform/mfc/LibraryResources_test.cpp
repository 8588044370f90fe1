// The library's three dialog templates and its version information, read
// back from the table its resource script compiles to, field by field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mfc/afxcmn.h"
#include "platform/mfc/ResourceTable.h"
#include "resources/resource.h"

namespace {

using geo2d::mfc::DialogControlResource;
using geo2d::mfc::DialogResource;

// Each expected dialog is looked up by its id among the resources registered under the static
// module state's handle, and the entry found is compared with values written out here by hand. The
// first test walks the table of expectations, and the other two pin down what it cannot show: the
// exact bytes of the Chinese texts and the version block. A lookup or a count that later lines
// depend on is an ASSERT, so that a missing entry ends the test instead of being dereferenced. The
// single values are EXPECTs, so one run reports every difference.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kList = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

struct ExpectedControl {
    const char* statement;
    int id;
    const char* text;
    const char* className;
    short x, y, cx, cy;
    // Only the style bits beyond WS_CHILD | WS_VISIBLE, which the comparison adds itself. A plain
    // push button is therefore listed with WS_TABSTOP alone.
    DWORD furtherStyles;
};

struct ExpectedDialog {
    UINT id;
    bool extended;
    const char* caption;
    // Size in dialog units. The dialog's own x and y have no field here and are not compared.
    short cx, cy;
    WORD pointSize;
    const char* face;
    WORD weight;  // 0: not carried by DIALOG templates
    BYTE italic;
    BYTE charset;
    DWORD style;
    std::vector<ExpectedControl> controls;
};

// The bits the three dialogs share. The rename dialog adds DS_FIXEDSYS in its own row.
const DWORD kAddStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// Controls stand in the order of the template, because they are compared by index: moving a
// statement in the script means moving its row here. Labels and group boxes share the id -1, so an
// id alone would not tell them apart.
const ExpectedDialog kExpectedDialogs[] = {
    {IDD_ADDCONTAINER_DIALOG, true, "添加容器", 191, 215, 10, "宋体", 400, 0, 1, kAddStyle,
     {{"DEFPUSHBUTTON", IDOK, "确定", "Button", 144, 165, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
      {"PUSHBUTTON", IDCANCEL, "取消", "Button", 144, 190, 40, 14, WS_TABSTOP},
      {"LTEXT", -1, "请选择容器类型：", "Static", 7, 42, 60, 8, SS_LEFT | WS_GROUP},
      {"CONTROL", 1001, "List2", "SysListView32", 7, 56, 134, 152, kList},
      {"LTEXT", -1, "请输入容器名称：", "Static", 8, 6, 60, 8, SS_LEFT | WS_GROUP},
      {"EDITTEXT", 1005, "", "Edit", 7, 20, 134, 14, kEdit}}},
    {IDD_ADDELEMENT_DIALOG, false, "添加元素", 191, 215, 10, "宋体", 0, 0, 1, kAddStyle,
     {{"DEFPUSHBUTTON", IDOK, "确定", "Button", 144, 170, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
      {"PUSHBUTTON", IDCANCEL, "取消", "Button", 144, 191, 40, 14, WS_TABSTOP},
      {"LTEXT", -1, "请选择元素类型：", "Static", 7, 42, 60, 8, SS_LEFT | WS_GROUP},
      {"CONTROL", 1006, "List2", "SysListView32", 7, 56, 134, 152, kList},
      {"LTEXT", -1, "请输入元素名称：", "Static", 8, 7, 60, 8, SS_LEFT | WS_GROUP},
      {"EDITTEXT", 1004, "", "Edit", 7, 20, 134, 14, kEdit}}},
    {IDD_CHANGENAME_DIALOG, true, "重命名", 182, 49, 8, "MS Shell Dlg", 400, 0, 1, kAddStyle | DS_FIXEDSYS,
     {{"DEFPUSHBUTTON", IDOK, "确定", "Button", 117, 17, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
      {"LTEXT", -1, "新名称", "Static", 17, 20, 29, 13, SS_LEFT | WS_GROUP},
      {"GROUPBOX", -1, "", "Button", 7, 7, 165, 29, BS_GROUPBOX},
      {"EDITTEXT", 8000, "", "Edit", 53, 18, 62, 12, kEdit},
      {"GROUPBOX", -1, "", "Button", 11, 14, 37, 17, BS_GROUPBOX}}},
};

TEST(LibraryResourcesTest, EachTemplateMatchesItsTableFieldByField) {
    HINSTANCE module = AfxGetStaticModuleState()->m_hCurrentResourceHandle;
    for (const ExpectedDialog& expected : kExpectedDialogs) {
        SCOPED_TRACE("template " + std::to_string(expected.id));
        // A missing template ends the whole test at the ASSERT below, so the templates after it go
        // unchecked in that run.
        const DialogResource* d = geo2d::mfc::FindDialogResource(module, expected.id);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->extended, expected.extended);
        EXPECT_EQ(d->language, MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED));
        EXPECT_STREQ(d->caption, expected.caption);
        EXPECT_EQ(d->cx, expected.cx);
        EXPECT_EQ(d->cy, expected.cy);
        EXPECT_EQ(d->style, expected.style);
        EXPECT_EQ(d->exStyle, 0u);
        EXPECT_EQ(d->fontPointSize, expected.pointSize);
        EXPECT_STREQ(d->fontFace, expected.face);
        EXPECT_EQ(d->fontWeight, expected.weight);
        EXPECT_EQ(d->fontItalic, expected.italic);
        EXPECT_EQ(d->fontCharset, expected.charset);
        // The loop indexes the table's controls by the expected count, so both counts must agree
        // before it starts.
        ASSERT_EQ(d->controlCount, expected.controls.size());
        for (size_t i = 0; i < expected.controls.size(); ++i) {
            const ExpectedControl& want = expected.controls[i];
            const DialogControlResource& got = d->controls[i];
            SCOPED_TRACE("control " + std::to_string(i) + " " + want.statement);
            EXPECT_STREQ(got.statement, want.statement);
            EXPECT_EQ(got.id, want.id);
            EXPECT_STREQ(got.text, want.text);
            EXPECT_STREQ(got.className, want.className);
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_EQ(got.cx, want.cx);
            EXPECT_EQ(got.cy, want.cy);
            EXPECT_EQ(got.style, kChild | want.furtherStyles);
            EXPECT_EQ(got.exStyle, 0u);
        }
    }
}

// The texts above are compared with literals in the encoding this file is compiled in; the escapes
// here fix the bytes themselves.
TEST(LibraryResourcesTest, LabelsEndInTheFullWidthColonInCodePage936) {
    const DialogResource* d = geo2d::mfc::FindDialogResource(AfxGetStaticModuleState()->m_hCurrentResourceHandle,
                                                             IDD_ADDCONTAINER_DIALOG);
    ASSERT_NE(d, nullptr);
    std::string label = d->controls[2].text;
    // The colon is one character of two bytes. On a shorter label the subtraction below would wrap
    // around and substr would throw.
    ASSERT_GE(label.size(), 2u);
    EXPECT_EQ(label.substr(label.size() - 2), "\xA3\xBA");  // "：" in code page 936
    EXPECT_EQ(std::string(d->caption), "\xCC\xED\xBC\xD3\xC8\xDD\xC6\xF7");  // 添加容器
}

TEST(LibraryResourcesTest, TheVersionInformationDescribesTheModuleInItsLanguage) {
    const geo2d::mfc::ResourceTable* table =
        geo2d::mfc::ModuleResourceTable(AfxGetStaticModuleState()->m_hCurrentResourceHandle, 0);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->versionInfo, nullptr);
    const geo2d::mfc::VersionInfoResource& v = *table->versionInfo;
    EXPECT_EQ(v.id, static_cast<UINT>(VS_VERSION_INFO));
    EXPECT_EQ(v.fileType, 2u);  // a library
    // Language and code page as eight hex digits: 0804 is the first translation value and 04b0 is
    // 1200, the second. The three must be changed together.
    EXPECT_STREQ(v.stringBlock, "080404b0");
    EXPECT_EQ(v.translation[0], 0x0804);
    EXPECT_EQ(v.translation[1], 1200);
    std::vector<std::string> keys;
    for (size_t i = 0; i < v.stringCount; ++i) keys.push_back(v.strings[i].key);
    EXPECT_EQ(keys, (std::vector<std::string>{"FileDescription", "FileVersion", "InternalName", "OriginalFilename",
                                              "ProductName", "ProductVersion"}));
    // Index 1 is FileVersion only in the key order checked just above.
    EXPECT_STREQ(v.strings[1].value, "1.0.0.0");
}

}  // namespace
