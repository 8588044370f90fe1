// Undo and redo of the host's commands, and the tree following the store
// afterwards; see UndoHistory.h.
#include "UndoHistory.h"

#include <cassert>
#include <map>
#include <set>

#include "RecordedSteps.h"
#include "WorkspaceRecord.h"
#include "WorkspaceStore.h"
#include "platform/nodestore/NodeStore.h"

namespace geo2d::host {
namespace {

using nodestore::HistoryRow;
using nodestore::kNoNode;
using nodestore::kWorkspaceStore;
using nodestore::NodeId;
using nodestore::NodeStoreBackend;
using nodestore::SqliteChangeLog;

const char* const kNoHistory = u8"an in-memory workspace keeps no history of its commands (undo needs a workspace file)";

// What the store says of one node, as far as the tree cares.
struct NodeFacts {
    bool exists = false;
    NodeId parent = kNoNode;
    std::string name, kind, type, object, display, visible;
    int objectId = -1;
};
using Facts = std::map<NodeId, NodeFacts>;

std::string ValueOf(NodeStoreBackend& store, NodeId node, const char* key) {
    std::string value;
    return store.GetValue(node, key, value) ? value : std::string();
}

NodeFacts ReadFacts(NodeStoreBackend& store, NodeId node) {
    NodeFacts facts;
    facts.exists = store.GetParentAndName(node, facts.parent, facts.name);
    if (!facts.exists) return facts;
    facts.kind = ValueOf(store, node, kValueKind);
    facts.type = ValueOf(store, node, kValueType);
    facts.object = ValueOf(store, node, kValueObject);
    facts.display = ValueOf(store, node, kValueDisplay);
    facts.visible = ValueOf(store, node, kValueVisible);
    facts.objectId = KeptId(ValueOf(store, node, kValueId));
    return facts;
}

Facts ReadAllFacts(NodeStoreBackend& store, const std::vector<NodeId>& nodes) {
    Facts facts;
    for (NodeId node : nodes) facts[node] = ReadFacts(store, node);
    return facts;
}

// The node's store path (CP936), for messages.
std::string PathOf(NodeStoreBackend& store, NodeId node) {
    std::string path;
    NodeId parent = kNoNode;
    std::string name;
    for (int depth = 0; depth < 4096 && node != store.TopNode() && store.GetParentAndName(node, parent, name); ++depth) {
        path = "/" + name + path;
        node = parent;
    }
    return path.empty() ? "/" : path;
}

bool TypeIsProvided(const NodeFacts& facts) {
    if (facts.kind == "layer") {
        VESK::ContainerCreator* creator = VESK::ContainerCreator::getSingletonPtr();
        return creator && creator->getFactory(facts.type);
    }
    if (facts.kind == "element") {
        VESK::ElementCreator* creator = VESK::ElementCreator::getSingletonPtr();
        return creator && creator->getFactory(facts.type);
    }
    return true;
}

// A node whose object must be built again: there after the changes and not
// before, or there before and after but under another parent or as another
// object (kind, type or object name changed), which no object of the tree
// can follow in place. Nodes the changes did not touch are neither.
bool Inserted(const Facts& before, const Facts& after, NodeId node) {
    auto was = before.find(node), is = after.find(node);
    if (was == before.end() || is == after.end() || !is->second.exists) return false;
    const NodeFacts& old = was->second;
    const NodeFacts& now = is->second;
    return !old.exists || old.parent != now.parent || old.kind != now.kind || old.type != now.type ||
           old.object != now.object;
}

// Whether the node's old object leaves the tree: its node went, or it is
// built again.
bool Removed(const Facts& before, const Facts& after, NodeId node) {
    const NodeFacts& old = before.at(node);
    return old.exists && (!after.at(node).exists || Inserted(before, after, node));
}

// Why the changes cannot be followed in the tree (an object would come back
// with a type no loaded module provides), or "".
std::string MissingType(NodeStoreBackend& store, const Facts& before, const Facts& after) {
    for (const auto& [node, facts] : after) {
        if (!Inserted(before, after, node) || TypeIsProvided(facts)) continue;
        return u8"the " + facts.kind + u8" at \"" + PathOf(store, node) + u8"\" has the type " + facts.type +
               u8", which no loaded module provides";
    }
    return std::string();
}

// While the tree is rebuilt from the store, the index and the recorder
// stand aside: the objects take their kept ids, and nothing is written back
// into the nodes they come from.
class ObserversAside {
public:
    explicit ObserversAside(WorkspaceHost& host) : m_host(host), m_pWorkspace(VESK::Workspace::getSingletonPtr()) {
        if (!m_pWorkspace) return;
        m_pWorkspace->removeTreeObserver(&m_host.Index());
        m_pWorkspace->removeTreeObserver(&m_host.Recorder());
    }
    ObserversAside(const ObserversAside&) = delete;
    ObserversAside& operator=(const ObserversAside&) = delete;
    ~ObserversAside() {
        if (!m_pWorkspace) return;
        m_pWorkspace->addTreeObserver(&m_host.Index());
        m_pWorkspace->addTreeObserver(&m_host.Recorder());
    }

private:
    WorkspaceHost& m_host;
    VESK::Workspace* m_pWorkspace;
};

// The workspace checked inside the batch, with the root's node of the host.
std::string Reload(WorkspaceHost& host, NodeStoreBackend& store, CheckedWorkspace* reloaded) {
    CString rootName;
    CPxNode* rootNode = BoundNodeOf(host.Root());
    if (rootNode) rootNode->GetName(rootName);
    return CheckWorkspaceRows(store, rootName.str(), reloaded);
}

}  // namespace

// What a move found inside its batch, for the tree once it is committed.
struct UndoHistory::AppliedSteps {
    Facts before, after;
    CheckedWorkspace reloaded;
    // The changes applied, and the workspace then failed its check.
    bool unsound = false;
};

namespace {

// Brings the tree in line with the store where the applied changes touched
// it, from what the store said of those nodes before and after.
class TreeFollower {
public:
    TreeFollower(WorkspaceHost& host, NodeStoreBackend& store, const CheckedWorkspace& reloaded,
                 std::vector<std::string>* warnings)
        : m_host(host), m_store(store), m_reloaded(reloaded), m_warnings(warnings) {}

