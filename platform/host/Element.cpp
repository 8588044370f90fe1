// Elements: the leaves of the workspace tree, attached to at most one
// container and held by at most one element manager.
#include "TreeNotify.h"
#include "vesk/Framework.h"

namespace VESK {

Element::Element(const std::string& name, const std::string& guid) : PluginBase(name, guid) {}

Element::Element(const Element& other) : PluginBase(other), m_bVisible(other.m_bVisible) {}

// Keeps its own container, manager and factory: those are the host's records
// of this object, not part of its value.
Element& Element::operator=(const Element& other) {
    if (this == &other) return *this;
    PluginBase::operator=(other);
    m_bVisible = other.m_bVisible;
    return *this;
}

// Unlinks without announcing: the derived parts of the element are gone.
Element::~Element() {
    ++host::removalCount();
    if (m_pParentContainer != nullptr) m_pParentContainer->unlinkElement(this);
    if (m_pElementManager != nullptr) m_pElementManager->forget(this);
}

void Element::setVisible(bool visible) {
    if (visible == m_bVisible) return;
    m_bVisible = visible;
    host::notifyTreeObservers([this](TreeObserver* observer) { observer->onVisibilityChanged(this); });
}

// The containers' answer is kept between changes, so that the query over
// every element costs no walk to the root for each.
bool Element::isVisible() const {
    return m_bVisible && (m_pParentContainer == nullptr || m_pParentContainer->isShownWithAncestors());
}

Container* Element::getParentContainer() const { return m_pParentContainer; }

bool Element::load(DataElementPtr& data) {
    (void)data;
    return true;
}

bool Element::save(DataElementPtr& data) {
    (void)data;
    return true;
}

}  // namespace VESK
