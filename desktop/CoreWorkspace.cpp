// The workspace on the host core (see CoreWorkspace.h): the core's
// WorkspaceHost, UndoHistory and CommandRunner, its facts of an object, its
// menus and its visible-elements query, passed on in the windows' plain
// types. What a command changed comes from the core's change list of it.
#include "CoreWorkspace.h"

#include "CommandRunner.h"
#include "CommandWords.h"
#include "CoreModules.h"
#include "CoreProperties.h"
#include "MenuCommands.h"
#include "MoveRules.h"
#include "ObjectMove.h"
#include "NameTable.h"
#include "TreeFacts.h"
#include "UndoHistory.h"
#include "UnshownObjects.h"
#include "UnshownText.h"
#include "WorkspaceRecord.h"
#include "WorkspaceHost.h"
#include "mfc/afxwin.h"

#include <unordered_map>

namespace geo2d::desktop {
namespace {

// Handles are the core's object pointers with their type erased: a call from the windows casts the
// handle back, asks the core and converts the answer into plain types. Run, Undo and Redo go
// through the command runner, and its result becomes one outcome with a summary and the handles of
// the objects that changed. The history and the runner exist only once Open has succeeded, so
// opening comes first. A handle does not keep its object alive, so those listed as removed are for
// matching against rows already shown.
VESK::PluginBase* ObjectOf(ObjectHandle handle) {
    return static_cast<VESK::PluginBase*>(const_cast<void*>(handle));
}
// Taking the base pointer converts a container or element before its type is lost. A derived
// pointer put straight into a handle could hold a different address, and the cast back in ObjectOf
// would then be wrong.
ObjectHandle HandleOf(const VESK::PluginBase* object) { return object; }

std::vector<UnshownObjects> InPlainTypes(const std::vector<host::UnshownType>& types) {
    std::vector<UnshownObjects> plain;
    for (const host::UnshownType& type : types) plain.push_back(UnshownObjects{type.guid, type.module, type.objects});
    return plain;
}

template <class Objects>
std::vector<ObjectHandle> HandlesOf(const Objects& objects) {
    std::vector<ObjectHandle> handles;
    handles.reserve(objects.size());
    for (const VESK::PluginBase* object : objects) handles.push_back(HandleOf(object));
    return handles;
}

// Containers and elements reach their parent through different calls, so the type is tested first.
// Null, or an object of neither type, gives null.
VESK::Container* ParentOf(VESK::PluginBase* object) {
    if (auto* container = dynamic_cast<VESK::Container*>(object)) return container->getParent();
    if (auto* element = dynamic_cast<VESK::Element*>(object)) return element->getParentContainer();
    return nullptr;
}

class CoreWorkspace final : public DesktopWorkspace {
public:
    CoreWorkspace() = default;
    CoreWorkspace(const CoreWorkspace&) = delete;
    CoreWorkspace& operator=(const CoreWorkspace&) = delete;
    ~CoreWorkspace() override {
        m_mover.reset();
        m_runner.reset();
        m_undo.reset();
        m_host.Close();
    }

    bool Open(const CoreWorkspaceOptions& options, std::string* error) {
        host::HostOptions hostOptions;
        hostOptions.inMemory = options.path.empty();
        hostOptions.workspacePath = options.path;
        hostOptions.modules = options.modules;
        hostOptions.systemText = options.systemText;
        m_systemText = options.systemText;
        if (!m_host.Open(hostOptions, error)) return false;
        m_undo = std::make_unique<host::UndoHistory>(m_host, nodestore::HistoryBounds{});
        m_runner = std::make_unique<host::CommandRunner>(m_host, *m_undo);
        m_mover = std::make_unique<host::ObjectMover>(m_host, *m_undo, *m_runner);
        return true;
    }

