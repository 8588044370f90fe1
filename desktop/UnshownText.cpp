// The desktop's words for objects it does not show; see UnshownText.h.
#include "UnshownText.h"

namespace geo2d::desktop {
namespace {

// Turns per-type counts of objects into the sentences a person reads. The notice and the deletion
// question share the same two pieces: a total over all types, and a list with one line for each
// type.
std::string Objects(std::size_t count) { return std::to_string(count) + (count == 1 ? " object" : " objects"); }

// "2 of the type {GUID} (module libroads.dll)", one line each.
std::string ByType(const std::vector<UnshownObjects>& types) {
    std::string lines;
    // Each line starts with its newline, so the list can follow a sentence directly, and an empty
    // list adds nothing.
    for (const UnshownObjects& type : types)
        lines += "\n" + std::to_string(type.objects) + " of the type " + type.guid +
                 (type.module.empty() ? std::string(" (the workspace does not name its module)")
                                      : " (module " + type.module + ")");
    return lines;
}

}  // namespace

std::string UnshownCount(const std::vector<UnshownObjects>& types) {
    std::size_t count = 0;
    // Adds up objects, not types: two types holding 2 and 1 give "3 objects", and no types give "0
    // objects".
    for (const UnshownObjects& type : types) count += type.objects;
    return Objects(count);
}

std::string UnshownNotice(const std::vector<UnshownObjects>& types) {
    return "This workspace holds " + UnshownCount(types) +
           " that are not shown, since no loaded module provides their types; they stay in the file as they are." +
           ByType(types) + "\nStart with the module (--module FILE, or put it in the modules folder) to show them.";
}

std::string UnshownDeletionQuestion(const std::vector<UnshownObjects>& types) {
    // The list ends without a newline, so the two that follow leave one blank line before the
    // question.
    return "This deletion also removes " + UnshownCount(types) +
           " that are not shown, since no loaded module provides their types:" + ByType(types) +
           "\n\nDelete them too?";
}

}  // namespace geo2d::desktop
