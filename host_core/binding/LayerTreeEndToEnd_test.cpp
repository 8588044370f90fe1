// The layer tree built and torn down from its menus alone, the way a person
// at the host does it: every dialog and message box answered through the
// scripted seam, the host's node binder giving each new layer and element
// its node, the library module loaded as the host loads it. After each step
// the tree (display and object names, visibility), the store (nodes,
// aliases, state values), the announcements and the message boxes are
// checked. Removed objects are destroyed at once, so the sanitizer build
// catches any use of an object after it removed itself.
//
// Runs unchanged on Linux (windows in memory) and on Windows (real dialogs
// and message boxes under Wine); nothing it checks differs between them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NodeBinder.h"
#include "layers/TreeGrowthTestHost.h"
#include "platform/mfc/ScriptedModalAnswerer.h"
#include "resources/resource.h"

namespace {

using geo2d::mfc::DialogView;
using geo2d::mfc::ScriptedModalAnswerer;
using growth_test::TreeGrowthTestHost;

VESK::ContainerFunction Descriptor(const std::string& name, const std::string& description) {
    VESK::ContainerFunction function;
    function.typeName = name;
    function.typeDescription = description;
    return function;
}

std::vector<std::vector<std::string>> Rows(const DialogView& view) {
    const geo2d::mfc::ControlView* list = view.First(geo2d::mfc::ControlKind::ListView);
    return list != nullptr ? list->list.rows : std::vector<std::vector<std::string>>{};
}

class LayerTreeEndToEndTest : public ::testing::Test {
protected:
    LayerTreeEndToEndTest() {
        // Every registered type of each family is offered.
        host.childFilter.setContainerSupportType(2);
        host.elementFilter.setContainerSupportType(2);
        host.layerFactory.setContainerFunction(Descriptor("数据层", "二维数据层"));
        host.elementFactory.setContainerFunction(Descriptor("点元素", "二维点元素"));
        host.root->setDisplayName("二维图层");
    }

    // As the host does: the menu is asked for afresh, the caption must be
    // one of its commands, and the pick is handed back.
    static void Pick(VESK::FunctionItemManager* object, const std::string& caption) {
        ASSERT_NE(object, nullptr) << caption;
        object->unRegisterFunctions();
        object->registerFunctions();
        const VESK::FunctionItemGroup* menu = object->getRootItem();
        bool offered = false;
        for (size_t i = 0; i < menu->getItemCount(); ++i)
            offered |= menu->getItem(i).getKind() == VESK::FUNCTION_ITEM_COMMAND && menu->getItem(i).getName() == caption;
        ASSERT_TRUE(offered) << caption;
        object->onExecute(caption, 0, 0);
    }

    // "display(object name)" with "-" before hidden objects, children in
    // [], elements in {}.
    static std::string Tree(VESK::Container* container) { return tree_test::DrawTree(container, true); }

    // "name(alias)" with ":STATE/CheckChange" when the node has a state,
    // sub-nodes in [].
    static std::string Store(CPxNode& node) {
        CString name;
        node.GetName(name);
        std::string out = name.str() + "(" + TreeGrowthTestHost::Alias(node) + ")";
        const std::string state = TreeGrowthTestHost::Value(node, "STATE");
        if (state != "(none)") out += ":" + state + "/" + TreeGrowthTestHost::Value(node, "CheckChange");
        const long count = node.GetSubNodeNum(1);
        std::vector<std::string> names;
        for (long i = 0; i < count; ++i) {
            CString sub;
            if (i == 0) node.FirstSubNode(sub); else node.NextSubNode(sub);
            names.push_back(sub.str());
        }
        if (!names.empty()) {
            out += "[";
            for (size_t i = 0; i < names.size(); ++i) {
                CPxNode child;
                out += (i ? "," : "") + (child.Open(&node, names[i].c_str()) > 0 ? Store(child) : "?");
            }
            out += "]";
        }
        return out;
    }

    void ExpectTreeAndStore(const std::string& tree, const std::string& store) {
        EXPECT_EQ(Tree(host.root), tree);
        EXPECT_EQ(Store(*host.root->getCPxNode()), store);
        EXPECT_EQ(host.top.GetSubNodeNum(1), 1) << "nothing is stored beside the root's node";
    }

    // The last announcement, as "path|name".
    std::string LastAnnouncement() const {
        if (host.recorder.announcements.empty()) return "(none)";
        const growth_test::Announcement& last = host.recorder.announcements.back();
        return last.path + "|" + last.name;
    }

