// The library's DLL carries in its resource section (compiled by windres)
// exactly what our platform's table of the same script holds (compiled by
// geo2d_rc, checked against the dialogs' data in LibraryResources_test):
// the same templates, template by template and control by control, in
// Chinese (PRC), and nothing else but the version information. Windows
// only: a Linux module has no resource section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "mfc/afxwin.h"
#include "platform/mfc/ResourceSection.h"
#include "platform/mfc/ResourceTable.h"

namespace {

namespace section = geo2d::resource_section;
using geo2d::mfc::DialogResource;

constexpr unsigned kChinesePrc = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);

// Window class names are compared without case, as the window manager does.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

const geo2d::mfc::ResourceTable& OurTable() {
    return *geo2d::mfc::ModuleResourceTable(AfxGetStaticModuleState()->m_hCurrentResourceHandle, 0);
}

class LibraryResourceSectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(section::Read(GEO2D_LAYER_TREE_DLL, m_section, error)) << error;
    }
    const section::Dialog* Find(unsigned id) const {
        for (const section::Dialog& dialog : m_section.dialogs)
            if (dialog.id == id) return &dialog;
        return nullptr;
    }
    section::Section m_section;
};

TEST_F(LibraryResourceSectionTest, HoldsTheThreeDialogsAndTheVersionInChinesePrcOnly) {
    std::vector<std::string> found;
    for (const section::Entry& entry : m_section.entries) {
        found.push_back(entry.type + " " + std::to_string(entry.name));
        EXPECT_EQ(entry.language, kChinesePrc) << found.back();
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"DIALOG 1001", "DIALOG 1002", "DIALOG 8000", "VERSION 1"}));
}

TEST_F(LibraryResourceSectionTest, EachTemplateAgreesWithOurTableFieldByField) {
    const geo2d::mfc::ResourceTable& table = OurTable();
    ASSERT_EQ(m_section.dialogs.size(), table.dialogCount);
    for (std::size_t i = 0; i < table.dialogCount; ++i) {
        const DialogResource& ours = table.dialogs[i];
        SCOPED_TRACE("dialog " + std::to_string(ours.id));
        const section::Dialog* dll = Find(ours.id);
        ASSERT_NE(dll, nullptr);
        EXPECT_EQ(dll->language, ours.language);
        EXPECT_EQ(dll->extended, ours.extended);
        EXPECT_EQ(dll->caption, ours.caption);
        EXPECT_EQ(dll->style, ours.style);
        EXPECT_EQ(dll->exStyle, ours.exStyle);
        EXPECT_EQ((std::vector<int>{dll->x, dll->y, dll->cx, dll->cy}), (std::vector<int>{ours.x, ours.y, ours.cx, ours.cy}));
        EXPECT_EQ(dll->pointSize, ours.fontPointSize);
        EXPECT_EQ(dll->face, ours.fontFace);
        if (ours.extended) {  // a DIALOG template carries no weight, italic or character set
            EXPECT_EQ(dll->weight, ours.fontWeight);
            EXPECT_EQ(dll->italic, ours.fontItalic);
            EXPECT_EQ(dll->charset, ours.fontCharset);
        }
        ASSERT_EQ(dll->controls.size(), ours.controlCount);
        for (std::size_t c = 0; c < ours.controlCount; ++c) {
            const geo2d::mfc::DialogControlResource& control = ours.controls[c];
            const section::Control& compiled = dll->controls[c];
            SCOPED_TRACE(std::string("control ") + std::to_string(c) + " " + control.statement);
            EXPECT_EQ(compiled.id, control.id);
            EXPECT_EQ(compiled.text, control.text);
            EXPECT_EQ(Lower(compiled.className), Lower(control.className));
            EXPECT_EQ(compiled.style, control.style);
            EXPECT_EQ(compiled.exStyle, control.exStyle);
            EXPECT_EQ((std::vector<int>{compiled.x, compiled.y, compiled.cx, compiled.cy}),
                      (std::vector<int>{control.x, control.y, control.cx, control.cy}));
        }
    }
}

}  // namespace