    void Follow(const Facts& before, const Facts& after) {
        for (const auto& [node, facts] : before)
            if (Removed(before, after, node)) Remove(facts);
        ObserversAside aside(m_host);
        Build(before, after);
        std::set<VESK::Container*> parents;
        for (const auto& [node, facts] : after) {
            if (!facts.exists || !before.at(node).exists || Inserted(before, after, node)) continue;
            Refresh(facts);
            if (auto* parent = dynamic_cast<VESK::Container*>(ObjectOf(ReadFacts(m_store, facts.parent))))
                parents.insert(parent);
        }
        // A node that changed in place may have changed its place among its
        // siblings too.
        for (VESK::Container* parent : parents) Reorder(parent);
    }

private:
    VESK::PluginBase* ObjectOf(const NodeFacts& facts) const {
        if (facts.objectId < 0) return nullptr;
        std::string ignored;
        return m_host.Index().Resolve(m_host.Root(), "#" + std::to_string(facts.objectId), &ignored);
    }

    // Through the host, as a deletion does; a subtree's objects go with it.
    void Remove(const NodeFacts& facts) {
        VESK::PluginBase* object = ObjectOf(facts);
        if (auto* container = dynamic_cast<VESK::Container*>(object)) {
            if (VESK::Container* parent = container->getParent()) parent->removeAllChild(container, true);
        } else if (auto* element = dynamic_cast<VESK::Element*>(object)) {
            if (VESK::Container* parent = element->getParentContainer()) parent->detachObject(element, true);
        }
    }

