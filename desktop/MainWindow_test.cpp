// The main window on a workspace of its own kind (FakeWorkspace): what the
// tree view, the popup menus, the keys, the side pane and the status bar do
// with whatever workspace they show, driven through real input messages
// under the real controls. The library's own workspace runs through the
// same window in DesktopEndToEnd_test.cpp.
//
// Windows only: the desktop host is a Win32 program.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "MainWindow.h"
#include "TreeIcons.h"
#include "WindowText.h"
#include "testing/DesktopDriver.h"

namespace geo2d::desktop {
namespace {

// A tree of plain objects whose menu and commands the test sets.
struct FakeObject {
    std::string name, alias;
    bool hidden = false, container = true;
    FakeObject* parent = nullptr;
    // Row order is display order. The pointers own nothing: the workspace's objects vector does,
    // so a row taken out of here still exists.
    std::vector<FakeObject*> rows;
};

class FakeWorkspace final : public DesktopWorkspace {
public:
    FakeWorkspace() { root = Make(nullptr, u8"root", true); }

    // Each object has its own heap allocation, so its address, which doubles as its handle, stays
    // the same while the vector grows. Make reports no change: tests build the starting tree with
    // it, while Add wraps it for rows that a command creates.
    FakeObject* Make(FakeObject* parent, const std::string& name, bool container) {
        objects.push_back(std::make_unique<FakeObject>());
        FakeObject* object = objects.back().get();
        object->name = name;
        object->container = container;
        object->parent = parent;
        if (parent) parent->rows.push_back(object);
        return object;
    }
    // What a command does, told as the host core tells it.
    void Add(FakeObject* parent, const std::string& name) { changes.added.push_back(Make(parent, name, false)); }
    // Takes the object out of its parent's rows but leaves it in objects, so the handle listed in
    // changes.removed still points at a live object. The object must have a parent, which the root
    // has not.
    void Remove(FakeObject* object) {
        changes.removed.push_back(object);
        auto& rows = object->parent->rows;
        rows.erase(std::find(rows.begin(), rows.end(), object));
    }

    // A handle is the address of the FakeObject itself. Casting const away is allowed because Make
    // creates each object as non-const.
    static FakeObject* Of(ObjectHandle object) { return const_cast<FakeObject*>(static_cast<const FakeObject*>(object)); }

    ObjectHandle Root() const override { return root; }
    ObjectFacts Facts(ObjectHandle handle) const override {
        const FakeObject* object = Of(handle);
        bool hiddenAbove = false;
        for (const FakeObject* above = object->parent; above; above = above->parent) hiddenAbove |= above->hidden;
        return ObjectFacts{object->name,        object->alias, object->hidden,
                           object->container,   object->rows.size(), hiddenAbove,
                           object->container ? "Fake layer" : "Fake point"};
    }
    ObjectHandle Parent(ObjectHandle handle) const override { return Of(handle)->parent; }
    ObjectHandle RowBefore(ObjectHandle handle) const override {
        const auto& rows = Of(handle)->parent->rows;
        auto at = std::find(rows.begin(), rows.end(), Of(handle));
        return at == rows.begin() ? nullptr : *(at - 1);
    }
    std::vector<ObjectHandle> Rows(ObjectHandle handle) const override {
        return std::vector<ObjectHandle>(Of(handle)->rows.begin(), Of(handle)->rows.end());
    }
    std::vector<MenuEntry> Menu(ObjectHandle) override { return menu; }
    CommandOutcome Run(ObjectHandle handle, const std::string& caption) override {
        picks.push_back(Of(handle)->name + ":" + caption);
        FakeObject* object = Of(handle);
        changes = TreeChanges{};
        if (caption == "关闭" || caption == "打开") {
            object->hidden = caption == "关闭";
            changes.changed.push_back(object);
        } else if (caption == "重命名") {
            (renameTo.empty() ? object->alias : object->name) = renameTo.empty() ? "renamed" : renameTo;
            changes.changed.push_back(object);
        } else if (caption == "添加节点") {
            Add(object, addName);
        } else if (caption == "删除节点") {
            Remove(object);
            unshown.clear();
        }
        if (alsoDo) alsoDo();
        return CommandOutcome{true, "did " + std::to_string(picks.size()), false, changes};
    }
    // Each pick as Run carries it out, the changes of all of them together.
    CommandOutcome RunEach(const std::vector<ObjectPick>& each, const std::string& label, bool confirmed) override {
        TreeChanges all;
        for (const ObjectPick& pick : each) {
            Run(pick.object, pick.caption);
            for (auto list : {&TreeChanges::added, &TreeChanges::removed, &TreeChanges::changed})
                (all.*list).insert((all.*list).end(), (changes.*list).begin(), (changes.*list).end());
        }
        changes = all;
        groups.push_back(label + (confirmed ? " confirmed" : ""));
        return CommandOutcome{true, label, false, changes};
    }
    std::vector<std::string> VisibleElements() override { return visible; }
    bool CanUndo() const override { return false; }
    bool CanRedo() const override { return false; }
    CommandOutcome Undo() override { return {}; }
    CommandOutcome Redo() override { return {}; }
    std::string Description() const override { return "fake"; }
    std::vector<Property> Properties(ObjectHandle handle) override {
        return {{"Type", Facts(handle).typeName}, {"Name", Of(handle)->name}};
    }
    std::vector<UnshownObjects> Unshown() const override { return unshown; }
    std::vector<UnshownObjects> UnshownBelow(const std::vector<ObjectHandle>&) const override { return unshown; }