    // One pick that opens an add dialog: choose the only row, type name, OK.
    void Add(VESK::FunctionItemManager* object, const std::string& caption, UINT templateId,
             const std::vector<std::string>& row, const std::string& name) {
        ScriptedModalAnswerer answerer;
        DialogView opened;
        answerer.ExpectDialog(templateId).Capture(&opened).ClickRow(0).Type(name).Ok();
        const size_t announced = host.recorder.announcements.size();
        Pick(object, caption);
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        EXPECT_TRUE(answerer.MessageBoxes().empty());
        EXPECT_EQ(Rows(opened), (std::vector<std::vector<std::string>>{row}));
        EXPECT_EQ(host.recorder.announcements.size(), announced + 1);
    }

    void Rename(VESK::FunctionItemManager* object, const std::string& shown, const std::string& name) {
        ScriptedModalAnswerer answerer;
        DialogView opened;
        answerer.ExpectDialog(IDD_CHANGENAME_DIALOG).Capture(&opened).Clear().Type(name).Ok();
        Pick(object, "重命名");
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        const geo2d::mfc::ControlView* edit = opened.Find(IDC_EDIT_NEW_NAME);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text, shown);
    }

    // A pick answered with one deletion question.
    void Delete(VESK::FunctionItemManager* object, const std::string& caption, int answer) {
        ScriptedModalAnswerer answerer;
        answerer.ExpectMessageBox(answer);
        Pick(object, caption);
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        ASSERT_EQ(answerer.MessageBoxes().size(), 1u);
        const ScriptedModalAnswerer::MessageBoxRecord& box = answerer.MessageBoxes()[0];
        EXPECT_EQ(box.text, growth_test::DELETE_QUESTION);
        EXPECT_EQ(box.caption, growth_test::DELETE_CAPTION);
        EXPECT_EQ(box.flags, growth_test::DELETE_FLAGS);
    }

    // The elements the root's listener answers as visible, by display name.
    std::string VisibleElements() {
        VESK::Element** elements = nullptr;
        long count = -1;
        ORVANE_VESK_KERNEL::CMessageOper::PostMessageA(ORVANE_VESK_KERNEL::MSG_TARGET_ALL_LISTENERS,
                                                       MSG_QUERY_VISIBLE_ELEMENTS, reinterpret_cast<UINT_PTR>(&elements),
                                                       reinterpret_cast<LONG_PTR>(&count));
        std::string out = std::to_string(count) + ":";
        for (long i = 0; i < count && elements != nullptr; ++i) out += elements[i]->getDisplayName() + ";";
        return out;
    }

    static VESK::CGeo2DBaseLayer* Layer(VESK::Container* parent, size_t index) {
        return index < parent->getChildCount() ? dynamic_cast<VESK::CGeo2DBaseLayer*>(parent->getChild(index))
                                               : nullptr;
    }
    static VESK::CGeo2DBaseElement* ElementOf(VESK::Container* layer, size_t index) {
        return layer != nullptr && index < layer->getElementCount()
                   ? dynamic_cast<VESK::CGeo2DBaseElement*>(layer->getElement(index))
                   : nullptr;
    }

    TreeGrowthTestHost host;
    NodeBinder binder{host.workspace, growth_test::WORKSPACE};
};