    // The objects of the nodes that came back, each subtree under the
    // object of its parent's node, built by the loader as reopening builds
    // them; then put in their recorded places. A node whose parent has no
    // object (not shown either) stays unshown, as at reopening.
    void Build(const Facts& before, const Facts& after) {
        if (!m_reloaded.loader) return;
        std::vector<std::pair<size_t, VESK::Container*>> places;
        std::set<VESK::Container*> parents;
        for (const auto& [node, facts] : after) {
            if (!Inserted(before, after, node) || Inserted(before, after, facts.parent)) continue;
            auto known = after.find(facts.parent);
            NodeFacts parentFacts = known != after.end() ? known->second : ReadFacts(m_store, facts.parent);
            auto* parent = dynamic_cast<VESK::Container*>(ObjectOf(parentFacts));
            const size_t position = m_reloaded.tree->Find(node);
            if (!parent || position == WorkspaceLoader::kNone) continue;
            places.emplace_back(position, parent);
            parents.insert(parent);
        }
        VESK::Workspace* workspace = VESK::Workspace::getSingletonPtr();
        // Types were checked before the commit: a node left unshown here is
        // one whose factory made no object of the tree, told in m_warnings.
        std::vector<HiddenObject> unshown;
        m_reloaded.loader->BuildSubtrees(places, kWorkspaceStore,
                                         workspace ? workspace->getDefaultElementManager() : nullptr, m_host.Index(),
                                         m_warnings, &unshown);
        for (VESK::Container* parent : parents) Reorder(parent);
    }

    // Children and elements in the order of their nodes, each kind in its
    // own order: from the first one out of place, they move to the end in
    // store order (the index and the recorder stand aside meanwhile).
    void Reorder(VESK::Container* parent) {
        std::vector<VESK::Container*> children;
        std::vector<VESK::Element*> elements;
        InStoreOrder(parent, &children, &elements);
        for (size_t i = FirstOutOfPlace(children, parent->getChildCount(), [&](size_t at) { return parent->getChild(at); });
             i < children.size(); ++i) {
            parent->removeAllChild(children[i], false);
            parent->addChild(children[i]);
        }
        for (size_t i = FirstOutOfPlace(elements, parent->getElementCount(), [&](size_t at) { return parent->getElement(at); });
             i < elements.size(); ++i) {
            parent->detachObject(elements[i], false);
            parent->attachObject(elements[i]);
        }
    }

    static void InStoreOrder(VESK::Container* parent, std::vector<VESK::Container*>* children,
                             std::vector<VESK::Element*>* elements) {
        std::map<std::string, VESK::PluginBase*> byName;
        for (size_t i = 0; i < parent->getChildCount(); ++i) Name(parent->getChild(i), &byName);
        for (size_t i = 0; i < parent->getElementCount(); ++i) Name(parent->getElement(i), &byName);
        CPxNode* node = BoundNodeOf(parent);
        CString name;
        for (long more = node ? node->FirstSubNode(name) : 0; more > 0; more = node->NextSubNode(name)) {
            auto found = byName.find(name.str());
            if (found == byName.end()) continue;
            if (auto* child = dynamic_cast<VESK::Container*>(found->second)) children->push_back(child);
            else if (auto* element = dynamic_cast<VESK::Element*>(found->second)) elements->push_back(element);
        }
    }

    template <class Object, class At>
    static size_t FirstOutOfPlace(const std::vector<Object*>& wanted, size_t count, At at) {
        size_t first = 0;
        while (first < wanted.size() && first < count && at(first) == wanted[first]) ++first;
        return first;
    }

    static void Name(VESK::PluginBase* object, std::map<std::string, VESK::PluginBase*>* byName) {
        CString name;
        if (CPxNode* node = BoundNodeOf(object))
            if (node->GetName(name) > 0) (*byName)[name.str()] = object;
    }

    void Refresh(const NodeFacts& facts) {
        VESK::PluginBase* object = ObjectOf(facts);
        if (!object || !BoundNodeOf(object)) return;
        if (object->getDisplayName() != facts.display) object->setDisplayName(facts.display);
        bool visible = facts.visible != "0";
        if (IsVisibleItself(object) != visible) RestoreVisibility(object, visible);
    }

