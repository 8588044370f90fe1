// The add-container dialog: what it lists for each support type, which rows
// map to which keys after skipped types, and (for both add dialogs, which
// share them) the input rules: the choice by mouse only, the type checked
// before the name, blank names accepted, the count appended.
//
// Runs unchanged on both window backends: on windows in memory (Linux) and
// on real windows built by the dialog manager from the library's resources
// (Windows, under Wine), driven by a person's input in both. Nothing here
// depends on which one runs: rows are found by their own rectangles and the
// texts, styles and colours are read back from the controls.
#include "dialogs/AddContainerDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/AddElmDialog.h"
#include "platform/mfc/ScriptedModalAnswerer.h"
#include "plugin/Geo2DConstants.h"

namespace {

using geo2d::mfc::DialogAction;
using geo2d::mfc::DialogView;
using geo2d::mfc::ScriptedModalAnswerer;

const UINT kRefusalFlags = MB_OK | MB_ICONEXCLAMATION;

// A layer type as the host registers it: only its descriptor matters here.
class TypeFactory : public VESK::ContainerFactory {
public:
    TypeFactory(const std::string& family, const std::string& guid, const std::string& name,
                const std::string& description)
        : ContainerFactory(family, guid, "test") {
        VESK::ContainerFunction function;
        function.typeName = name;
        function.typeDescription = description;
        setContainerFunction(function);
    }
    VESK::Container* createInstance(const std::string&) override { return nullptr; }
    void destroyInstance(VESK::Container* container) override { delete container; }
};

// Adds an admitted type to a support-type-1 filter, which owns it.
void Admit(VESK::ContainerSupportFilter& filter, const std::string& key, const std::string& name,
           const std::string& description, const std::string& guid) {
    auto* object = new VESK::Object(name, guid);
    object->setDescription(description);
    filter.add(key, object);
}

std::vector<std::string> FirstColumn(const DialogView& view, int listId) {
    std::vector<std::string> texts;
    const geo2d::mfc::ControlView* list = view.Find(listId);
    if (list == nullptr) return texts;
    for (const auto& row : list->list.rows) texts.push_back(row.empty() ? "<no cells>" : row[0]);
    return texts;
}

// ---------------------------------------------------------------- listing

class AddContainerDialogTest : public ::testing::Test {
protected:
    AddContainerDialogTest() { Register(); }
    ~AddContainerDialogTest() override {
        for (auto& factory : factories) creator.unregisterFactory(factory->getGuid());
    }

    void Register() {
        // Key order: plain, excluded host type, nameless, root, plain, and one
        // of another family.
        factories.push_back(std::make_unique<TypeFactory>("二维图层", "{10000000-0000-0000-0000-000000000001}", "道路",
                                                          "线状图层"));
        factories.push_back(std::make_unique<TypeFactory>("二维图层", GUID_EXCLUDED_CONTAINER, "排除", "x"));
        factories.push_back(
            std::make_unique<TypeFactory>("二维图层", "{A0000000-0000-0000-0000-000000000001}", "", "无名"));
        factories.push_back(std::make_unique<TypeFactory>("二维图层", GUID_LAYER_ROOT, "根", "x"));
        factories.push_back(std::make_unique<TypeFactory>("二维图层", "{F0000000-0000-0000-0000-000000000001}", "水系",
                                                          "面状图层"));
        factories.push_back(
            std::make_unique<TypeFactory>("二维元素", "{20000000-0000-0000-0000-000000000001}", "点", "元素"));
        for (auto& factory : factories) creator.registerFactory(factory.get());
    }

    // Runs the dialog on filter: captures it as opened, clicks row, types a
    // name and presses OK.
    INT_PTR ChooseRow(CAddContainerDialog& dialog, int row, DialogView* opened) {
        ScriptedModalAnswerer answerer;
        answerer.ExpectDialog(IDD_ADDCONTAINER_DIALOG).Capture(opened).ClickRow(row).Type("n").Ok();
        const INT_PTR result = dialog.DoModal();
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        return result;
    }

