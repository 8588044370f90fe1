// The workspace on the host core (see CoreWorkspace.h). Besides the core's
// own observers, this one hears every change of the tree while a command
// runs and tells the windows at once, with each new object's place among
// its siblings, so that an item is gone before its object is destroyed.
//
// A pick runs as one command the way the shell runs it: one store batch
// around onExecute, recorded for undo inside it, committed before the
// window hears of it; an exception out of the library or a module is
// caught here, the batch dropped where the store can and the tree rebuilt
// from the store. The menu with its separators, an object's facts and the
// visible-elements query are read here from the framework.
#include "CoreWorkspace.h"

#include "HostBoundary.h"
#include "NodeBinder.h"
#include "UndoHistory.h"
#include "WorkspaceHost.h"
#include "kernel/MessageKernel.h"
#include "plugin/Geo2DConstants.h"

namespace geo2d::desktop {
namespace {

VESK::PluginBase* ObjectOf(ObjectHandle handle) {
    return static_cast<VESK::PluginBase*>(const_cast<void*>(handle));
}
ObjectHandle HandleOf(VESK::PluginBase* object) { return object; }

// The row just before a new child container: the child before it, or none.
VESK::PluginBase* RowBefore(VESK::Container* parent, VESK::Container* child) {
    const size_t count = parent->getChildCount();
    for (size_t i = count; i-- > 0;)
        if (parent->getChild(i) == child) return i > 0 ? parent->getChild(i - 1) : nullptr;
    return nullptr;
}

// The row just before a new element: the element before it, or the last
// child container when it is the first element.
VESK::PluginBase* RowBefore(VESK::Container* parent, VESK::Element* element) {
    const size_t count = parent->getElementCount();
    for (size_t i = count; i-- > 0;) {
        if (parent->getElement(i) != element) continue;
        if (i > 0) return parent->getElement(i - 1);
        break;
    }
    const size_t children = parent->getChildCount();
    return children > 0 ? parent->getChild(children - 1) : nullptr;
}

// The menu group as the object fills it (emptied first: the layers append
// without emptying it), separators where the library puts them.
std::vector<MenuEntry> EntriesOf(const VESK::FunctionItemGroup& group) {
    std::vector<MenuEntry> entries;
    for (size_t i = 0; i < group.getItemCount(); ++i) {
        const VESK::FunctionItem& item = group.getItem(i);
        switch (item.getKind()) {
        case VESK::FUNCTION_ITEM_SEPARATOR: entries.push_back(MenuEntry{MenuEntry::Kind::Separator, "", {}}); break;
        case VESK::FUNCTION_ITEM_GROUP: {
            const auto& submenu = static_cast<const VESK::FunctionItemGroup&>(item);
            entries.push_back(MenuEntry{MenuEntry::Kind::Submenu, item.getName(), EntriesOf(submenu)});
            break;
        }
        default: entries.push_back(MenuEntry{MenuEntry::Kind::Command, item.getName(), {}}); break;
        }
    }
    return entries;
}

std::string AliasOf(VESK::PluginBase* object) {
    CPxNode* node = BoundNodeOf(object);
    if (!node) return std::string();
    CString alias;
    node->GetAliasName(alias);
    return alias.str();
}

bool IsVisible(VESK::PluginBase* object) {
    if (auto* container = dynamic_cast<VESK::Container*>(object)) return container->isVisible();
    if (auto* element = dynamic_cast<VESK::Element*>(object)) return element->isVisible();
    return true;
}

class CoreWorkspace final : public DesktopWorkspace, public VESK::TreeObserver {
public:
    CoreWorkspace() = default;
    CoreWorkspace(const CoreWorkspace&) = delete;
    CoreWorkspace& operator=(const CoreWorkspace&) = delete;
    ~CoreWorkspace() override {
        if (m_observing) VESK::Workspace::getSingletonPtr()->removeTreeObserver(this);
        m_undo.reset();
        m_host.Close();
    }

