// The short ids the hosts show (#0 for the root, then #1, #2, ... in the
// order objects appear) and the lookup of OBJECT words: a short id, or a path
// of display names from the root ("/", "/Roads", "/Roads/Bridges"; a '/'
// that belongs to a name is written "\/").
//
// The index borrows the objects: it learns of new ones and of removals as a
// tree observer of the workspace, so an id never outlives its object and is
// never given to another object. Every call comes on the host's
// user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/containers/PositionIndex.h"
#include "vesk/Framework.h"

namespace geo2d::host {

class ObjectIndex : public VESK::TreeObserver {
public:
    ObjectIndex() = default;
    ObjectIndex(const ObjectIndex&) = delete;
    ObjectIndex& operator=(const ObjectIndex&) = delete;

    // Gives the object an id unless it has one: `wanted` when it is free (an
    // id kept in the workspace), else the next one. Returns its id. Ids are
    // dense (an array by id), so a wanted id from 2^24 on, which only a
    // damaged workspace holds, is taken as no wish and gets the next id.
    int Add(VESK::PluginBase* object, int wanted = -1);
    // The same for an object just made, which cannot have an id yet (the
    // rebuilding of a workspace): no look for one it has.
    int AddNew(VESK::PluginBase* object, int wanted);
    // Makes room for count more objects (a workspace about to be rebuilt).
    void Reserve(size_t count);
    // Forgets a container with its whole subtree, or one element.
    void ForgetTree(VESK::Container* container);
    void Forget(VESK::PluginBase* object);
    // -1 when the object has no id.
    int IdOf(VESK::PluginBase* object) const;

    // Resolves an OBJECT word (CP936) under root. Null with a message
    // (CP936) when nothing, or more than one object, answers to it.
    VESK::PluginBase* Resolve(VESK::Container* root, const std::string& word, std::string* error) const;
    // The display-name path of an object under root, as Resolve reads it.
    static std::string PathOf(VESK::PluginBase* object);

    // Ids and paths of every object, for Tab completion (CP936).
    std::vector<std::string> Words(VESK::Container* root) const;

    void onChildCreated(VESK::Container* parent, VESK::Container* child) override;
    void onChildRemoving(VESK::Container* parent, VESK::Container* child) override;
    void onElementAttached(VESK::Container* parent, VESK::Element* element) override;
    void onElementDetaching(VESK::Container* parent, VESK::Element* element) override;

private:
    VESK::PluginBase* ResolvePath(VESK::Container* root, const std::string& path, std::string* error) const;

    // The index's view of the objects by id.
    struct ObjectAt {
        const std::vector<VESK::PluginBase*>* objects;
        VESK::PluginBase* operator()(uint32_t id) const { return (*objects)[id]; }
    };

    int m_nNextId = 0;
    // The object of each id (null for an id no object has), and the id of
    // each object through a table of ids: a workspace of a million objects
    // costs a slot and a table entry per object, 12 to 18 bytes in all.
    std::vector<VESK::PluginBase*> m_objects;
    geo2d::containers::PositionIndex<VESK::PluginBase*, ObjectAt> m_ids{ObjectAt{&m_objects}};
};

// Splits a path into its display names, reading "\/" as a '/' of a name and
// "\\" as a backslash.
std::vector<std::string> SplitObjectPath(const std::string& path);
// Writes a display name as one part of a path.
std::string EscapePathPart(const std::string& name);

}  // namespace geo2d::host