    std::vector<std::unique_ptr<FakeObject>> objects;
    FakeObject* root;
    std::vector<MenuEntry> menu;
    std::vector<std::string> picks;
    std::vector<std::string> groups;  // the labels of the commands of several
    std::vector<UnshownObjects> unshown;
    std::vector<std::string> visible = {"e1", "e2"};  // what the query answers
    TreeChanges changes;  // the last command's
    // What a rename makes the display name (else it sets the alias), what
    // an add names its element, and what a command does besides.
    std::string renameTo;
    std::string addName = "new";
    std::function<void()> alsoDo;
};

// Hands out the workspace the test made, once.
class FakeOpener final : public WorkspaceOpener {
public:
    // Moving next out leaves it null, so a second call sets the error and returns null.
    std::unique_ptr<DesktopWorkspace> Open(const std::string&, std::string* error) override {
        if (!next) *error = "no workspace";
        return std::move(next);
    }
    std::unique_ptr<FakeWorkspace> next;
};

MenuEntry Command(const std::string& caption) { return MenuEntry{MenuEntry::Kind::Command, caption, {}}; }
MenuEntry Separator() { return MenuEntry{MenuEntry::Kind::Separator, "", {}}; }

class MainWindowTest : public ::testing::Test {
protected:
    // The raw pointer is taken before ownership moves to the opener, so a test can still shape the
    // tree and read picks afterwards. It is valid as long as the workspace lives.
    MainWindowTest() {
        auto made = std::make_unique<FakeWorkspace>();
        workspace = made.get();
        opener.next = std::move(made);
    }
    // Kept apart from the constructor so that a test can build its tree and menu before the window
    // first reads them.
    void Open() {
        ASSERT_TRUE(window.OpenWorkspace(L""));
        driver = std::make_unique<testing::DesktopDriver>(window);
    }

