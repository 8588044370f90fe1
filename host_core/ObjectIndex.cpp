// Short ids and OBJECT lookup; see ObjectIndex.h.
#include "ObjectIndex.h"

#include <cassert>
#include <cstdlib>


namespace geo2d::host {
namespace {

// Takes "#" and one to nine digits. The length limit keeps the number at 999999999 or less, which
// fits a 32-bit long when Resolve converts it. "#" alone and "#12a" are no id words.
bool IsIdWord(const std::string& word) {
    if (word.size() < 2 || word[0] != '#' || word.size() > 10) return false;
    for (size_t i = 1; i < word.size(); ++i)
        if (word[i] < '0' || word[i] > '9') return false;
    return true;
}

// The children and elements of a container whose display name is `name`.
std::vector<VESK::PluginBase*> Named(VESK::Container* parent, const std::string& name) {
    std::vector<VESK::PluginBase*> found;
    for (size_t i = 0; i < parent->getChildCount(); ++i)
        if (parent->getChild(i)->getDisplayName() == name) found.push_back(parent->getChild(i));
    for (size_t i = 0; i < parent->getElementCount(); ++i)
        if (parent->getElement(i)->getDisplayName() == name) found.push_back(parent->getElement(i));
    return found;
}

}  // namespace

// Each "/" ends the part before it, and text before the first "/" is dropped. "/A\/B/C" gives
// "A/B" and "C". "/" gives no parts, and "/Roads/" gives the same as "/Roads", but an empty part
// in the middle is kept: "//Roads" gives "" and "Roads".
std::vector<std::string> SplitObjectPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    bool any = false;
    for (size_t i = 0; i < path.size(); ++i) {
        char c = path[i];
        // A CP936 double-byte character passes whole: its second byte may
        // be '\\' (0x5C) and must not be read as an escape.
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < path.size()) {
            part += c;
            part += path[++i];
            continue;
        }
        // Only "\/" and "\\" are escapes; a backslash before any other character, or at the end,
        // stands for itself.
        if (c == '\\' && i + 1 < path.size() && (path[i + 1] == '/' || path[i + 1] == '\\')) {
            part += path[++i];
            continue;
        }
        if (c == '/') {
            if (any) parts.push_back(part);
            part.clear();
            any = true;
            continue;
        }
        part += c;
    }
    if (any && !part.empty()) parts.push_back(part);
    return parts;
}

// Writes a name so that SplitObjectPath reads it back as one part: "A/B" becomes "A\/B". Both must
// step over double-byte characters by the same byte range, or a second byte of 0x5C would be
// doubled here and not undone there.
std::string EscapePathPart(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(name[i]);
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < name.size()) {
            out += name[i];
            out += name[++i];
            continue;
        }
        if (name[i] == '/' || name[i] == '\\') out += '\\';
        out += name[i];
    }
    return out;
}

void ObjectIndex::Reserve(size_t count) {
    m_ids.Reserve(m_ids.Size() + count);
    m_objects.reserve(m_objects.size() + count);
}

// An object that is known already keeps its id, and wanted is then ignored.
int ObjectIndex::Add(VESK::PluginBase* object, int wanted) {
    const uint32_t known = m_ids.Find(object);
    if (known != m_ids.kNone) return static_cast<int>(known);
    return AddNew(object, wanted);
}

// The object must not be in the index yet; Add checks that first. wanted is a wish: when it is
// negative, too large or taken, the next free id is given instead.
int ObjectIndex::AddNew(VESK::PluginBase* object, int wanted) {
    assert(m_ids.Find(object) == m_ids.kNone);
    // m_objects is indexed by id, so a single large wanted id would make it grow to that size;
    // this bounds the growth.
    constexpr int kMaxWanted = 1 << 24;
    // With four slots in use, wanted 2 is taken and falls back to m_nNextId, while wanted 9 is
    // free: the list grows to ten slots, 4 to 8 stay null, and the next id becomes 10.
    const bool free = wanted >= 0 && wanted < kMaxWanted &&
                      (static_cast<size_t>(wanted) >= m_objects.size() || m_objects[wanted] == nullptr);
    const int id = free ? wanted : m_nNextId;
    // Whatever may run out of memory comes before the object is recorded.
    if (static_cast<size_t>(id) >= m_objects.size()) m_objects.resize(static_cast<size_t>(id) + 1, nullptr);
    // Should this throw, the list has only gained null slots, which Resolve and Words pass over.
    m_ids.Insert(object, static_cast<uint32_t>(id));
    m_objects[id] = object;
    if (id >= m_nNextId) m_nNextId = id + 1;
    return id;
}

// The slot is set to null and not erased, since every other object's id is its position in the
// list. An unknown object is ignored.
void ObjectIndex::Forget(VESK::PluginBase* object) {
    const uint32_t id = m_ids.Find(object);
    if (id == m_ids.kNone) return;
    m_ids.Erase(object);
    m_objects[id] = nullptr;
}