    WorkspaceHost& m_host;
    NodeStoreBackend& m_store;
    const CheckedWorkspace& m_reloaded;
    std::vector<std::string>* m_warnings;
};

UndoOutcome Refused(const std::string& message) {
    UndoOutcome outcome;
    outcome.kind = UndoOutcome::Kind::Refused;
    outcome.message = message;
    return outcome;
}

// The rows a move takes, in the order it takes them: backwards from the
// cursor for undo, forwards from it for redo.
std::vector<HistoryRow> Candidates(const std::vector<HistoryRow>& rows, bool undo) {
    std::vector<HistoryRow> steps;
    if (undo) {
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            if (!it->undone) steps.push_back(*it);
    } else {
        for (const HistoryRow& row : rows)
            if (row.undone) steps.push_back(row);
    }
    return steps;
}

std::string Commands(size_t count) { return std::to_string(count) + (count == 1 ? u8" command" : u8" commands"); }

std::string Describe(const HistoryRow& row) { return std::to_string(row.number) + " (" + row.label + ")"; }

}  // namespace

UndoHistory::UndoHistory(WorkspaceHost& host, const nodestore::HistoryBounds& bounds) : m_host(host), m_bounds(bounds) {}

UndoHistory::~UndoHistory() = default;

void UndoHistory::BeginCommand() {
    assert(!m_bRecording);
    m_bRecording = true;
    m_strCaptureError.clear();
    m_capture = SqliteChangeLog::ForStore(kWorkspaceStore);
    if (m_capture && !m_capture->StartCapture()) {
        m_strCaptureError = m_capture->LastError();
        m_capture.reset();
    }
}

bool UndoHistory::RecordCommand(const std::string& label, std::string* error) {
    assert(m_bRecording);
    m_bRecording = false;
    std::unique_ptr<SqliteChangeLog> log = std::move(m_capture);
    std::string changes;
    bool ok = m_strCaptureError.empty();
    if (ok && log) {
        ok = log->EndCapture(changes) && (changes.empty() || log->Append(label, changes, m_bounds));
        if (!ok && log->LastError().size()) m_strCaptureError = log->LastError();
    }
    if (!ok) *error = u8"the command could not be recorded for undo: " + m_strCaptureError;
    return ok;
}

void UndoHistory::CancelCommand() {
    m_bRecording = false;
    m_capture.reset();
}

UndoOutcome UndoHistory::Undo(int count) { return Move(count, true); }

UndoOutcome UndoHistory::Redo(int count) { return Move(count, false); }

bool UndoHistory::Rows(std::vector<HistoryRow>* rows, std::string* error) {
    std::unique_ptr<SqliteChangeLog> log = SqliteChangeLog::ForStore(kWorkspaceStore);
    if (!log) {
        *error = kNoHistory;
        return false;
    }
    if (log->ReadRows(*rows)) return true;
    *error = u8"the history cannot be read: " + log->LastError();
    return false;
}

// The rows a move of count takes; false with why when there are not so many.
bool UndoHistory::Steps(int count, bool undo, std::vector<HistoryRow>* steps, std::string* why) {
    std::vector<HistoryRow> rows;
    if (!Rows(&rows, why)) return false;
    *steps = Candidates(rows, undo);
    if (steps->empty()) {
        *why = undo ? u8"nothing to undo" : u8"nothing to redo";
        return false;
    }
    if (static_cast<size_t>(count) > steps->size()) {
        *why = u8"only " + Commands(steps->size()) + u8" can be " + (undo ? u8"undone" : u8"redone") +
               u8" (history lists them)";
        return false;
    }
    steps->resize(static_cast<size_t>(count));
    return true;
}

namespace {

// The changes of every step, each read and checked for damage before any
// is applied; "" when all are sound, else why, naming the command.
std::string ReadSteps(SqliteChangeLog& log, const std::vector<HistoryRow>& steps, const std::string& verb,
                      std::vector<std::string>* changesets) {
    changesets->assign(steps.size(), std::string());
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string damage = ReadRecordedChanges(log, steps[i], &(*changesets)[i]);
        if (!damage.empty()) return u8"cannot " + verb + u8" command " + Describe(steps[i]) + u8": " + damage;
    }
    return std::string();
}

}  // namespace