    VESK::ContainerCreator creator;
    std::vector<std::unique_ptr<TypeFactory>> factories;
    VESK::ContainerManager manager{"二维图层管理器"};
};

TEST_F(AddContainerDialogTest, ListsRegisteredLayerTypesButTheRootAndTheExcludedOne) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    VESK::ContainerSupportFilter everyType(2);
    CAddContainerDialog dialog(&manager);
    dialog.m_pFilter = &everyType;
    DialogView opened;
    ASSERT_EQ(ChooseRow(dialog, 1, &opened), IDOK);

    EXPECT_EQ(opened.caption, "添加容器");
    const geo2d::mfc::ControlView* list = opened.Find(IDC_LIST_CONTAINER_TYPE);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->list.rows.size(), 2u);
    EXPECT_EQ(list->list.rows[0], (std::vector<std::string>{"道路", "线状图层"}));
    EXPECT_EQ(list->list.rows[1], (std::vector<std::string>{"水系", "面状图层"}));
    // The row after the skipped types still maps to its own key.
    EXPECT_EQ(dialog.m_strType, "{F0000000-0000-0000-0000-000000000001}");
    EXPECT_EQ(dialog.m_arrTypeKey.GetSize(), 2);
}

TEST_F(AddContainerDialogTest, ListLooksTheSameWhateverItLists) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    VESK::ContainerSupportFilter everyType(2);
    CAddContainerDialog dialog(&manager);
    dialog.m_pFilter = &everyType;
    DialogView opened;
    ChooseRow(dialog, 0, &opened);

    const geo2d::mfc::ControlView* list = opened.Find(IDC_LIST_CONTAINER_TYPE);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->list.columns.size(), 2u);
    EXPECT_EQ(list->list.columns[0].heading, "类型名称");
    EXPECT_EQ(list->list.columns[1].heading, "类型描述");
    EXPECT_EQ(list->list.columns[0].width, 120);
    EXPECT_EQ(list->list.columns[1].width, 120);
    EXPECT_EQ(list->list.bkColor, RGB(247, 247, 255));
    EXPECT_EQ(list->list.textColor, RGB(0, 0, 255));
    EXPECT_EQ(list->list.textBkColor, RGB(247, 247, 255));
    EXPECT_EQ(list->list.extendedStyle & LVS_EX_FULLROWSELECT, static_cast<DWORD>(LVS_EX_FULLROWSELECT));
}

TEST_F(AddContainerDialogTest, ListsTheFiltersOwnTypesWithNamesOnly) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    VESK::ContainerSupportFilter ownTypes(1);
    Admit(ownTypes, "a", "甲", "第一", "{G-1}");
    Admit(ownTypes, "b", "", "无名", "{G-2}");
    Admit(ownTypes, "c", "丙", "第三", "{G-3}");
    CAddContainerDialog dialog(&manager);
    dialog.m_pFilter = &ownTypes;
    DialogView opened;
    ASSERT_EQ(ChooseRow(dialog, 1, &opened), IDOK);

    EXPECT_EQ(FirstColumn(opened, IDC_LIST_CONTAINER_TYPE), (std::vector<std::string>{"甲", "丙"}));
    EXPECT_EQ(dialog.m_strType, "{G-3}");
}

