// Which module provided each type of the workspace's objects, kept in the
// workspace so that a host missing that module can say which one to load.
//
// Kept as one value per type on the layer root's node,
// "host:module:{GUID}" = the module's file name (UTF-8), rather than one
// value per object: objects of one type come from one module, the root's
// node is read once for all of them, and adding an object writes nothing
// more than its own node once its type is known. The value is written
// inside the command that makes an object of the type, when it is missing
// or names another module (the type was provided by another file since),
// so that undo and redo take it back and bring it again with that object.
// The loader reads only the six values of each record and ignores the
// others, so a workspace with these values opens everywhere, and one
// without them (made before they were kept) opens as before and simply
// names no module. Reopening and undo write nothing here: the recorder,
// which calls Made, stands aside then.
//
// Ownership: borrows the module register and the root, both the host's,
// for as long as Use was last given them. Host's thread only.
#pragma once

#include <string>
#include <unordered_set>

#include "ModuleRegistry.h"
#include "vesk/Framework.h"

namespace geo2d::host {

// The prefix of the root's values that name a type's module.
extern const char* const kValueModulePrefix;

class TypeModules {
public:
    TypeModules() = default;
    TypeModules(const TypeModules&) = delete;
    TypeModules& operator=(const TypeModules&) = delete;

    // The register that knows each type's module and the root whose node
    // keeps them; null for either records nothing.
    void Use(const ModuleRegistry* registry, VESK::PluginBase* root);
    // An object of the type guid was made inside a command: the module
    // that registered the type is written on the root's node unless it is
    // there already. A type no module registered is left alone.
    void Made(const std::string& guid);
    // A command's batch begins: the types known to be written are asked of
    // the store again, since a dropped batch or an undo may have taken them
    // back.
    void Forget() { m_written.clear(); }

    // The module recorded on the root's node for the type (UTF-8); empty
    // when the workspace does not know it.
    static std::string Recorded(VESK::PluginBase* root, const std::string& guid);

private:
    const ModuleRegistry* m_pRegistry = nullptr;
    VESK::PluginBase* m_pRoot = nullptr;
    // Types whose module is on the root's node, as learnt in this batch.
    std::unordered_set<std::string> m_written;
};

}  // namespace geo2d::host