    ObjectHandle Root() const override { return HandleOf(m_host.Root()); }
    // What a tree item shows and no more: asked for every row a tree
    // inserts, so the type's name is looked up once per type.
    ObjectFacts Facts(ObjectHandle handle) const override {
        VESK::PluginBase* object = ObjectOf(handle);
        auto* container = dynamic_cast<VESK::Container*>(object);
        ObjectFacts facts;
        facts.displayName = object->getDisplayName();
        facts.alias = host::AliasOf(object);
        facts.hidden = !host::IsVisibleItself(object);
        facts.isContainer = container != nullptr;
        facts.rows = container ? container->getChildCount() + container->getElementCount() : 0;
        facts.hiddenAbove = host::IsHiddenAbove(object);
        facts.typeName = TypeNameCached(object);
        return facts;
    }
    ObjectHandle Parent(ObjectHandle handle) const override { return HandleOf(ParentOf(ObjectOf(handle))); }
    ObjectHandle RowBefore(ObjectHandle handle) const override {
        VESK::Container* parent = ParentOf(ObjectOf(handle));
        if (!parent) return nullptr;
        // The last rows are the ones new objects take: looked at first.
        const std::vector<VESK::PluginBase*> rows = host::ChildrenOf(parent);
        for (size_t i = rows.size(); i-- > 0;)
            if (HandleOf(rows[i]) == handle) return i > 0 ? HandleOf(rows[i - 1]) : nullptr;
        return nullptr;
    }
    std::vector<ObjectHandle> Rows(ObjectHandle handle) const override {
        return HandlesOf(host::ChildrenOf(ObjectOf(handle)));
    }
    std::vector<MenuEntry> Menu(ObjectHandle handle) override {
        std::vector<MenuEntry> entries;
        for (const host::MenuEntry& entry : host::MenuOf(ObjectOf(handle)))
            entries.push_back(MenuEntry{entry.separator ? MenuEntry::Kind::Separator : MenuEntry::Kind::Command,
                                        entry.caption, {}});
        return entries;
    }

    CommandOutcome Run(ObjectHandle handle, const std::string& caption) override {
        VESK::PluginBase* object = ObjectOf(handle);
        // Named before the call: the object may be gone after it.
        PickFacts facts;
        facts.caption = caption;
        facts.subject = NamedOf(object);
        if (!TakesUnshownAlong(object, caption)) {
            CommandOutcome kept;
            kept.summary = KeptUnshownStatus(caption, facts.subject);
            return kept;
        }
        host::CommandRunner::Hooks hooks;
        hooks.label = [&](const host::CommandChanges& changes) {
            Describe(changes, object, &facts);
            return PickStatus(facts);
        };
        const host::CommandResult result = m_runner->Pick(object, caption, hooks);
        facts.removedUnshown = result.removedHidden;
        return Outcome(result, PickStatus(facts));
    }
    CommandOutcome RunEach(const std::vector<ObjectPick>& picks, const std::string& label,
                           bool deletionConfirmed) override {
        std::vector<host::ObjectPick> core;
        for (const ObjectPick& pick : picks) core.push_back(host::ObjectPick{ObjectOf(pick.object), pick.caption});
        host::CommandRunner::Hooks hooks;
        hooks.label = [&label](const host::CommandChanges&) { return label; };
        return Outcome(m_runner->PickEach(core, deletionConfirmed ? IDYES : 0, hooks), label);
    }
    CommandOutcome Undo() override { return Outcome(m_runner->Undo(1), "", true); }
    CommandOutcome Redo() override { return Outcome(m_runner->Redo(1), "", false); }

    // The table of names is made at the first filter and kept up to date
    // from each command's changes after it.
    std::vector<ObjectHandle> Matching(const TextFilter& filter) override {
        if (!m_namesMade) MakeNames();
        return m_names.Matching(filter);
    }
    void PrepareMatching() override {
        if (!m_namesMade) MakeNames();
    }
    void BeginReads() override { m_host.BeginReads(); }
    void EndReads() override { m_host.EndReads(); }
    std::vector<Property> Properties(ObjectHandle handle) override {
        return PropertiesOf(ObjectOf(handle), m_host, m_systemText);
    }