TEST_F(LayerTreeEndToEndTest, BuildsAndTearsDownTheTreeFromItsMenus) {
    const std::vector<std::string> layerRow = {"数据层", "二维数据层"};
    const std::vector<std::string> elementRow = {"点元素", "二维点元素"};
    ExpectTreeAndStore("二维图层(root)", "root(root)");

    // Two data layers under the root; each object name counts the layers
    // the manager held, the root included.
    Add(host.root, "创建数据层", IDD_ADDCONTAINER_DIALOG, layerRow, "道路");
    EXPECT_EQ(LastAnnouncement(), "/root|道路");
    Add(host.root, "创建数据层", IDD_ADDCONTAINER_DIALOG, layerRow, "水系");
    EXPECT_EQ(LastAnnouncement(), "/root|水系");
    ExpectTreeAndStore("二维图层(root)[道路(道路1),水系(水系2)]", "root(root)[道路(道路),水系(水系)]");
    VESK::CGeo2DBaseLayer* roads = Layer(host.root, 0);
    VESK::CGeo2DBaseLayer* rivers = Layer(host.root, 1);

    // A layer under a layer, and elements in three layers; element object
    // names count the elements held.
    Add(roads, "添加图层", IDD_ADDCONTAINER_DIALOG, layerRow, "支路");
    EXPECT_EQ(LastAnnouncement(), "/root/道路|支路");
    VESK::CGeo2DBaseLayer* lanes = Layer(roads, 0);
    Add(roads, "添加节点", IDD_ADDELEMENT_DIALOG, elementRow, "井");
    EXPECT_EQ(LastAnnouncement(), "/root/道路|井");
    Add(rivers, "添加节点", IDD_ADDELEMENT_DIALOG, elementRow, "桥");
    Add(lanes, "添加节点", IDD_ADDELEMENT_DIALOG, elementRow, "灯");
    EXPECT_EQ(LastAnnouncement(), "/root/道路/支路|灯");
    ExpectTreeAndStore("二维图层(root)[道路(道路1)[支路(支路3){灯(灯2)}]{井(井0)},水系(水系2){桥(桥1)}]",
                       "root(root)[道路(道路)[支路(支路)[灯(灯)],井(井)],水系(水系)[桥(桥)]]");
    VESK::CGeo2DBaseElement* well = ElementOf(roads, 0);
    VESK::CGeo2DBaseElement* bridge = ElementOf(rivers, 0);

    // Closing a layer closes the layers below it, not its elements; every
    // change is on the nodes as well.
    Pick(roads, "关闭");
    Pick(well, "关闭");
    Pick(bridge, "打开");
    ExpectTreeAndStore(
        "二维图层(root)[-道路(道路1)[-支路(支路3){灯(灯2)}]{-井(井0)},水系(水系2){桥(桥1)}]",
        "root(root)[道路(道路):unvisible/false[支路(支路):unvisible/false[灯(灯)],井(井):unvisible/false],"
        "水系(水系)[桥(桥):visible/true]]");
    Pick(roads, "打开");
    ExpectTreeAndStore(
        "二维图层(root)[道路(道路1)[支路(支路3){灯(灯2)}]{-井(井0)},水系(水系2){桥(桥1)}]",
        "root(root)[道路(道路):visible/true[支路(支路):visible/true[灯(灯)],井(井):unvisible/false],"
        "水系(水系)[桥(桥):visible/true]]");
    // In the manager's key order (code page 936 bytes: 灯 before 桥).
    EXPECT_EQ(VisibleElements(), "2:灯;桥;");

    // Renaming changes the nodes' aliases only.
    Rename(bridge, "桥", "石桥");
    Rename(rivers, "水系", "河流");
    ExpectTreeAndStore(
        "二维图层(root)[道路(道路1)[支路(支路3){灯(灯2)}]{-井(井0)},水系(水系2){桥(桥1)}]",
        "root(root)[道路(道路):visible/true[支路(支路):visible/true[灯(灯)],井(井):unvisible/false],"
        "水系(河流)[桥(石桥):visible/true]]");

    // An element, then a layer with its element, leave the store and the tree.
    Delete(well, "删除节点", IDYES);
    ExpectTreeAndStore("二维图层(root)[道路(道路1)[支路(支路3){灯(灯2)}],水系(水系2){桥(桥1)}]",
                       "root(root)[道路(道路):visible/true[支路(支路):visible/true[灯(灯)]],"
                       "水系(河流)[桥(石桥):visible/true]]");
    Delete(lanes, "删除图层", IDYES);
    ExpectTreeAndStore("二维图层(root)[道路(道路1),水系(水系2){桥(桥1)}]",
                       "root(root)[道路(道路):visible/true,水系(河流)[桥(石桥):visible/true]]");
    EXPECT_EQ(host.elementManager->getElementCount(), 1);
    EXPECT_EQ(VisibleElements(), "1:桥;");

    // All data layers: No keeps everything, Yes leaves the root and its node.
    Delete(host.root, "删除所有数据层", IDNO);
    ExpectTreeAndStore("二维图层(root)[道路(道路1),水系(水系2){桥(桥1)}]",
                       "root(root)[道路(道路):visible/true,水系(河流)[桥(石桥):visible/true]]");
    Delete(host.root, "删除所有数据层", IDYES);
    ExpectTreeAndStore("二维图层(root)", "root(root)");
    EXPECT_EQ(host.elementManager->getElementCount(), 0);
    EXPECT_EQ(host.layerManager->getContainerList().size(), 1u);
    EXPECT_EQ(host.layerFactory.made, host.layerFactory.destroyed);
    EXPECT_EQ(host.elementFactory.made, host.elementFactory.destroyed);
    EXPECT_EQ(VisibleElements(), "0:");

    // The tree grows again from the root that stayed.
    Add(host.root, "创建数据层", IDD_ADDCONTAINER_DIALOG, layerRow, "道路");
    ExpectTreeAndStore("二维图层(root)[道路(道路1)]", "root(root)[道路(道路)]");
    EXPECT_EQ(host.recorder.announcements.size(), 7u);
}

}  // namespace
