// The host's records checked from the rows of the store, before anything is
// built from them; see WorkspaceLoader in WorkspaceRecord.h. Apart from the
// building, which needs the host framework and lives in WorkspaceRecord.cpp.
#include "WorkspaceRecord.h"

#include <cassert>
#include <string_view>
#include <utility>

namespace geo2d::host {

const char* const kValueKind = "host:kind";
const char* const kValueType = "host:type";
const char* const kValueObject = "host:object";
const char* const kValueDisplay = "host:display";
const char* const kValueVisible = "host:visible";
const char* const kValueId = "host:id";
const char* const kRootNodeName = "二维图层";

namespace {

std::string Quoted(const std::string* text) { return text ? geo2d::nodestore::QuoteBytes(*text) : "none"; }

// A recorded value against a word of the host's: the lengths first, since
// this runs for every record of a workspace being opened.
bool Is(const std::string* value, std::string_view word) { return value && std::string_view(*value) == word; }

}  // namespace

// At most 9 digits, so that it fits an int; read here rather than by stoi,
// once per object of a workspace being opened.
int KeptId(const std::string& id) {
    if (id.empty() || id.size() > 9) return -1;
    int kept = 0;
    for (char digit : id) {
        if (digit < '0' || digit > '9') return -1;
        kept = kept * 10 + (digit - '0');
    }
    return kept;
}

// The loader's own problems are kept apart until Finish puts the tree's
// before them.
WorkspaceLoader::WorkspaceLoader(const geo2d::nodestore::StoreTree& tree, const std::string& rootName)
    : m_tree(tree), m_records(tree.Rows().nodes.size()) {
    if (tree.Top() != kNone) m_nRoot = tree.FindSubNode(tree.Top(), rootName);
    CheckRootPlace();
    if (m_nRoot != kNone) m_order = tree.Preorder(m_nRoot);
    if (!tree.Finished()) return;
    for (size_t node = 0; node < m_records.size(); ++node) ReadRecord(node);
    Finish();
}

void WorkspaceLoader::TakeValues(size_t end) {
    assert(!m_tree.Finished() && end >= m_nTaken);
    const auto& values = m_tree.Rows().values;
    for (; m_nTaken < end; ++m_nTaken) {
        const size_t owner = m_tree.Owner(m_nTaken);
        if (owner != kNone) TakeValue(m_records[owner], values[m_nTaken]);
    }
}

bool WorkspaceLoader::Whole(const HostRecord& record) {
    return record.kind && record.type && record.object && record.display && record.visible && record.id;
}

void WorkspaceLoader::CheckArrived() {
    while (m_nChecked < m_order.size() && SoundSoFar() && Whole(m_records[m_order[m_nChecked]])) CheckAt(m_nChecked++);
}

// In the order reading everything at once finds them: the root, its subtree
// in tree order, then what --recover places under the layer of orphans.
void WorkspaceLoader::Finish() {
    assert(m_tree.Finished() && !m_bFinished);
    while (m_nChecked < m_order.size()) CheckAt(m_nChecked++);
    for (size_t detached : m_tree.Detached()) {
        std::vector<size_t> below = m_tree.Preorder(detached);
        CheckRecord(detached, kNone);
        for (size_t i = 1; i < below.size(); ++i) CheckRecord(below[i], m_tree.Parent(below[i]));
    }
    m_problems.insert(m_problems.begin(), m_tree.Problems().begin(), m_tree.Problems().end());
    m_bFinished = true;
}

void WorkspaceLoader::CheckAt(size_t position) {
    if (position == 0) CheckRootRecord();
    else CheckRecord(m_order[position], m_tree.Parent(m_order[position]));
}

// A store with nothing but its top node is a fresh workspace; with more and
// no root's node, the root's node is gone and the rest cannot be placed.
void WorkspaceLoader::CheckRootPlace() {
    if (m_tree.Top() == kNone || m_nRoot != kNone || m_tree.Rows().nodes.size() <= 1) return;
    m_problems.push_back("the layer root's node is not under the top node, though the store holds " +
                         std::to_string(m_tree.Rows().nodes.size() - 1) + " other nodes");
}

void WorkspaceLoader::CheckRootRecord() {
    const std::string* kind = m_records[m_nRoot].kind;
    if (!Is(kind, "root"))
        m_problems.push_back(Where(m_nRoot) + ": its host:kind is " + Quoted(kind) + ", not \"root\"");
}

std::string WorkspaceLoader::Where(size_t node) const {
    return m_tree.Describe(node) + " at " + geo2d::nodestore::QuoteBytes(m_tree.PathOf(node));
}

// The names measured once, and told apart by their lengths first (as
// string_view compares): this runs for every value of every object.
void WorkspaceLoader::TakeValue(HostRecord& record, const geo2d::nodestore::ValueRow& value) const {
    using Field = const std::string* HostRecord::*;
    static const std::pair<std::string_view, Field> kFields[] = {
        {kValueKind, &HostRecord::kind},       {kValueType, &HostRecord::type},
        {kValueObject, &HostRecord::object},   {kValueDisplay, &HostRecord::display},
        {kValueVisible, &HostRecord::visible}, {kValueId, &HostRecord::id}};
    const std::string_view name = value.name;
    for (const auto& field : kFields)
        if (name == field.first) {
            record.*field.second = &value.value;
            return;
        }
}

void WorkspaceLoader::ReadRecord(size_t node) {
    const auto& values = m_tree.Rows().values;
    for (const size_t* it = m_tree.ValuesBegin(node); it != m_tree.ValuesEnd(node); ++it)
        TakeValue(m_records[node], values[*it]);
}

// The record of a layer or element below the root's node or a detached node
// (parent: the position of its parent's node, checked before it; kNone for a
// detached node).
void WorkspaceLoader::CheckRecord(size_t node, size_t parent) {
    HostRecord& record = m_records[node];
    const size_t before = m_problems.size();
    auto problem = [&](const std::string& what) { m_problems.push_back(Where(node) + ": " + what); };
    const bool layer = Is(record.kind, "layer");
    if (!record.kind) problem("it has no host:kind");
    else if (!layer && !Is(record.kind, "element"))
        problem("its host:kind is " + Quoted(record.kind) + ", neither \"layer\" nor \"element\"");
    const std::pair<const char*, const std::string*> needed[] = {
        {kValueType, record.type}, {kValueObject, record.object}, {kValueDisplay, record.display},
        {kValueVisible, record.visible}};
    for (const auto& value : needed)
        if (!value.second) problem(std::string("it has no ") + value.first);
    if (record.visible && !Is(record.visible, "0") && !Is(record.visible, "1"))
        problem("its host:visible is " + Quoted(record.visible) + ", neither \"0\" nor \"1\"");
    record.keptId = record.id ? KeptId(*record.id) : -1;
    if (record.id && record.keptId < 0) problem("its host:id " + Quoted(record.id) + " is not a short id");
    record.layer = layer;
    // Where it sits is no fault of its own: below an element it can still
    // be recovered elsewhere.
    record.sound = m_problems.size() == before;
    if (parent != kNone && Is(m_records[parent].kind, "element"))
        problem("it is below an element, and elements hold no sub-nodes");
}

const std::string* WorkspaceLoader::RecordValue(size_t node, const char* key) const {
    const HostRecord& record = m_records[node];
    const std::string key_(key);
    if (key_ == kValueKind) return record.kind;
    if (key_ == kValueType) return record.type;
    if (key_ == kValueObject) return record.object;
    if (key_ == kValueDisplay) return record.display;
    if (key_ == kValueVisible) return record.visible;
    if (key_ == kValueId) return record.id;
    return nullptr;
}

}  // namespace geo2d::host