    std::vector<std::string> VisibleElements() override {
        std::vector<std::string> names;
        const std::vector<VESK::Element*> elements = host::QueryVisibleElements();
        names.reserve(elements.size());
        for (VESK::Element* element : elements) names.push_back(element->getDisplayName());
        return names;
    }
    std::string MoveRefusal(ObjectHandle object, ObjectHandle newParent) const override {
        return host::MoveRefusal(ObjectOf(object), ObjectOf(newParent), m_host.Index());
    }
    // The moved object keeps its short id, which finds it at its new place.
    CommandOutcome Move(ObjectHandle handle, ObjectHandle newParent, long position, ObjectHandle* moved) override {
        VESK::PluginBase* object = ObjectOf(handle);
        const std::string id = "#" + std::to_string(m_host.Index().IdOf(object));
        const NamedObject named = NamedOf(object);
        VESK::PluginBase* parent = ObjectOf(newParent);
        const bool sameParent = ParentOf(object) == parent;
        const host::CommandResult result = m_mover->Move(object, ObjectOf(newParent), position);
        VESK::PluginBase* there = nullptr;
        std::string error;
        if (result.kind == host::CommandResult::Kind::Done) there = m_host.Index().Resolve(m_host.Root(), id, &error);
        if (moved) *moved = HandleOf(there);
        CommandOutcome outcome = Outcome(result, std::string());
        if (outcome.succeeded) outcome.summary = MoveStatus(named, NamedOf(parent), sameParent);
        return outcome;
    }
    bool CanUndo() const override { return HistoryHas(false); }
    bool CanRedo() const override { return HistoryHas(true); }
    std::string Description() const override { return m_host.WorkspaceDescription(); }
    std::vector<UnshownObjects> Unshown() const override { return InPlainTypes(m_host.UnshownTypes()); }
    std::vector<UnshownObjects> UnshownBelow(const std::vector<ObjectHandle>& objects) const override {
        // Counted below the objects that no other of them lies below.
        std::vector<host::ObjectPick> deletions;
        for (ObjectHandle object : objects) deletions.push_back(host::ObjectPick{ObjectOf(object), "删除图层"});
        std::vector<host::UnshownType> all;
        for (const host::ObjectPick& top : host::LeftAfterDeletions(deletions))
            for (const host::UnshownType& type : m_host.UnshownBelow(top.object)) AddUnshown(all, type);
        return InPlainTypes(all);
    }

private:
    // Types met again add their objects to the first count of the type.
    static void AddUnshown(std::vector<host::UnshownType>& all, const host::UnshownType& type) {
        for (host::UnshownType& kept : all)
            if (kept.guid == type.guid) {
                kept.objects += type.objects;
                return;
            }
        all.push_back(type);
    }

