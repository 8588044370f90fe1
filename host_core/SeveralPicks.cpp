// Several picks as one command: see SeveralPicks.h.
#include "SeveralPicks.h"

#include <set>
#include <unordered_set>
#include <utility>

#include "UnshownObjects.h"

namespace geo2d::host {
namespace {

// The library's question before each deletion of a layer or an element.
const char* const kDeletionQuestion = "确实要删除吗？";
const char* const kDeletionCaption = "提示";

// Containers and elements reach their parent through different accessors, hence the two casts. Any
// other object gives null, which ends the climb in BelowAny.
VESK::PluginBase* ParentOf(VESK::PluginBase* object) {
    if (auto* container = dynamic_cast<VESK::Container*>(object)) return container->getParent();
    if (auto* element = dynamic_cast<VESK::Element*>(object)) return element->getParentContainer();
    return nullptr;
}

// The climb starts at the parent, so an object that is itself in the set does not count as below
// it and its own deletion pick is kept.
bool BelowAny(VESK::PluginBase* object, const std::unordered_set<VESK::PluginBase*>& deleted) {
    for (VESK::PluginBase* above = ParentOf(object); above; above = ParentOf(above))
        if (deleted.count(above)) return true;
    return false;
}

}  // namespace

std::vector<ObjectPick> LeftAfterDeletions(const std::vector<ObjectPick>& picks) {
    std::unordered_set<VESK::PluginBase*> deleted;
    // The deletions are gathered in a pass of their own because one may stand later in the list
    // than a pick below it.
    for (const ObjectPick& pick : picks)
        if (DeletesWithEverythingBelow(pick.caption)) deleted.insert(pick.object);
    std::vector<ObjectPick> left;
    std::set<std::pair<VESK::PluginBase*, std::string>> seen;
    for (const ObjectPick& pick : picks)
        if (!BelowAny(pick.object, deleted) && seen.emplace(pick.object, pick.caption).second) left.push_back(pick);
    return left;
}

// Installing returns the answerer that was there before, which the destructor puts back; nested
// ones must therefore end in reverse order.
DeletionQuestionAnswerer::DeletionQuestionAnswerer(int answer)
    : m_answer(answer), m_previous(mfc::SetModalAnswerer(this)) {}

DeletionQuestionAnswerer::~DeletionQuestionAnswerer() { mfc::SetModalAnswerer(m_previous); }

// A dialog the answerer leaves open is cancelled by the platform.
void DeletionQuestionAnswerer::RunDialog(mfc::RunningDialog& dialog) {
    if (m_previous) m_previous->RunDialog(dialog);
}

int DeletionQuestionAnswerer::AnswerMessageBox(const mfc::MessageBoxRequest& request) {
    // Text, caption and button set must all match. The mask drops the icon and default-button
    // bits, so those do not matter.
    const bool question = request.text == kDeletionQuestion && request.caption == kDeletionCaption &&
                          (request.flags & MB_TYPEMASK) == MB_YESNO;
    if (question) {
        ++m_answered;
        return m_answer;
    }
    return m_previous ? m_previous->AnswerMessageBox(request) : mfc::NoChangeAnswer(request.flags);
}

}  // namespace geo2d::host