    bool Open(const CoreWorkspaceOptions& options, std::string* error) {
        host::HostOptions hostOptions;
        hostOptions.inMemory = options.path.empty();
        hostOptions.workspacePath = options.path;
        hostOptions.modules = options.modules;
        hostOptions.systemText = options.systemText;
        if (!m_host.Open(hostOptions, error)) return false;
        m_undo = std::make_unique<host::UndoHistory>(m_host, nodestore::HistoryBounds{});
        VESK::Workspace::getSingletonPtr()->addTreeObserver(this);
        m_observing = true;
        return true;
    }

    ObjectHandle Root() const override { return HandleOf(m_host.Root()); }
    ObjectFacts Facts(ObjectHandle handle) const override {
        VESK::PluginBase* object = ObjectOf(handle);
        auto* container = dynamic_cast<VESK::Container*>(object);
        const size_t rows = container ? container->getChildCount() + container->getElementCount() : 0;
        return ObjectFacts{object->getDisplayName(), AliasOf(object), !IsVisible(object), container != nullptr, rows};
    }
    ObjectHandle Parent(ObjectHandle handle) const override {
        VESK::PluginBase* object = ObjectOf(handle);
        if (auto* container = dynamic_cast<VESK::Container*>(object)) return HandleOf(container->getParent());
        if (auto* element = dynamic_cast<VESK::Element*>(object)) return HandleOf(element->getParentContainer());
        return nullptr;
    }
    std::vector<ObjectHandle> Rows(ObjectHandle handle) const override {
        std::vector<ObjectHandle> rows;
        auto* container = dynamic_cast<VESK::Container*>(ObjectOf(handle));
        if (!container) return rows;
        rows.reserve(container->getChildCount() + container->getElementCount());
        for (size_t i = 0; i < container->getChildCount(); ++i) rows.push_back(HandleOf(container->getChild(i)));
        for (size_t i = 0; i < container->getElementCount(); ++i) rows.push_back(HandleOf(container->getElement(i)));
        return rows;
    }
    std::vector<MenuEntry> Menu(ObjectHandle handle) override {
        VESK::PluginBase* object = ObjectOf(handle);
        object->unRegisterFunctions();
        object->registerFunctions();
        return EntriesOf(*object->getRootItem());
    }

    CommandOutcome Run(ObjectHandle handle, const std::string& caption) override {
        VESK::PluginBase* object = ObjectOf(handle);
        const std::string named = caption + " on " + NameOf(object);
        const std::string aliasBefore = AliasOf(object);
        m_command = Counts{};
        m_command.object = object;
        m_host.BeginCommand();
        m_undo->BeginCommand();
        try {
            // The object may destroy itself in here (the delete commands).
            object->onExecute(caption, 0, 0);
        } catch (...) {
            m_undo->CancelCommand();
            return Failed(named + " failed: " + host::DescribeCurrentException());
        }
        std::string summary = named + Summary();
        if (!m_command.objectRemoved && AliasOf(object) != aliasBefore)
            summary += "; alias now \"" + AliasOf(object) + "\"";
        std::string error;
        if (!m_undo->RecordCommand(summary, &error)) {
            m_host.AbandonCommand();
            return CommandOutcome{false, named + " not saved: " + error, false};
        }
        if (!m_host.EndCommand(&error)) return CommandOutcome{false, named + " not saved: " + error, false};
        return CommandOutcome{true, "done: " + summary, false};
    }
    CommandOutcome Undo() override { return Move(true); }
    CommandOutcome Redo() override { return Move(false); }

    std::vector<std::string> VisibleElements() override {
        VESK::Element** elements = nullptr;
        long count = 0;
        ORVANE_VESK_KERNEL::CMessageOper::PostMessageA(ORVANE_VESK_KERNEL::MSG_TARGET_ALL_LISTENERS,
                                                       MSG_QUERY_VISIBLE_ELEMENTS,
                                                       reinterpret_cast<UINT_PTR>(&elements),
                                                       reinterpret_cast<LONG_PTR>(&count));
        std::vector<std::string> names;
        for (long i = 0; i < count && elements; ++i) names.push_back(elements[i]->getDisplayName());
        return names;
    }
    bool CanUndo() const override { return HistoryHas(false); }
    bool CanRedo() const override { return HistoryHas(true); }
    void SetListener(TreeChangeListener* listener) override { m_listener = listener; }
    std::string Description() const override { return m_host.WorkspaceDescription(); }