// Support type 0, a type the dialog does not know, and no filter at all list
// nothing: every OK is refused for the type, and only Cancel ends it.
TEST_F(AddContainerDialogTest, WithoutAdmittedTypesOnlyCancelCloses) {
    VESK::ContainerSupportFilter nothing(0);
    VESK::ContainerSupportFilter unknown(7);
    const VESK::ContainerSupportFilter* filters[] = {&nothing, &unknown, nullptr};
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    for (const VESK::ContainerSupportFilter* filter : filters) {
        SCOPED_TRACE(filter == nullptr ? "no filter" : std::to_string(filter->getContainerSupportType()));
        ScriptedModalAnswerer answerer;
        DialogView opened;
        answerer.ExpectDialog(IDD_ADDCONTAINER_DIALOG).Capture(&opened).Type("abc").Ok().Enter().Cancel();
        answerer.ExpectMessageBox(IDOK).WithText("请选择容器类型!").WithCaption("提示!").WithFlags(kRefusalFlags);
        answerer.ExpectMessageBox(IDOK).WithText("请选择容器类型!").WithCaption("提示!").WithFlags(kRefusalFlags);
        CAddContainerDialog dialog(&manager);
        dialog.m_pFilter = filter;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        EXPECT_TRUE(FirstColumn(opened, IDC_LIST_CONTAINER_TYPE).empty());
        EXPECT_EQ(dialog.m_strName, "");
        EXPECT_EQ(dialog.m_strType, "");
        EXPECT_EQ(dialog.m_strObjectName, "");
    }
}

// ---------------------------------------------------------------- input rules of both add dialogs

// Holds a manager of each kind with a given number of objects in it.
struct ContainerKind {
    typedef CAddContainerDialog Dialog;
    static constexpr UINT kTemplate = IDD_ADDCONTAINER_DIALOG;
    static constexpr int kEdit = IDC_EDIT_CONTAINER_NAME;
    static constexpr const char* kTypeRefusal = "请选择容器类型!";
    static constexpr const char* kNameRefusal = "请输入容器名称!";

    void Hold(int count) {
        for (int i = 0; i < count; ++i) {
            held.push_back(std::make_unique<VESK::Container>("c" + std::to_string(i), "{C}"));
            manager.addContainer(held.back().get());
        }
    }
    VESK::ContainerManager* Manager() { return &manager; }

    VESK::ContainerManager manager{"二维图层管理器"};
    std::vector<std::unique_ptr<VESK::Container>> held;
};

struct ElementKind {
    typedef CAddElmDialog Dialog;
    static constexpr UINT kTemplate = IDD_ADDELEMENT_DIALOG;
    static constexpr int kEdit = IDC_EDIT_ELEMENT_NAME;
    static constexpr const char* kTypeRefusal = "请选择元素类型!";
    static constexpr const char* kNameRefusal = "请输入元素名称!";

    void Hold(int count) {
        for (int i = 0; i < count; ++i) manager.addElement(new VESK::Element("e" + std::to_string(i), "{E}"));
    }
    VESK::ElementManager* Manager() { return &manager; }

    VESK::ElementManager manager;
};

template <class Kind>
class AddDialogInputTest : public ::testing::Test {
protected:
    AddDialogInputTest() {
        Admit(filter, "a", "甲", "第一", "{G-1}");
        Admit(filter, "b", "乙", "第二", "{G-2}");
    }
    VESK::ContainerSupportFilter filter{1};
    Kind kind;
};

typedef ::testing::Types<ContainerKind, ElementKind> DialogKinds;
TYPED_TEST_SUITE(AddDialogInputTest, DialogKinds);

struct RefusalCase {
    const char* what;
    std::vector<DialogAction> actions;  // before the OK that is refused
    bool typeRefused;                   // else the name is
};

