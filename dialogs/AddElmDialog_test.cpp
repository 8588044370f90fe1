// The add-element dialog where it differs from the add-container dialog:
// nameless types are listed and propose the element count as the name, and
// every registered element type is offered, whatever its key. The input
// rules both dialogs share are tested with the add-container dialog.
//
// Runs unchanged on both window backends: on windows in memory (Linux) and
// on real windows built by the dialog manager from the library's resources
// (Windows, under Wine), driven by a person's input in both. Nothing here
// depends on which one runs: rows are found by their own rectangles and the
// texts, styles and colours are read back from the controls.
#include "dialogs/AddElmDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/ScriptedModalAnswerer.h"
#include "plugin/Geo2DConstants.h"

namespace {

using geo2d::mfc::DialogView;
using geo2d::mfc::ScriptedModalAnswerer;

class ElementTypeFactory : public VESK::ElementFactory {
public:
    ElementTypeFactory(const std::string& family, const std::string& guid, const std::string& name)
        : ElementFactory(family, guid, "test") {
        VESK::ContainerFunction function;
        function.typeName = name;
        function.typeDescription = name + "说明";
        setContainerFunction(function);
    }
    VESK::Element* createInstance(const std::string&) override { return nullptr; }
    void destroyInstance(VESK::Element* element) override { delete element; }
};

class AddElmDialogTest : public ::testing::Test {
protected:
    AddElmDialogTest() {
        Admit("a", "点", "{G-1}");
        Admit("b", "", "{G-2}");
        Admit("c", "线", "{G-3}");
        for (int i = 0; i < 3; ++i) elements.addElement(new VESK::Element("e" + std::to_string(i), "{E}"));
    }

    void Admit(const std::string& key, const std::string& name, const std::string& guid) {
        auto* object = new VESK::Object(name, guid);
        object->setDescription(key);
        ownTypes.add(key, object);
    }

    static const geo2d::mfc::ControlView& Edit(const DialogView& view) {
        static const geo2d::mfc::ControlView none;
        const geo2d::mfc::ControlView* edit = view.Find(IDC_EDIT_ELEMENT_NAME);
        return edit != nullptr ? *edit : none;
    }

    VESK::ContainerSupportFilter ownTypes{1};
    VESK::ElementManager elements;
};

// The nameless row is listed with an empty first column; clicking it puts
// the element count into the name box, so OK succeeds without typing.
TEST_F(AddElmDialogTest, NamelessTypeProposesTheElementCount) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ScriptedModalAnswerer answerer;
    DialogView opened, clicked;
    answerer.ExpectDialog(IDD_ADDELEMENT_DIALOG).Capture(&opened).ClickRow(1).Capture(&clicked).Ok();
    CAddElmDialog dialog(nullptr);
    dialog.m_pFilter = &ownTypes;
    dialog.m_pElementManager = &elements;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();

    EXPECT_EQ(opened.caption, "添加元素");
    const geo2d::mfc::ControlView* list = opened.Find(IDC_LIST_ELEMENT_TYPE);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->list.rows.size(), 3u);
    EXPECT_EQ(list->list.rows[1], (std::vector<std::string>{"", "b"}));
    EXPECT_EQ(Edit(clicked).text, "3");
    EXPECT_EQ(dialog.m_strName, "3");
    EXPECT_EQ(dialog.m_strObjectName, "33");
    EXPECT_EQ(dialog.m_strType, "{G-2}");
}

// A named row leaves what the user typed alone; a later click on the
// nameless row replaces it with the proposal.
TEST_F(AddElmDialogTest, NamedRowsLeaveTheNameBoxAlone) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ScriptedModalAnswerer answerer;
    DialogView afterNamed, afterNameless;
    answerer.ExpectDialog(IDD_ADDELEMENT_DIALOG)
        .Type("mine")
        .ClickRow(2)
        .Capture(&afterNamed)
        .ClickRow(1)
        .Capture(&afterNameless)
        .Cancel();
    CAddElmDialog dialog(&elements);
    dialog.m_pFilter = &ownTypes;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_EQ(Edit(afterNamed).text, "mine");
    EXPECT_EQ(Edit(afterNameless).text, "3");
    EXPECT_EQ(dialog.m_strName, "");
}

// Without an element manager the proposal and the count are those of an
// empty manager, so the element can still be added.
TEST_F(AddElmDialogTest, WithoutAManagerProposesZero) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ScriptedModalAnswerer answerer;
    answerer.ExpectDialog(IDD_ADDELEMENT_DIALOG).ClickRow(1).Ok();
    CAddElmDialog dialog(nullptr);
    dialog.m_pFilter = &ownTypes;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_EQ(dialog.m_strName, "0");
    EXPECT_EQ(dialog.m_strObjectName, "00");
}

// Every element type of the family is offered, the root's and the excluded
// host type's keys included; only nameless descriptors are skipped.
TEST_F(AddElmDialogTest, ListsEveryRegisteredElementTypeWithAName) {
    VESK::ElementCreator creator;
    std::vector<std::unique_ptr<ElementTypeFactory>> factories;
    factories.push_back(std::make_unique<ElementTypeFactory>("二维元素", "{10000000-0000-0000-0000-000000000001}", "点"));
    factories.push_back(std::make_unique<ElementTypeFactory>("二维元素", GUID_EXCLUDED_CONTAINER, "排除键"));
    factories.push_back(
        std::make_unique<ElementTypeFactory>("二维元素", "{A0000000-0000-0000-0000-000000000001}", ""));
    factories.push_back(std::make_unique<ElementTypeFactory>("二维元素", GUID_LAYER_ROOT, "根键"));
    factories.push_back(std::make_unique<ElementTypeFactory>("三维元素", "{B0000000-0000-0000-0000-000000000001}", "体"));
    for (auto& factory : factories) creator.registerFactory(factory.get());
    VESK::ContainerSupportFilter everyType(2);

    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ScriptedModalAnswerer answerer;
    DialogView opened;
    answerer.ExpectDialog(IDD_ADDELEMENT_DIALOG).Capture(&opened).ClickRow(2).Type("n").Ok();
    CAddElmDialog dialog(nullptr);
    dialog.m_pFilter = &everyType;
    dialog.m_pElementManager = &elements;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();

    const geo2d::mfc::ControlView* list = opened.Find(IDC_LIST_ELEMENT_TYPE);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->list.rows.size(), 3u);
    EXPECT_EQ(list->list.rows[0], (std::vector<std::string>{"点", "点说明"}));
    EXPECT_EQ(list->list.rows[1][0], "排除键");
    EXPECT_EQ(list->list.rows[2][0], "根键");
    EXPECT_EQ(dialog.m_strType, GUID_LAYER_ROOT);
    EXPECT_EQ(dialog.m_strObjectName, "n3");
    for (auto& factory : factories) creator.unregisterFactory(factory->getGuid());
}

}  // namespace
