// The visible-elements query.
#include "plugin/Geo2dBaseMsgObj.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "plugin/Geo2DConstants.h"

namespace {

// Reads the manager's map in place: a copy of a large map on every query
// would cost more than the walk itself. The pointers are gathered in a
// vector, whose doubling growth keeps the walk linear (a list grown by a
// bounded step would copy itself again and again on large workspaces).
void CollectVisible(const VESK::ElementManager& manager, std::vector<VESK::Element*>& visible) {
    for (const auto& entry : manager.getElementMap()) {
        VESK::Element* element = entry.second;
        if (element != nullptr && element->isVisible()) visible.push_back(element);
    }
}

VESK::ElementManager* DefaultElementManager() {
    VESK::Workspace* workspace = VESK::Workspace::getSingletonPtr();
    return workspace == nullptr ? nullptr : workspace->getDefaultElementManager();
}

}  // namespace

CGeo2dBaseMsgObj::CGeo2dBaseMsgObj() : m_pElements(nullptr), m_nElementCount(0) {}

CGeo2dBaseMsgObj::~CGeo2dBaseMsgObj() { release(); }

long CGeo2dBaseMsgObj::OnNotifyMessage(long msg, UINT_PTR wParam, LONG_PTR lParam) {
    if (msg != MSG_QUERY_VISIBLE_ELEMENTS) return 1;
    auto* elementsOut = reinterpret_cast<VESK::Element***>(wParam);
    auto* countOut = reinterpret_cast<long*>(lParam);
    // An asker that passes no variables gets no answer.
    if (elementsOut == nullptr || countOut == nullptr) return 1;
    QueryVisibleElements(elementsOut, countOut);
    return 1;
}

int CGeo2dBaseMsgObj::QueryVisibleElements(VESK::Element*** elementsOut, long* countOut) {
    assert(elementsOut != nullptr && countOut != nullptr);
    release();
    // The allocator's out-of-memory passes to the kernel's dispatcher and on
    // to the asker; the listener then holds nothing.
    std::vector<VESK::Element*> visible;
    VESK::ElementManager* manager = DefaultElementManager();
    if (manager != nullptr) CollectVisible(*manager, visible);
    if (visible.empty()) {
        *countOut = 0;
        return 0;
    }
    m_pElements = new VESK::Element*[visible.size()];
    std::copy(visible.begin(), visible.end(), m_pElements);
    m_nElementCount = static_cast<std::int32_t>(visible.size());
    *elementsOut = m_pElements;
    *countOut = m_nElementCount;
    return 1;
}

void CGeo2dBaseMsgObj::release() {
    delete[] m_pElements;
    m_pElements = nullptr;
    m_nElementCount = 0;
}
