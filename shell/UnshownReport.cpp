// The shell's words for objects it does not show; see UnshownReport.h.
#include "UnshownReport.h"

#include "UnshownObjects.h"

namespace geo2d::shell {
namespace {

// Only a count of exactly 1 takes the singular, so zero reads "0 objects".
std::string Objects(size_t count) { return std::to_string(count) + (count == 1 ? u8" object" : u8" objects"); }

// "(module libroads.so)" or "(module not named in the workspace)".
std::string ModuleNote(const host::UnshownType& type) {
    return type.module.empty() ? std::string(u8"(module not named in the workspace)")
                               : u8"(module " + type.module + ")";
}

}  // namespace

// Lines keep the order of types, one per entry, and an empty list gives no lines.
std::vector<std::string> UnshownWarnings(const std::vector<host::UnshownType>& types) {
    std::vector<std::string> lines;
    for (const host::UnshownType& type : types) {
        std::string line = Objects(type.objects) + u8" of the type " + type.guid +
                           (type.objects == 1 ? u8" is" : u8" are") + u8" not shown: ";
        // An empty module means no name is known, so the line gives the reason alone and leaves
        // out the --module hint.
        if (type.module.empty())
            line += u8"the workspace does not say which module provided that type";
        else
            line += u8"that type came from the module " + type.module + u8"; load " + type.module + u8" (--module " +
                    host::ModuleWord(type.module) + u8") to show them";
        lines.push_back(line);
    }
    return lines;
}

std::string DeletionTakesAlong(const std::vector<host::UnshownType>& types) {
    // The total covers all entries together; an empty list would leave the line ending at its
    // colon.
    std::string line = u8"this deletion also removes " + Objects(host::CountUnshown(types)) +
                       u8" not shown (of types no loaded module provides):";
    // The first entry follows the colon after a space, later ones after a comma: counts 2 and 1
    // give ": 2 of the type A (module m.so), 1 of the type B (module not named in the workspace)".
    for (size_t i = 0; i < types.size(); ++i)
        line += std::string(i == 0 ? " " : ", ") + std::to_string(types[i].objects) + u8" of the type " +
                types[i].guid + " " + ModuleNote(types[i]);
    return line;
}

}  // namespace geo2d::shell