    void onChildCreated(VESK::Container* parent, VESK::Container* child) override {
        ++m_command.added;
        if (m_listener) m_listener->Added(HandleOf(parent), HandleOf(child), HandleOf(RowBefore(parent, child)));
    }
    void onElementAttached(VESK::Container* parent, VESK::Element* element) override {
        ++m_command.added;
        if (m_listener) m_listener->Added(HandleOf(parent), HandleOf(element), HandleOf(RowBefore(parent, element)));
    }
    void onChildRemoving(VESK::Container* parent, VESK::Container* child) override {
        Removing(child);
        if (m_listener) m_listener->Removing(HandleOf(parent), HandleOf(child));
    }
    void onElementDetaching(VESK::Container* parent, VESK::Element* element) override {
        Removing(element);
        if (m_listener) m_listener->Removing(HandleOf(parent), HandleOf(element));
    }
    void onDisplayNameChanged(VESK::PluginBase* object) override {
        if (m_listener) m_listener->Changed(HandleOf(object));
    }
    void onVisibilityChanged(VESK::PluginBase* object) override {
        if (m_listener) m_listener->Changed(HandleOf(object));
    }

private:
    // "#3 /Roads", as the shell names objects.
    std::string NameOf(VESK::PluginBase* object) {
        return "#" + std::to_string(m_host.Index().IdOf(object)) + " " + host::ObjectIndex::PathOf(object);
    }

    bool HistoryHas(bool undone) const {
        std::vector<nodestore::HistoryRow> rows;
        std::string error;
        if (!m_undo || !m_undo->Rows(&rows, &error)) return false;
        for (const nodestore::HistoryRow& row : rows)
            if (row.undone == undone) return true;
        return false;
    }

    // What the running command did to the tree, as the workspace told it.
    struct Counts {
        VESK::PluginBase* object = nullptr;
        bool objectRemoved = false;
        size_t added = 0, removed = 0;
    };

    void Removing(VESK::PluginBase* object) {
        ++m_command.removed;
        if (object == m_command.object) m_command.objectRemoved = true;
    }

    std::string Summary() const {
        std::string summary;
        if (m_command.added) summary += "; added " + std::to_string(m_command.added);
        if (m_command.removed) summary += "; removed " + std::to_string(m_command.removed);
        return summary.empty() ? "; nothing changed" : summary;
    }

    // After an exception at the boundary: the batch is dropped where the
    // store can and the tree built again from the store.
    CommandOutcome Failed(const std::string& what) {
        const bool restored = !m_host.InCommand() || m_host.AbandonCommand();
        std::string reload;
        const bool reloaded = m_host.ReloadTree(&reload);
        std::string summary = what + (restored ? "; the workspace is as it was before the command"
                                               : "; the in-memory workspace keeps what the command changed");
        if (!reloaded) summary += "; the tree could not be rebuilt: " + reload;
        return CommandOutcome{false, summary, true};
    }

    CommandOutcome Move(bool undo) {
        const char* what = undo ? "undo" : "redo";
        m_command = Counts{};
        host::UndoOutcome outcome;
        try {
            outcome = undo ? m_undo->Undo(1) : m_undo->Redo(1);
        } catch (...) {
            return Failed(std::string(what) + " failed: " + host::DescribeCurrentException());
        }
        if (outcome.kind != host::UndoOutcome::Kind::Done)
            return CommandOutcome{false, std::string(what) + " refused: " + outcome.message, false};
        std::string summary = undo ? "undone" : "redone";
        for (const nodestore::HistoryRow& step : outcome.steps) summary += " " + std::to_string(step.number) + ": " + step.label;
        return CommandOutcome{true, summary, false};
    }

    host::WorkspaceHost m_host;
    std::unique_ptr<host::UndoHistory> m_undo;
    Counts m_command;
    TreeChangeListener* m_listener = nullptr;
    bool m_observing = false;
};

}  // namespace

std::unique_ptr<DesktopWorkspace> OpenCoreWorkspace(const CoreWorkspaceOptions& options, std::string* error) {
    auto workspace = std::make_unique<CoreWorkspace>();
    if (!workspace->Open(options, error)) return nullptr;
    return workspace;
}

}  // namespace geo2d::desktop