    // Declaration order matters: the opener exists before the window that is built with it, and
    // the driver, declared last, is destroyed before the window it drives.
    FakeOpener opener;
    FakeWorkspace* workspace;
    MainWindow window{opener, L""};
    std::unique_ptr<testing::DesktopDriver> driver;
};

TEST_F(MainWindowTest, InsertsTheRowsOfAnObjectOnlyOnceItIsOpened) {
    // Many objects, reached one level at a time.
    for (int layer = 0; layer < 10; ++layer) {
        FakeObject* parent = workspace->Make(workspace->root, "L" + std::to_string(layer), true);
        for (int element = 0; element < 10000; ++element) workspace->Make(parent, "e", false);
    }
    workspace->root->rows[3]->hidden = true;
    workspace->root->rows[3]->alias = "别名";
    Open();
    // The root and its 10 layers make 11 items, although the workspace holds 100,011 objects.
    EXPECT_EQ(window.Tree().ItemCount(), 11u);
    EXPECT_EQ(driver->TreeText(), u8"root\n  L0 +\n  L1 +\n  L2 +\n  L3 (别名) (hidden) +\n  L4 +\n  L5 +\n  L6 +\n"
                                  u8"  L7 +\n  L8 +\n  L9 +\n");
    ASSERT_NE(driver->Reach({u8"root", u8"L1", u8"e"}), nullptr);
    // Reaching an element opens L1 alone: 11 + 10,000 = 10,011.
    EXPECT_EQ(window.Tree().ItemCount(), 10011u);
}

TEST_F(MainWindowTest, ACommandChangesOnlyTheItemsItsChangesName) {
    FakeObject* layer = workspace->Make(workspace->root, "L", true);
    workspace->Make(layer, "a", false);
    FakeObject* closed = workspace->Make(workspace->root, "closed", true);
    workspace->Make(closed, "b", false);
    workspace->menu = {Command("添加节点"), Command("删除节点"), Command("关闭"), Command("打开"), Command("重命名")};
    Open();
    HTREEITEM item = driver->Reach({u8"root", u8"L"});
    ASSERT_NE(item, nullptr);
    // An object not opened yet gets no item for its new row: it is inserted
    // with the others once it is opened.
    ASSERT_TRUE(driver->PickFromMenu(driver->Reach({u8"root", u8"closed"}), u8"添加节点"));
    EXPECT_EQ(window.Tree().ItemCount(), 3u);
    ASSERT_TRUE(driver->Click(item));
    driver->PressKey(VK_RIGHT);
    ASSERT_TRUE(driver->PickFromMenu(item, u8"添加节点"));
    ASSERT_TRUE(driver->PickFromMenu(driver->Reach({u8"root", u8"L", u8"a"}), u8"删除节点"));
    ASSERT_TRUE(driver->PickFromMenu(item, u8"关闭"));
    // Only L changed; the row below it is greyed all the same.
    EXPECT_EQ(driver->TreeText(), u8"root\n  L (hidden)\n    new (greyed)\n  closed +\n");
    EXPECT_EQ(driver->Status(), "did 4");
    EXPECT_EQ(driver->VisiblePane(), (std::vector<std::string>{"e1", "e2"}));
    EXPECT_EQ(driver->LastMenuOwner(), window.Handle());
}

// The visible elements' list holds none of its rows: the control asks for
// each text as it shows it. Scrolled to its end by a person, it shows the
// last names there; after a command the rows and their count are those the
// workspace answers then.
TEST_F(MainWindowTest, TheVisibleListShowsTheRightNamesWhereverItIsScrolled) {
    workspace->Make(workspace->root, "e", false);
    workspace->menu = {Command("关闭")};
    workspace->visible.clear();
    for (int i = 0; i < 5000; ++i) workspace->visible.push_back("v" + std::to_string(i));
    Open();
    HWND list = window.VisibleList();
    ASSERT_EQ(ListView_GetItemCount(list), 5000);
    RECT row{};
    ASSERT_TRUE(ListView_GetItemRect(list, 0, &row, LVIR_LABEL));
    POINT at{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
    ClientToScreen(list, &at);
    ASSERT_TRUE(testing::DesktopDriver::ClickAt(at));
    ASSERT_TRUE(driver->WaitUntil([&] { return GetFocus() == list; }));
    ASSERT_TRUE(testing::DesktopDriver::TypeKey(VK_END));
    ASSERT_TRUE(driver->WaitUntil([&] { return ListView_GetTopIndex(list) > 0; }));
    const int top = ListView_GetTopIndex(list), shown = ListView_GetCountPerPage(list);
    ASSERT_GT(shown, 1);
    EXPECT_EQ(top + shown, 5000);
    for (int i = top; i < 5000; ++i) {
        wchar_t text[64] = {0};
        ListView_GetItemText(list, i, 0, text, 63);
        EXPECT_EQ(ToUtf8(text), "v" + std::to_string(i));
    }

    workspace->alsoDo = [this] { workspace->visible = {"a", "b", "c"}; };
    ASSERT_TRUE(driver->PickFromMenu(driver->Reach({u8"root", u8"e"}), u8"关闭"));
    EXPECT_EQ(driver->VisiblePane(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(ListView_GetTopIndex(list), 0);
}

TEST_F(MainWindowTest, ThePopupMenuShowsTheObjectsItemsAndSeparatorsAsPublished) {
    workspace->menu = {Command("重命名"), Separator(), Command("A&B"),
                       MenuEntry{MenuEntry::Kind::Submenu, "more", {Command("x")}}, Command("关闭")};
    Open();
    HTREEITEM root = driver->Reach({u8"root"});
    ASSERT_TRUE(driver->PickFromMenu(root, u8"A&B"));
    EXPECT_EQ(driver->LastMenu(), (std::vector<std::string>{u8"重命名", "-", "A&B", "more >", u8"关闭"}));
    // The pick carries the caption as published, with a single ampersand, although the menu item's
    // text holds two.
    EXPECT_EQ(workspace->picks, (std::vector<std::string>{"root:A&B"}));
    // Dismissed: nothing runs.
    ASSERT_TRUE(driver->PickFromMenu(root, ""));
    // The menu key works on the selected item, which is the root since the workspace was shown.
    // That picks ends with two entries also proves that the dismissed menu ran nothing.
    ASSERT_TRUE(driver->PickWithMenuKey(u8"关闭"));
    EXPECT_EQ(workspace->picks, (std::vector<std::string>{"root:A&B", "root:关闭"}));
}

TEST_F(MainWindowTest, KeysRunTheMenuItemsTheyStandForWhenTheObjectOffersThem) {
    FakeObject* element = workspace->Make(workspace->root, "e", false);
    workspace->menu = {Command("重命名"), Command("关闭"), Command("打开"), Command("删除节点")};
    Open();
    ASSERT_TRUE(driver->Click(driver->Reach({u8"root", u8"e"})));
    ASSERT_TRUE(driver->RunKey(VK_F2));
    // The same key stands for two items: on the visible element it runs 关闭, and on the now hidden
    // one it runs 打开, so hidden ends as false.
    ASSERT_TRUE(driver->RunKey(VK_SPACE));
    ASSERT_TRUE(driver->RunKey(VK_SPACE));
    EXPECT_FALSE(element->hidden);
    ASSERT_TRUE(driver->RunKey(VK_DELETE));
    EXPECT_EQ(workspace->picks,
              (std::vector<std::string>{"e:重命名", "e:关闭", "e:打开", "e:删除节点"}));
    // With its last row gone, the root has lost its plus as well.
    EXPECT_EQ(driver->TreeText(), u8"root\n");
}

// Check boxes show each object's own state and turn it over through its
// menu items, one command a click or a Space; what lies under a hidden
// layer keeps its checked box, greyed, with the hidden object's icon.
TEST_F(MainWindowTest, CheckBoxesShowEachObjectsOwnStateAndRunItsMenuItems) {
    FakeObject* layer = workspace->Make(workspace->root, "L", true);
    FakeObject* inner = workspace->Make(layer, "M", true);
    FakeObject* element = workspace->Make(inner, "e", false);
    workspace->menu = {Command("打开"), Command("关闭"), Command("重命名")};
    Open();
    HWND tree = window.TreeHandle();
    EXPECT_TRUE(GetWindowLongPtrW(tree, GWL_STYLE) & TVS_CHECKBOXES);
    HTREEITEM root = driver->Reach({u8"root"});
    HTREEITEM e = driver->Reach({u8"root", u8"L", u8"M", u8"e"});
    HTREEITEM l = driver->Reach({u8"root", u8"L"}), m = driver->Reach({u8"root", u8"L", u8"M"});
    ASSERT_TRUE(root && e && l && m);
    EXPECT_EQ(driver->CheckBox(root), 0);
    EXPECT_EQ(driver->Icon(root), kIconRoot);
    EXPECT_EQ(driver->Icon(l), kIconLayer);
    EXPECT_EQ(driver->Icon(e), kIconElement);
    EXPECT_EQ(driver->TreeText(), u8"root\n  L\n    M\n      e\n");

    struct Step {
        const char* what;
        HTREEITEM item;
        bool byKey;
        const char* pick;
        const char* tree;
    };
    const Step steps[] = {
        {"the element's box clicked", e, false, "e:关闭", u8"root\n  L\n    M\n      e (hidden)\n"},
        {"the layer's box clicked", l, false, "L:关闭",
         u8"root\n  L (hidden)\n    M (greyed)\n      e (hidden) (greyed)\n"},
        {"Space on the element", e, true, "e:打开", u8"root\n  L (hidden)\n    M (greyed)\n      e (greyed)\n"},
        {"the layer's box clicked again", l, false, "L:打开", u8"root\n  L\n    M\n      e\n"},
    };
    for (const Step& step : steps) {
        const size_t picks = workspace->picks.size();
        const int commands = window.CommandsRun();
        if (step.byKey) {
            ASSERT_TRUE(driver->Click(step.item)) << step.what;
            ASSERT_TRUE(driver->RunKey(VK_SPACE)) << step.what;
        } else {
            ASSERT_TRUE(driver->ClickCheckBox(step.item)) << step.what;
        }
        driver->Settle();
        EXPECT_EQ(window.CommandsRun(), commands + 1) << step.what;
        ASSERT_EQ(workspace->picks.size(), picks + 1) << step.what;
        EXPECT_EQ(workspace->picks.back(), step.pick) << step.what;
        EXPECT_EQ(driver->TreeText(), step.tree) << step.what;
    }
    EXPECT_FALSE(layer->hidden || inner->hidden || element->hidden);

    // Under a hidden layer the icons say what a person sees; the boxes
    // keep the objects' own states.
    ASSERT_TRUE(driver->ClickCheckBox(l));
    EXPECT_EQ(driver->CheckBox(m), 2);
    EXPECT_EQ(driver->Icon(m), kIconHidden);
    EXPECT_EQ(driver->Icon(e), kIconHidden);
    EXPECT_EQ(driver->Icon(l), kIconHidden);
    EXPECT_EQ(driver->CheckBox(l), 1);

    // An object that offers neither item keeps its box as it was: the
    // control does not turn it over by itself.
    workspace->menu = {Command("重命名")};
    const size_t picks = workspace->picks.size();
    EXPECT_FALSE(driver->ClickCheckBox(e, 500));
    driver->Settle();
    EXPECT_EQ(driver->CheckBox(e), 2);
    EXPECT_EQ(workspace->picks.size(), picks);
}

// The bar over the tree while objects are not shown: the tree and the side
// pane below it, however many lines the bar's text takes at the window's
// width; it stays through a command that leaves them, and goes (the tree
// taking its room) once a command took the last of them.
TEST_F(MainWindowTest, TheInformationBarSitsAboveTheTreeUntilNothingIsLeftUnshown) {
    FakeObject* element = workspace->Make(workspace->root, "e", false);
    workspace->Make(workspace->root, "f", false);
    workspace->unshown = {{"{A}", "libroads.dll", 3}, {"{B}", "", 1}};
    workspace->menu = {Command("关闭"), Command("删除节点")};
    Open();
    auto top = [this](HWND child) {
        RECT rect{};
        GetWindowRect(child, &rect);
        POINT corner{rect.left, rect.top};
        ScreenToClient(window.Handle(), &corner);
        return corner.y;
    };
    auto barHeight = [this] {
        RECT rect{};
        GetWindowRect(window.Bar().Handle(), &rect);
        return static_cast<int>(rect.bottom - rect.top);
    };
    const std::string text = driver->InfoBarText();
    EXPECT_EQ(text.find("This workspace holds 4 objects that are not shown"), 0u) << text;
    EXPECT_NE(text.find("\n3 of the type {A} (module libroads.dll)\n1 of the type {B} (the workspace does not name its module)\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(driver->Status(), "opened fake; 4 objects not shown: no loaded module provides their types");
    EXPECT_EQ(top(window.FilterBoxHandle()), barHeight());
    EXPECT_GT(top(window.TreeHandle()), barHeight());
    EXPECT_GE(top(window.VisibleList()), barHeight());

    // Narrower, the text wraps: a taller bar, the tree still below it.
    const int wide = barHeight();
    SetWindowPos(window.Handle(), nullptr, 0, 0, 420, 500, SWP_NOMOVE | SWP_NOZORDER);
    driver->Settle();
    EXPECT_GT(barHeight(), wide);
    EXPECT_EQ(top(window.FilterBoxHandle()), barHeight());

    ASSERT_TRUE(driver->PickFromMenu(driver->Reach({u8"root", u8"e"}), u8"关闭"));
    EXPECT_EQ(driver->InfoBarText(), text);
    // A one-letter label is clicked on its text, as a person aims.
    ASSERT_TRUE(driver->Click(driver->Reach({u8"root", u8"f"})));
    ASSERT_TRUE(driver->RunKey(VK_DELETE));
    EXPECT_EQ(driver->InfoBarText(), "");
    EXPECT_FALSE(IsWindowVisible(window.Bar().Handle()));
    EXPECT_EQ(top(window.FilterBoxHandle()), 0);
    EXPECT_TRUE(element->hidden);
    EXPECT_EQ(workspace->picks, (std::vector<std::string>{"e:关闭", "f:删除节点"}));
}

// The filter box, reached with Ctrl+F and typed into key by key: the
// tree shows the matching objects (by display name, alias or type name,
// Latin letters in either case) with their ancestors, expanded; Esc
// clears it and the whole tree comes back as the person had opened it,
// with the object chosen in the filtered view selected. No command runs.
TEST_F(MainWindowTest, TheFilterShowsTheMatchesWithTheirAncestorsAndEscBringsTheTreeBack) {
    FakeObject* roads = workspace->Make(workspace->root, "Roads", true);
    workspace->Make(roads, "Bridge", false);
    workspace->Make(roads, "Ring road", false);
    FakeObject* water = workspace->Make(workspace->root, "Water", true);
    workspace->Make(water, "Lake", false)->alias = "Mere";
    workspace->Make(workspace->Make(water, "Labels", true), "北京", false);
    workspace->Make(workspace->root, "Rail", true);
    Open();
    ASSERT_NE(driver->Reach({u8"root", u8"Water", u8"Labels", u8"北京"}), nullptr);
    ASSERT_TRUE(driver->Click(driver->Reach({u8"root", u8"Water", u8"Lake (Mere)"})));
    const std::string whole = u8"root\n  Roads +\n  Water\n    Lake (Mere)\n    Labels\n      北京\n  Rail\n";
    ASSERT_EQ(driver->TreeText(), whole);

    struct Typed {
        const char* text;
        const char* tree;
    };
    const Typed cases[] = {
        {"ROAD", "root\n  Roads\n    Ring road\n"},
        {"mere", "root\n  Water\n    Lake (Mere)\n"},
        {"point", u8"root\n  Roads\n    Bridge\n    Ring road\n  Water\n    Lake (Mere)\n    Labels\n      北京\n"},
        {"fake layer", "root\n  Roads\n  Water\n    Labels\n  Rail\n"},
        {u8"京", u8"root\n  Water\n    Labels\n      北京\n"},
        {"zzz", ""},
    };
    for (const Typed& typed : cases) {
        ASSERT_TRUE(driver->TypeFilter(typed.text)) << typed.text;
        EXPECT_TRUE(driver->FilterHasFocus()) << typed.text;
        EXPECT_EQ(driver->TreeText(), typed.tree) << typed.text;
    }
    driver->TypeToFocus(VK_ESCAPE);
    EXPECT_EQ(driver->FilterText(), "");
    EXPECT_TRUE(driver->TreeHasFocus());
    EXPECT_EQ(driver->TreeText(), whole);
    EXPECT_EQ(window.Tree().Selected(), water->rows[0]);

    // The first match is selected; Down goes to the tree with it, and it
    // stays selected when the filter is cleared, its layer opened for it.
    ASSERT_TRUE(driver->TypeFilter("bridge"));
    driver->TypeToFocus(VK_DOWN);
    EXPECT_TRUE(driver->TreeHasFocus());
    EXPECT_EQ(window.Tree().Selected(), roads->rows[0]);
    ASSERT_TRUE(driver->TypeFilter(""));
    driver->TypeToFocus(VK_ESCAPE);
    EXPECT_EQ(driver->TreeText(), u8"root\n  Roads\n    Bridge\n    Ring road\n  Water\n    Lake (Mere)\n    Labels\n"
                                  u8"      北京\n  Rail\n");
    EXPECT_EQ(window.Tree().Selected(), roads->rows[0]);
    EXPECT_TRUE(workspace->picks.empty());
    EXPECT_EQ(window.CommandsRun(), 0);
}

// Commands run as ever while the tree is filtered, and the filtered tree
// follows them: what a command makes or renames to match comes in with its
// ancestors, what it deletes goes with the ancestors shown only for it, and
// an object renamed so that it no longer matches stays where the person
// is looking until the text changes.
TEST_F(MainWindowTest, CommandsWhileFilteredKeepWorkingAndTheFilteredTreeFollowsThem) {
    FakeObject* roads = workspace->Make(workspace->root, "Roads", true);
    workspace->Make(roads, "Bridge", false);
    workspace->Make(roads, "Ring road", false);
    FakeObject* water = workspace->Make(workspace->root, "Water", true);
    workspace->Make(water, "Lake", false);
    workspace->menu = {Command("添加节点"), Command("删除节点"), Command("关闭"), Command("打开"), Command("重命名")};
    Open();
    ASSERT_TRUE(driver->TypeFilter("road"));
    ASSERT_EQ(driver->TreeText(), "root\n  Roads\n    Ring road\n");

    workspace->renameTo = "Street";
    ASSERT_TRUE(driver->Click(driver->Reach({"root", "Roads", "Ring road"})));
    ASSERT_TRUE(driver->RunKey(VK_F2));
    EXPECT_EQ(driver->TreeText(), "root\n  Roads\n    Street\n");
    workspace->addName = "Side road";
    ASSERT_TRUE(driver->PickFromMenu(driver->Reach({"root", "Roads"}), u8"添加节点"));
    workspace->addName = "Pole";
    ASSERT_TRUE(driver->PickFromMenu(driver->Reach({"root", "Roads"}), u8"添加节点"));
    EXPECT_EQ(driver->TreeText(), "root\n  Roads\n    Street\n    Side road\n");

    // Hiding Roads by its box; the same command puts a matching element
    // under Water, which comes in with it.
    workspace->alsoDo = [&] { workspace->changes.added.push_back(workspace->Make(water, "Road sign", false)); };
    ASSERT_TRUE(driver->ClickCheckBox(driver->Reach({"root", "Roads"})));
    workspace->alsoDo = nullptr;
    EXPECT_EQ(driver->TreeText(),
              "root\n  Roads (hidden)\n    Street (greyed)\n    Side road (greyed)\n  Water\n    Road sign\n");
    ASSERT_TRUE(driver->Click(driver->Reach({"root", "Water", "Road sign"})));
    ASSERT_TRUE(driver->RunKey(VK_DELETE));
    EXPECT_EQ(driver->TreeText(), "root\n  Roads (hidden)\n    Street (greyed)\n    Side road (greyed)\n");
    EXPECT_EQ(workspace->picks, (std::vector<std::string>{"Ring road:重命名", "Roads:添加节点", "Roads:添加节点",
                                                          "Roads:关闭", "Road sign:删除节点"}));

    // A new text drops what was kept; clearing it shows everything the
    // commands did, the person's Street selected.
    ASSERT_TRUE(driver->TypeFilter("ROAD"));
    EXPECT_EQ(driver->TreeText(), "root\n  Roads (hidden)\n    Side road (greyed)\n");
    ASSERT_TRUE(driver->TypeFilter("street"));
    driver->TypeToFocus(VK_DOWN);
    ASSERT_TRUE(driver->TypeFilter(""));
    driver->TypeToFocus(VK_ESCAPE);
    EXPECT_EQ(driver->TreeText(), "root\n  Roads (hidden)\n    Bridge (greyed)\n    Street (greyed)\n"
                                  "    Side road (greyed)\n    Pole (greyed)\n  Water +\n");
    EXPECT_EQ(window.Tree().Selected(), roads->rows[1]);
}

// The properties pane, below the visible elements on the right, shows the
// selected object's properties as its workspace tells them, after a click
// and after a command.
TEST_F(MainWindowTest, ThePropertiesPaneFollowsTheSelectionAndTheCommands) {
    FakeObject* roads = workspace->Make(workspace->root, "Roads", true);
    workspace->Make(roads, "Bridge", false);
    workspace->menu = {Command("重命名")};
    Open();
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(driver->PropertiesTitle(), "Properties");
    EXPECT_EQ(testing::DesktopDriver::ListHeadings(window.PropertiesList()),
              (std::vector<std::string>{"Property", "Value"}));
    EXPECT_TRUE(driver->WaitUntil([&] { return driver->PropertiesRows() == Rows{{"Type", "Fake layer"}, {"Name", "root"}}; }));
    ASSERT_TRUE(driver->Click(driver->Reach({"root", "Roads", "Bridge"})));
    EXPECT_TRUE(driver->WaitUntil([&] { return driver->PropertiesRows() == Rows{{"Type", "Fake point"}, {"Name", "Bridge"}}; }));
    workspace->renameTo = "Pier";
    ASSERT_TRUE(driver->RunKey(VK_F2));
    driver->Settle();
    EXPECT_EQ(driver->PropertiesRows(), (Rows{{"Type", "Fake point"}, {"Name", "Pier"}}));

    // On the right, below the visible elements, and read-only.
    RECT tree{}, visible{}, properties{};
    GetWindowRect(window.TreeHandle(), &tree);
    GetWindowRect(window.VisibleList(), &visible);
    GetWindowRect(window.PropertiesList(), &properties);
    EXPECT_GE(properties.left, tree.right);
    EXPECT_GE(properties.top, visible.bottom);
    EXPECT_GT(properties.bottom - properties.top, 40);
    EXPECT_FALSE(GetWindowLongPtrW(window.PropertiesList(), GWL_STYLE) & LVS_EDITLABELS);
}

}  // namespace
}  // namespace geo2d::desktop

namespace geo2d::desktop {
namespace {

// The recent list: newest first, each path once, five kept, and the same
// list read back by the next program from the registry.
TEST(RecentWorkspacesTest, KeepsTheLastFiveNewestFirstAcrossPrograms) {
    const std::wstring key = L"Software\\Geo2D Layer Tree\\Desktop tests";
    // Clears what an interrupted earlier run may have left, since the first expectation is an
    // empty list.
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    {
        RecentWorkspaces recent(key);
        EXPECT_TRUE(recent.Paths().empty());
        // The second b moves to the front, giving b c a. After f the list is f e d b c and a has
        // dropped out; g then pushes out c, leaving g f e d b.
        for (const wchar_t* path : {L"a", L"b", L"c", L"b", L"d", L"e", L"f", L"g"}) recent.Add(path);
        EXPECT_EQ(recent.Paths(), (std::vector<std::wstring>{L"g", L"f", L"e", L"d", L"b"}));
    }
    // A second instance has nothing but the registry to read from, so equal paths prove that both
    // saving and loading work.
    RecentWorkspaces again(key);
    EXPECT_EQ(again.Paths(), (std::vector<std::wstring>{L"g", L"f", L"e", L"d", L"b"}));
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    // Without a key the list lives in memory only.
    RecentWorkspaces memory(L"");
    memory.Add(L"x");
    EXPECT_EQ(memory.Paths(), (std::vector<std::wstring>{L"x"}));
    // Another instance without a key starts empty, so x was not written anywhere shared.
    EXPECT_TRUE(RecentWorkspaces(L"").Paths().empty());
}

// Several selected: the box of a selected item hides them all as one
// command; Delete asks once in a box of the window's own, naming how many
// and what goes with them of the objects not shown, and only Yes runs one
// command with the library's questions answered for the person.
TEST_F(MainWindowTest, SeveralSelectedAreOneCommandAndTheirDeletionIsAskedOnce) {
    for (const char* name : {"e", "f", "g"}) workspace->Make(workspace->root, name, false);
    workspace->unshown = {{"{A}", "libroads.dll", 3}};
    workspace->menu = {Command("关闭"), Command("打开"), Command("删除节点")};
    Open();
    ASSERT_TRUE(driver->ClickWith(driver->Reach({u8"root", u8"e"}), false, false));
    ASSERT_TRUE(driver->ClickWith(driver->Find({u8"root", u8"g"}), true, false));
    ASSERT_EQ(driver->SelectedLabels(), (std::vector<std::string>{"e", "g"}));

    ASSERT_TRUE(driver->ClickCheckBox(driver->Find({u8"root", u8"g"})));
    EXPECT_EQ(workspace->groups, std::vector<std::string>{"Hid 2 objects"});
    EXPECT_EQ(driver->TreeText(), u8"root\n  e (hidden)\n  f\n  g (hidden)\n");
    EXPECT_EQ(driver->Status(), "Hid 2 objects");

    for (int answer : {IDNO, IDYES}) {
        std::string asked;
        auto answering = [&](HWND box) {
            wchar_t text[512] = {0};
            GetWindowTextW(GetDlgItem(box, 0xFFFF), text, 511);
            asked = ToUtf8(text);
            PostMessageW(GetDlgItem(box, answer), BM_CLICK, 0, 0);
        };
        ASSERT_TRUE(driver->WithDialog("Geo2D Layer Tree", [&] { driver->PressKey(VK_DELETE); }, answering));
        EXPECT_EQ(asked.find("Delete the 2 objects selected, each with everything below it?\n\n"
                             "This deletion also removes 3 objects that are not shown"),
                  0u)
            << asked;
    }
    EXPECT_EQ(workspace->groups, (std::vector<std::string>{"Hid 2 objects", "Deleted 2 objects confirmed"}));
    EXPECT_EQ(driver->TreeText(), u8"root\n  f\n");
    EXPECT_EQ(workspace->picks, (std::vector<std::string>{"e:关闭", "g:关闭", "e:删除节点", "g:删除节点"}));
}

}  // namespace
}  // namespace geo2d::desktop