// The type is checked first; a click below the rows clears both the choice
// and the name box; the highlight moved by arrow keys chooses nothing.
TYPED_TEST(AddDialogInputTest, RefusesTheTypeBeforeTheName) {
    const RefusalCase cases[] = {
        {"nothing chosen, nothing typed", {}, true},
        {"a name without a type", {DialogAction::Type("abc")}, true},
        {"a type without a name", {DialogAction::ClickRow(1)}, false},
        {"a type, then the name typed and cleared",
         {DialogAction::ClickRow(0), DialogAction::Type("abc"), DialogAction::Clear()},
         false},
        {"a row, then the empty area below the rows",
         {DialogAction::ClickRow(0), DialogAction::Type("abc"), DialogAction::ClickBelowRows()},
         true},
        {"arrow keys only", {DialogAction::ArrowDown(), DialogAction::ArrowDown(), DialogAction::Type("abc")}, true},
    };
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedModalAnswerer answerer;
        auto& script = answerer.ExpectDialog(TypeParam::kTemplate);
        for (const DialogAction& action : c.actions) script.Then(action);
        DialogView refused;
        script.Ok().Capture(&refused).Cancel();
        answerer.ExpectMessageBox(IDOK)
            .WithText(c.typeRefused ? TypeParam::kTypeRefusal : TypeParam::kNameRefusal)
            .WithCaption("提示!")
            .WithFlags(kRefusalFlags);
        typename TypeParam::Dialog dialog(this->kind.Manager());
        dialog.m_pFilter = &this->filter;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        ASSERT_EQ(answerer.MessageBoxes().size(), 1u);
        EXPECT_NE(answerer.MessageBoxes()[0].owner, nullptr);
        EXPECT_EQ(dialog.m_strName, "");
        EXPECT_EQ(dialog.m_strObjectName, "");
        // The refusal left the dialog open with its contents unchanged.
        const geo2d::mfc::ControlView* edit = refused.Find(TypeParam::kEdit);
        ASSERT_NE(edit, nullptr);
        const bool cleared = c.actions.empty() || c.actions.back().kind != DialogAction::Kind::Type;
        EXPECT_EQ(edit->text, cleared ? "" : "abc");
    }
}

struct AcceptCase {
    const char* what;
    int held;
    std::string typed;
    std::string objectName;
};

// Whatever is typed is taken as it is, blanks included, and the manager's
// count follows it without a separator.
TYPED_TEST(AddDialogInputTest, ComposesTheObjectNameFromTheTypedNameAndTheCount) {
    const AcceptCase cases[] = {
        {"an empty manager", 0, "abc", "abc0"},
        {"seven held", 7, "abc", "abc7"},
        {"three blanks", 2, "   ", "   2"},
        {"blanks around", 1, " 道路 ", " 道路 1"},
    };
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    for (const AcceptCase& c : cases) {
        SCOPED_TRACE(c.what);
        TypeParam kind;
        kind.Hold(c.held);
        ScriptedModalAnswerer answerer;
        answerer.ExpectDialog(TypeParam::kTemplate).Type(c.typed).ClickRow(1).Ok();
        typename TypeParam::Dialog dialog(kind.Manager());
        dialog.m_pFilter = &this->filter;
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        EXPECT_TRUE(answerer.MessageBoxes().empty());
        EXPECT_EQ(dialog.m_strName, c.typed);
        EXPECT_EQ(dialog.m_strType, "{G-2}");
        EXPECT_EQ(dialog.m_strObjectName, c.objectName);
    }
}

// A refused OK does not end the dialog: the user corrects the input and the
// next OK (or Enter) succeeds.
TYPED_TEST(AddDialogInputTest, AcceptsAfterTheRefusalsAreCorrected) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    this->kind.Hold(3);
    ScriptedModalAnswerer answerer;
    answerer.ExpectDialog(TypeParam::kTemplate).Ok().ClickRow(0).Ok().Type("x").Enter();
    answerer.ExpectMessageBox(IDOK).WithText(TypeParam::kTypeRefusal);
    answerer.ExpectMessageBox(IDOK).WithText(TypeParam::kNameRefusal);
    typename TypeParam::Dialog dialog(this->kind.Manager());
    dialog.m_pFilter = &this->filter;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_EQ(dialog.m_strType, "{G-1}");
    EXPECT_EQ(dialog.m_strObjectName, "x3");
}

// Without a manager the count is that of an empty one.
TYPED_TEST(AddDialogInputTest, CountsNothingWithoutAManager) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ScriptedModalAnswerer answerer;
    answerer.ExpectDialog(TypeParam::kTemplate).ClickRow(0).Type("abc").Ok();
    typename TypeParam::Dialog dialog(nullptr);
    dialog.m_pFilter = &this->filter;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_EQ(dialog.m_strObjectName, "abc0");
}

}  // namespace