// With a list of its own rather than a recursion: the tree may be deep.
void ObjectIndex::ForgetTree(VESK::Container* container) {
    // The containers must still be alive with their children and elements in place, as the walk
    // reads them from the tree.
    std::vector<VESK::Container*> pending{container};
    while (!pending.empty()) {
        VESK::Container* next = pending.back();
        pending.pop_back();
        for (size_t i = 0; i < next->getChildCount(); ++i) pending.push_back(next->getChild(i));
        for (size_t i = 0; i < next->getElementCount(); ++i) Forget(next->getElement(i));
        Forget(next);
    }
}

// Gives -1 for an object that is not in the index.
int ObjectIndex::IdOf(VESK::PluginBase* object) const {
    const uint32_t id = m_ids.Find(object);
    return id == m_ids.kNone ? -1 : static_cast<int>(id);
}

// A word is either a short id or a path starting with "/". On failure the result is null and
// *error is written, so error must not be null; on success *error is left as it was.
VESK::PluginBase* ObjectIndex::Resolve(VESK::Container* root, const std::string& word, std::string* error) const {
    if (IsIdWord(word)) {
        const long id = std::atol(word.c_str() + 1);
        // An id can lie past the end of the list or belong to a slot emptied by Forget; both get
        // the same message.
        if (static_cast<size_t>(id) < m_objects.size() && m_objects[id]) return m_objects[id];
        *error = "no object has the id " + word + u8" (tree shows the ids)";
        return nullptr;
    }
    if (word.empty() || word[0] != '/') {
        *error = u8"\"" + word + u8"\" is not an object: write a path from the root (/, /Roads) or a short id (#3)";
        return nullptr;
    }
    return ResolvePath(root, word, error);
}

// Goes down from root one display name at a time, and each name must match exactly one object. "/"
// has no parts and gives root itself.
VESK::PluginBase* ObjectIndex::ResolvePath(VESK::Container* root, const std::string& path, std::string* error) const {
    VESK::PluginBase* current = root;
    std::string walked;
    for (const std::string& part : SplitObjectPath(path)) {
        // An element has nothing below it, so a further part after one finds nothing and ends in
        // the message below.
        auto* container = dynamic_cast<VESK::Container*>(current);
        std::vector<VESK::PluginBase*> found;
        if (container) found = Named(container, part);
        // Extended before the check, so the message ends with the part that failed: "/Roads/X"
        // when Roads exists and X does not.
        walked += "/" + EscapePathPart(part);
        if (found.empty()) {
            *error = u8"no object at " + walked + u8" (tree shows the objects)";
            return nullptr;
        }
        if (found.size() > 1) {
            std::string ids;
            // Each id is added with a space before it, and substr(1) drops the first one: " #3 #7"
            // is shown as "#3 #7".
            for (VESK::PluginBase* object : found) ids += " #" + std::to_string(IdOf(object));
            *error = walked + u8" names " + std::to_string(found.size()) + u8" objects (" + ids.substr(1) +
                     u8"): use a short id";
            return nullptr;
        }
        current = found[0];
    }
    return current;
}

// Collects names from the object upwards and then joins them in reverse, so an element A1 in the
// layer Roads gives "/Roads/A1". Siblings may share a name; ResolvePath refuses such a path and
// lists the ids.
std::string ObjectIndex::PathOf(VESK::PluginBase* object) {
    std::vector<std::string> parts;
    VESK::Container* parent = nullptr;
    if (auto* element = dynamic_cast<VESK::Element*>(object)) {
        parts.push_back(element->getDisplayName());
        parent = element->getParentContainer();
    } else if (auto* container = dynamic_cast<VESK::Container*>(object)) {
        parent = container;
    }
    // Stops at the container without a parent, so the root's own name is never part of a path and
    // the root itself comes out as "/".
    for (VESK::Container* c = parent; c && c->getParent(); c = c->getParent()) parts.push_back(c->getDisplayName());
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) path += "/" + EscapePathPart(*it);
    return path.empty() ? "/" : path;
}

// Lists the words in the order of the ids, skipping forgotten ones. root only decides whether
// paths are added to the ids; the walk does not start from it.
std::vector<std::string> ObjectIndex::Words(VESK::Container* root) const {
    std::vector<std::string> words;
    for (size_t id = 0; id < m_objects.size(); ++id) {
        if (!m_objects[id]) continue;
        words.push_back("#" + std::to_string(id));
        if (root) words.push_back(PathOf(m_objects[id]));
    }
    return words;
}

// Add rather than AddNew, so a child that was put in the index before this call keeps its id.
void ObjectIndex::onChildCreated(VESK::Container*, VESK::Container* child) { Add(child); }
// The host announces every container and element of a removed subtree.
void ObjectIndex::onChildRemoving(VESK::Container*, VESK::Container* child) { Forget(child); }
void ObjectIndex::onElementAttached(VESK::Container*, VESK::Element* element) { Add(element); }
void ObjectIndex::onElementDetaching(VESK::Container*, VESK::Element* element) { Forget(element); }

}  // namespace geo2d::host