    // A deletion whose subtree holds objects not shown says so first, in a
    // box of the platform's modal seam owned by the active window: true to
    // go on (Yes, or nothing of the kind below), false for No.
    bool TakesUnshownAlong(VESK::PluginBase* object, const std::string& caption) {
        if (!host::DeletesWithEverythingBelow(caption)) return true;
        const std::vector<host::UnshownType> below = m_host.UnshownBelow(object);
        if (below.empty()) return true;
        const std::string question = host::InMessage(m_systemText, UnshownDeletionQuestion(InPlainTypes(below)));
        return MessageBoxA(GetActiveWindow(), question.c_str(), "Geo2D Layer Tree",
                           MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
    }

    static NamedObject NamedOf(VESK::PluginBase* object) {
        using Kind = NamedObject::Kind;
        const Kind kind = !ParentOf(object) ? Kind::Root : dynamic_cast<VESK::Container*>(object) ? Kind::Layer
                                                                                                : Kind::Element;
        return NamedObject{kind, object->getDisplayName()};
    }

    // What the pick did, read while its changes are fresh: the added
    // objects live, the picked one lives unless it was removed.
    static void Describe(const host::CommandChanges& changes, VESK::PluginBase* object, PickFacts* facts) {
        facts->added.clear();
        for (VESK::PluginBase* added : changes.added) facts->added.push_back(NamedOf(added));
        facts->removed = changes.removed.size();
        facts->changed = changes.changed.size();
        if (changes.aliasChanged && !changes.WasRemoved(object)) facts->aliasNow = host::AliasOf(object);
    }

    // A row not undone can be taken back, an undone one brought back; one match is enough. Before
    // Open, or when the rows cannot be read, the answer is false.
    bool HistoryHas(bool undone) const {
        std::vector<nodestore::HistoryRow> rows;
        std::string error;
        if (!m_undo || !m_undo->Rows(&rows, &error)) return false;
        for (const nodestore::HistoryRow& row : rows)
            if (row.undone == undone) return true;
        return false;
    }

    void PutName(VESK::PluginBase* object) {
        m_names.Put(object, object->getDisplayName(), host::AliasOf(object), TypeNameCached(object));
    }
    // Type names by GUID, looked up once per type rather than per object.
    const std::string& TypeNameCached(VESK::PluginBase* object) const {
        auto found = m_typeNames.find(object->getGUID());
        if (found == m_typeNames.end()) found = m_typeNames.emplace(object->getGUID(), host::TypeNameOf(object)).first;
        return found->second;
    }
    // Every alias is read from the store: in one transaction.
    void MakeNames() {
        ManyReads reads(*this);
        m_names.Clear();
        std::vector<VESK::PluginBase*> next{m_host.Root()};
        while (!next.empty()) {
            VESK::PluginBase* object = next.back();
            next.pop_back();
            if (!object) continue;
            PutName(object);
            for (VESK::PluginBase* row : host::ChildrenOf(object)) next.push_back(row);
        }
        m_namesMade = true;
    }
    void FollowNames(const host::CommandResult& result) {
        if (!m_namesMade) return;
        if (result.kind == host::CommandResult::Kind::Failed) {
            m_names.Clear();
            m_namesMade = false;
            return;
        }
        for (const VESK::PluginBase* object : result.changes.removed) m_names.Erase(object);
        for (VESK::PluginBase* object : result.changes.added) PutName(object);
        for (VESK::PluginBase* object : result.changes.changed) PutName(object);
    }

    // done: the pick's status line; for an undo or a redo (undo says
    // which) the commands it took back or brought back are named instead.
    CommandOutcome Outcome(const host::CommandResult& result, const std::string& done, bool undo = false) {
        FollowNames(result);
        using Kind = host::CommandResult::Kind;
        CommandOutcome outcome;
        outcome.succeeded = result.kind == Kind::Done;
        outcome.treeRebuilt = result.kind == Kind::Failed;
        if (!outcome.treeRebuilt) {
            outcome.changes.added = HandlesOf(result.changes.added);
            outcome.changes.removed = HandlesOf(result.changes.removed);
            outcome.changes.changed = HandlesOf(result.changes.changed);
        }
        if (result.kind != Kind::Done) {
            outcome.summary = result.message;
            return outcome;
        }
        if (!done.empty()) {
            outcome.summary = done;
            return outcome;
        }
        std::vector<std::string> labels;
        for (const nodestore::HistoryRow& step : result.steps) labels.push_back(step.label);
        outcome.summary = HistoryStatus(undo, labels);
        return outcome;
    }

    // Mutable: reading an object's facts goes through the host's index,
    // which the host hands out non-const only.
    mutable host::WorkspaceHost m_host;
    host::SystemText m_systemText;
    std::unique_ptr<host::UndoHistory> m_undo;
    std::unique_ptr<host::CommandRunner> m_runner;
    std::unique_ptr<host::ObjectMover> m_mover;
    NameTable m_names;
    bool m_namesMade = false;
    mutable std::unordered_map<std::string, std::string> m_typeNames;
};

}  // namespace

std::unique_ptr<DesktopWorkspace> OpenCoreWorkspace(const CoreWorkspaceOptions& options, std::string* error) {
    auto workspace = std::make_unique<CoreWorkspace>();
    if (!workspace->Open(options, error)) return nullptr;
    return workspace;
}

CoreWorkspaceOpener::CoreWorkspaceOpener(CoreWorkspaceOptions options) : m_options(std::move(options)) {
    std::vector<std::string> accepted;
    m_report = TryModules(m_options.modules, m_options.systemText, &accepted);
    m_report.searched = !m_options.noModules;
    m_options.modules = std::move(accepted);
}

std::unique_ptr<DesktopWorkspace> CoreWorkspaceOpener::Open(const std::string& path, std::string* error) {
    m_options.path = path;
    return OpenCoreWorkspace(m_options, error);
}

}  // namespace geo2d::desktop