// Inside the batch: every step's changes applied and the cursor moved past
// it, the workspace checked as opening checks it, and what the tree will
// need found. The check follows the last step, or every step when
// eachChecked, so that the message names the command that breaks the
// workspace. "" when all went well, else why the batch must be dropped.
std::string UndoHistory::ApplySteps(const std::vector<HistoryRow>& steps, bool undo, bool eachChecked,
                                    AppliedSteps* applied) {
    const std::string verb = undo ? u8"undo" : u8"redo";
    std::unique_ptr<SqliteChangeLog> log = SqliteChangeLog::ForStore(kWorkspaceStore);
    NodeStoreBackend* store = nodestore::FindStore(kWorkspaceStore);
    if (!log || !store || nodestore::AcquireDepth(kWorkspaceStore) != 1)
        return u8"the workspace cannot be written: " + LastWorkspaceError(kWorkspaceStore);
    std::vector<std::string> changesets;
    std::string why = ReadSteps(*log, steps, verb, &changesets);
    if (!why.empty()) return why;
    std::vector<NodeId> touched;
    if (!log->TouchedNodes(changesets, touched)) return u8"cannot " + verb + u8": " + log->LastError();
    applied->before = ReadAllFacts(*store, touched);
    for (size_t i = 0; i < steps.size(); ++i) {
        why = ApplyRecordedChanges(*log, steps[i], changesets[i], undo);
        if (why.empty() && (eachChecked || i + 1 == steps.size())) {
            why = Reload(m_host, *store, &applied->reloaded);
            applied->unsound = !why.empty();
        }
        if (!why.empty()) return u8"cannot " + verb + u8" command " + Describe(steps[i]) + ": " + why;
    }
    applied->after = ReadAllFacts(*store, touched);
    why = MissingType(*store, applied->before, applied->after);
    return why.empty() ? why : u8"cannot " + verb + u8": " + why;
}

// Why a move of several steps that left the workspace unsound was refused,
// naming the first command after which it is: the steps taken again, each
// checked, in a batch that is dropped. whole is the message of the move.
std::string UndoHistory::FirstUnsoundStep(const std::vector<HistoryRow>& steps, bool undo, const std::string& whole) {
    m_host.BeginCommand();
    AppliedSteps again;
    std::string why = ApplySteps(steps, undo, true, &again);
    m_host.AbandonCommand();
    return again.unsound ? why : whole;
}

// One batch: the changes of every step applied, the cursor moved past them,
// then the tree brought in line once the batch is committed.
UndoOutcome UndoHistory::Move(int count, bool undo) {
    assert(count >= 1 && !m_bRecording);
    m_bCommitted = false;
    UndoOutcome outcome;
    std::string why;
    if (!Steps(count, undo, &outcome.steps, &why)) return Refused(why);
    m_host.BeginCommand();
    AppliedSteps applied;
    why = ApplySteps(outcome.steps, undo, false, &applied);
    if (!why.empty()) {
        m_host.AbandonCommand();
        if (applied.unsound && outcome.steps.size() > 1) why = FirstUnsoundStep(outcome.steps, undo, why);
        return Refused(why + (undo ? u8"; nothing was undone" : u8"; nothing was redone"));
    }
    if (!m_host.EndCommand(&why)) {
        outcome.kind = UndoOutcome::Kind::NotSaved;
        outcome.message = why;
        return outcome;
    }
    m_bCommitted = true;
    NodeStoreBackend* store = nodestore::FindStore(kWorkspaceStore);
    TreeFollower(m_host, *store, applied.reloaded, &outcome.warnings).Follow(applied.before, applied.after);
    return outcome;
}

}  // namespace geo2d::host
