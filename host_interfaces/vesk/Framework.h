// The host framework as plug-ins see it: objects with a menu of functions,
// containers and elements in the workspace tree, factories and the registries
// that find them, support filters, the workspace and its managers.
//
// Ownership, for every class below:
// - A Container owns its child containers. createChild makes one through the
//   factory registered under the type and keeps it; removeAllChild(true) and
//   removeAllChild(child, true) take children out of the tree and destroy them
//   at once, through the factory that made them (a child not made by a factory
//   is deleted). With false the caller receives ownership.
//   Destroying a container any other way (its destructor) takes it out of
//   its parent and takes its subtree with it, without announcements.
// - Elements are owned by the ElementManager that created them; a container
//   only lists the elements attached to it. detachObject(e, true) takes the
//   element out of the container and has its manager destroy it at once; with
//   false it stays alive in its manager, detached. A container destroys the
//   elements still attached to it when it is destroyed. An element attached
//   while it belongs to no manager is owned by its container (destroyed
//   through the factory that made it, or deleted).
// - Factories, support filters and container managers are owned by whoever
//   registered or created them (the host); registries only borrow them. A
//   factory leaves its registry when it is destroyed, and must outlive the
//   containers and elements it made (they are given back to it).
// - Managers and objects may go in either order: a manager destroyed first
//   clears the manager pointer of each container it held and destroys its
//   elements (they leave their containers); an object destroyed first leaves
//   its manager. The library's layers keep the manager pointers they were
//   given, so a host destroys its managers only once no command can run.
// - The singletons (Workspace, ContainerCreator, ElementCreator) exist while
//   one object of their class exists: the host, or a test, constructs it and
//   destroys it; getSingletonPtr() is null otherwise.
//
// Every call comes on the host's user-interface thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win32/WinTypes.h"
#include "zav/ZavTypes.h"

namespace VESK {

class Container;
class Element;
class ContainerManager;
class ElementManager;
class FunctionItemGroup;
// A manager's search for a free key among names it holds already; the
// manager owns it and makes it at the first name that is taken.
class FreeKeySearch;
class IDisplay;  // the host's display interface; plug-ins only pass it on

// ---------------------------------------------------------------- objects

class Object {
public:
    Object(const std::string& name, const std::string& guid);
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
    virtual ~Object();

    // Any caller, at any time: the texts given to the constructor (or set
    // since). Name and description are owned by the object and valid while
    // it lives unchanged; the GUID and class name are shared by the type and
    // valid until the process ends.
    virtual const std::string& getName() const;
    virtual const std::string& getDescription() const;
    virtual const std::string& getGUID() const;
    // The last class name set; "" until the first setClassName.
    virtual const std::string& getClassName() const;
    virtual void setClassName(const std::string& className);
    virtual void setDescription(const std::string& description);

protected:
    std::string m_strName;
    // The type's texts, shared by every object of the type: each points into
    // the process's table of such texts, which only grows (types are few)
    // and lives until the process ends.
    const std::string* m_pGUID;
    const std::string* m_pClassName;
    std::string m_strDescription;
};

// ---------------------------------------------------------------- menus

enum FunctionItemType {
    FUNCTION_ITEM_COMMAND = 0,
    FUNCTION_ITEM_GROUP = 1,
    FUNCTION_ITEM_SEPARATOR = 2
};

class FunctionItem {
public:
    FunctionItem(FunctionItemType kind, const std::string& name);
    virtual ~FunctionItem();

    FunctionItemType getKind() const { return m_kind; }
    const std::string& getName() const { return m_strName; }

private:
    FunctionItemType m_kind;
    std::string m_strName;
};

// An ordered list of menu items; it owns them. Copies copy the items.
class FunctionItemGroup : public FunctionItem {
public:
    explicit FunctionItemGroup(const std::string& name = std::string());
    FunctionItemGroup(const FunctionItemGroup& other);
    FunctionItemGroup& operator=(const FunctionItemGroup& other);
    ~FunctionItemGroup() override;

    // Appends an item after those already there. The group owns the result,
    // valid until the group is emptied or destroyed.
    virtual FunctionItem* appendItem(FunctionItemType kind, const std::string& name);
    // Empties the group; a plug-in calls it to publish its menu afresh.
    virtual void removeAllItems();

    size_t getItemCount() const { return m_items.size(); }
    // Precondition: index < getItemCount().
    const FunctionItem& getItem(size_t index) const { return *m_items[index]; }

private:
    std::vector<std::unique_ptr<FunctionItem>> m_items;
};

// The menu of functions of an object: the host calls registerFunctions to
// have the menu filled and onExecute with the name of each item picked.
class FunctionItemManager {
public:
    FunctionItemManager();
    FunctionItemManager(const FunctionItemManager&) = default;
    FunctionItemManager& operator=(const FunctionItemManager&) = default;
    virtual ~FunctionItemManager();

    // Called when the user picks the item `name`; the base does nothing.
    virtual void onExecute(const std::string& name, unsigned int value, long param);
    // Called before the menu is shown; the base publishes nothing.
    virtual void registerFunctions();
    // Empties the menu; the command numbers go on counting.
    virtual void unRegisterFunctions();
    // The host builds no native menus on this platform: null.
    virtual HMENU getHMenu();
    // Menu command numbers, counted up from 1 for each call.
    virtual unsigned int _getNextMenuUINT();
    // The host builds no native menus on this platform: does nothing.
    virtual void genMenu();

    // The menu's root group, owned by this object.
    FunctionItemGroup* getRootItem();

private:
    FunctionItemGroup m_rootItem;
    unsigned int m_nNextMenuUINT = 0;
};

// A display name of its own beside the object name; empty until set.
// setDisplayName tells the workspace's observers when the name changes.
class PluginBase : public Object, public FunctionItemManager {
public:
    PluginBase(const std::string& name, const std::string& guid);
    ~PluginBase() override;

    // Owned by the object; "" until set.
    virtual const std::string& getDisplayName() const;
    // Called by plug-ins and the host at any time; observers hear a change.
    virtual void setDisplayName(const std::string& displayName);

protected:
    std::string m_strDisplayName;
};

// Host data behind an element's load/save.
class DataElement {
public:
    virtual ~DataElement() = default;
    std::map<std::string, std::string> values;
};
typedef std::shared_ptr<DataElement> DataElementPtr;

class ContainerFactory;
class ElementFactory;

// ---------------------------------------------------------------- tree

// A node of the workspace tree: owns its child containers, lists the
// elements attached to it (ownership rules at the top of this file), and
// announces every change to the workspace's TreeObservers.
class Container : public PluginBase {
public:
    Container(const std::string& name, const std::string& guid);
    // A copy takes the object, menu, display name, visibility and manager of
    // the source (it joins that manager, so that the manager can clear the
    // pointer); it has no parent, children, elements or factory of its own.
    Container(const Container& other);
    // The same, keeping its own parent, children, elements and factory.
    Container& operator=(const Container& other);
    // Destroys the children it owns and the elements still attached to it.
    ~Container() override;

    // With recursive true the visibility is carried to every descendant
    // container through its own setVisible(visible, true), also when this
    // container had the value already (a descendant may differ). One walk
    // tells them, in tree order, each container's children once its own
    // setVisible has returned, so that any depth fits the stack; a removal
    // from the tree during the walk ends it.
    virtual void setVisible(bool visible, bool recursive);
    // The container's own state: true until set otherwise.
    virtual bool isVisible() const;
    // What a person sees of it: true when it and every container above it
    // answer isVisible true. The answer is kept until the tree or a
    // container's state next changes, so that asking it for every element
    // of a deep tree walks each container once, not each path to the root;
    // a derived type's isVisible is asked when the answer is made, and its
    // state is taken to change only through setVisible.
    bool isShownWithAncestors() const;

    // Null at the top of the tree.
    virtual Container* getParent() const;
    // Makes a child through the factory registered under the type GUID and
    // keeps it as the last child; null when no registry or factory is there,
    // the factory makes nothing, or an observer told of the new child took it
    // away again. The child joins this container's manager
    // (m_pContainerManager) and takes it as its own.
    virtual Container* createChild(const std::string& name, const std::string& type);
    // Takes every child out, the last first; with destroy true they are
    // destroyed. Observers hear onChildRemoving for each child before it goes,
    // and with destroy true also for every container and element beneath it.
    virtual void removeAllChild(bool destroy);
    // Takes that child out; with destroy true it is destroyed. Ignores a
    // container that is not a child of this one.
    virtual void removeAllChild(Container* child, bool destroy);
    // Adds a child made elsewhere (moving it from its parent if it has one);
    // this container takes ownership and the child joins this container's
    // manager, if any. Ignores null, this container and its ancestors; gives
    // up a move during which an observer destroyed anything.
    virtual void addChild(Container* child);
    // Attaches an element (moving it from another container if needed).
    // Ignores null and an element attached here already; gives up a move
    // during which an observer destroyed anything.
    virtual void attachObject(Element* element);
    // Detaches the element; with destroy true its manager destroys it.
    // Ignores an element that is not attached here.
    virtual void detachObject(Element* element, bool destroy);

    size_t getChildCount() const { return m_children.size(); }
    // Precondition: index < getChildCount().
    Container* getChild(size_t index) const { return m_children[index]; }
    size_t getElementCount() const { return m_elements.size(); }
    // Precondition: index < getElementCount().
    Element* getElement(size_t index) const { return m_elements[index]; }

    // The factory that made this container, if any (set by createChild and
    // by hosts that create roots themselves); it destroys the container.
    ContainerFactory* getCreatorFactory() const { return m_pCreatorFactory; }
    void setCreatorFactory(ContainerFactory* factory) { m_pCreatorFactory = factory; }

    // The manager the host keeps this container in; may be null.
    ContainerManager* m_pContainerManager = nullptr;

private:
    friend class Element;
    friend class ContainerManager;
    void takeOutChild(Container* child, bool destroy);
    void destroyChild(Container* child);
    void releaseTree();
    void unlinkElement(Element* element);

    bool m_bVisible = true;
    // isShownWithAncestors's answer and the tree's generation it was made
    // in (0: never made).
    mutable bool m_bShownWithAncestors = true;
    mutable unsigned long long m_nShownGeneration = 0;
    // The key its manager holds it under: the key of the manager's map entry
    // itself, so that the manager needs no index of its own to find it.
    const std::string* m_pManagerKey = nullptr;
    Container* m_pParent = nullptr;
    ContainerFactory* m_pCreatorFactory = nullptr;
    std::vector<Container*> m_children;
    std::vector<Element*> m_elements;
};

// A leaf of the workspace tree, attached to at most one container and held
// by at most one element manager.
class Element : public PluginBase {
public:
    Element(const std::string& name, const std::string& guid);
    // A copy is detached and belongs to no manager.
    Element(const Element& other);
    Element& operator=(const Element& other);
    // Detaches itself from its container and leaves its manager's map.
    ~Element() override;

    // Called by the element's own commands and the host at any time;
    // observers hear a change. Sets the element's own state only: visible
    // until set otherwise.
    virtual void setVisible(bool visible);
    // What a person sees: true when the element's own state is visible and
    // every container above it answers isVisible true. A hidden layer thus
    // hides its elements without changing their own states.
    virtual bool isVisible() const;
    // The element's own state, as setVisible left it, whatever the
    // containers above it: what the store keeps and a check box shows.
    bool isVisibleItself() const { return m_bVisible; }
    // Null when detached.
    virtual Container* getParentContainer() const;
    // The base keeps no data: both return true and change nothing.
    virtual bool load(DataElementPtr& data);
    virtual bool save(DataElementPtr& data);

    // Host bookkeeping, kept by Container and ElementManager.
    void setParentContainer(Container* parent) { m_pParentContainer = parent; }
    ElementManager* getElementManager() const { return m_pElementManager; }
    ElementFactory* getCreatorFactory() const { return m_pCreatorFactory; }
    void setCreatorFactory(ElementFactory* factory) { m_pCreatorFactory = factory; }

private:
    friend class ElementManager;

    bool m_bVisible = true;
    Container* m_pParentContainer = nullptr;
    ElementManager* m_pElementManager = nullptr;
    // The key its manager holds it under: the key of the manager's map entry
    // itself, so that the manager needs no index of its own to find it.
    const std::string* m_pManagerKey = nullptr;
    ElementFactory* m_pCreatorFactory = nullptr;
};

// ---------------------------------------------------------------- factories

// The descriptor of a container or element type: six texts. typeName and
// typeDescription name and describe the type; the others are the host's.
struct ContainerFunction {
    std::string typeGuid;
    std::string typeFamily;
    std::string typeName;
    std::string typeDescription;
    std::string typeIcon;
    std::string typeAuthor;
};

template <class T>
class ClassFactory {
public:
    virtual ~ClassFactory() = default;
    virtual const std::string& getType() const = 0;
    virtual const std::string& getGuid() const = 0;
    // The caller owns the result and gives it back through destroyInstance.
    virtual T* createInstance(const std::string& name) = 0;
    // Destroys what createInstance made; null is ignored.
    virtual void destroyInstance(T* instance) = 0;
};

template <class K, class V>
class PtrMapManager {
public:
    PtrMapManager() = default;
    PtrMapManager(const PtrMapManager&) = delete;
    PtrMapManager& operator=(const PtrMapManager&) = delete;
    virtual ~PtrMapManager() { removeAll(); }

    // Takes ownership of value; an earlier value under the key is destroyed.
    // Adding the value the key holds already changes nothing: destroying it
    // would leave the map pointing at freed memory.
    void add(const K& key, V* value) {
        auto found = m_map.find(key);
        if (found != m_map.end()) {
            if (found->second == value) return;
            delete found->second;
            found->second = value;
            return;
        }
        m_map.emplace(key, value);
    }
    void remove(const K& key) {
        auto found = m_map.find(key);
        if (found == m_map.end()) return;
        delete found->second;
        m_map.erase(found);
    }
    void removeAll() {
        for (auto& entry : m_map) delete entry.second;
        m_map.clear();
    }
    V* get(const K& key) const {
        auto found = m_map.find(key);
        return found == m_map.end() ? nullptr : found->second;
    }
    size_t size() const { return m_map.size(); }
    // In ascending key order; valid while the manager is unchanged.
    ZAV::MapIterator<K, V> getIterator() const { return ZAV::MapIterator<K, V>(m_map.begin(), m_map.end()); }

private:
    mutable std::map<K, V*> m_map;
};

// Says which child containers or elements a parent admits:
// 0 nothing, 1 the objects the filter lists itself (name, description and
// GUID of each admitted type), 2 every registered type of the family.
class ContainerSupportFilter : public PtrMapManager<std::string, Object> {
public:
    explicit ContainerSupportFilter(int supportType = 0);
    ~ContainerSupportFilter() override;

    // Read by the add dialogs while they fill their type lists: the value
    // given to the constructor or set since (0, 1 or 2 as above).
    virtual int getContainerSupportType() const;
    virtual void setContainerSupportType(int supportType);

private:
    int m_nSupportType;
};

class ContainerFactory : public ClassFactory<Container> {
public:
    ContainerFactory(const std::string& type, const std::string& guid, std::string text);
    ContainerFactory(const ContainerFactory&) = default;
    ContainerFactory& operator=(const ContainerFactory&) = default;
    ~ContainerFactory() override;

    // The family the factory registers under, e.g. "二维图层".
    const std::string& getType() const override;
    const std::string& getGuid() const override;
    // The descriptor of the type; the base answers the record set with
    // setContainerFunction (six empty texts until then).
    virtual const ContainerFunction& getContainerFunction();
    // Filters the host gave the factory; null when none was given.
    virtual const ContainerSupportFilter* getContainerChildSupportFilter();
    virtual const ContainerSupportFilter* getElementSupportFilter();
    virtual const ContainerSupportFilter* getParentSupportFilter();
    virtual void setUserObject(ZAV::UserDefinedObject* object);
    virtual ZAV::UserDefinedObject* getUserObject();

    // Host side: the factory borrows the filters and the descriptor text.
    void setContainerChildSupportFilter(const ContainerSupportFilter* filter) { m_pChildFilter = filter; }
    void setElementSupportFilter(const ContainerSupportFilter* filter) { m_pElementFilter = filter; }
    void setParentSupportFilter(const ContainerSupportFilter* filter) { m_pParentFilter = filter; }
    void setContainerFunction(const ContainerFunction& function) { m_function = function; }
    const std::string& getText() const { return m_strText; }

private:
    std::string m_strType;
    std::string m_strGuid;
    std::string m_strText;
    ContainerFunction m_function;
    const ContainerSupportFilter* m_pChildFilter = nullptr;
    const ContainerSupportFilter* m_pElementFilter = nullptr;
    const ContainerSupportFilter* m_pParentFilter = nullptr;
    ZAV::UserDefinedObject* m_pUserObject = nullptr;
};

class ElementFactory : public ClassFactory<Element> {
public:
    ElementFactory(const std::string& type, const std::string& guid, std::string text);
    ElementFactory(const ElementFactory&) = default;
    ElementFactory& operator=(const ElementFactory&) = default;
    ~ElementFactory() override;

    // The family, e.g. "二维元素".
    const std::string& getType() const override;
    const std::string& getGuid() const override;
    // The descriptor of the element type, the same record as containers'.
    virtual const ContainerFunction& getContainerFunction();
    virtual void setUserObject(ZAV::UserDefinedObject* object);
    virtual ZAV::UserDefinedObject* getUserObject();

    void setContainerFunction(const ContainerFunction& function) { m_function = function; }
    const std::string& getText() const { return m_strText; }

private:
    std::string m_strType;
    std::string m_strGuid;
    std::string m_strText;
    ContainerFunction m_function;
    ZAV::UserDefinedObject* m_pUserObject = nullptr;
};

// ---------------------------------------------------------------- registries

// Finds container factories by GUID and by family (their getType()).
// Borrows the factories: the host unregisters a factory before destroying it.
class ContainerCreator {
public:
    ContainerCreator();
    ContainerCreator(const ContainerCreator&) = delete;
    ContainerCreator& operator=(const ContainerCreator&) = delete;
    virtual ~ContainerCreator();

    // The host's registry, borrowed by the caller; null while none exists.
    static ContainerCreator* getSingletonPtr();

    // Replaces a factory registered under the same GUID; null is ignored.
    virtual void registerFactory(ContainerFactory* factory);
    virtual void unregisterFactory(const std::string& guid);
    // Null when nothing is registered under the GUID.
    virtual ContainerFactory* getFactory(const std::string& guid) const;
    // The factories of the family, keyed by GUID, as a copy.
    virtual std::map<std::string, ContainerFactory*> getFactoryList(const std::string& family) const;

    // Removes the factory under whatever GUID it was registered; a factory
    // calls it when it is destroyed.
    void forgetFactory(const ContainerFactory* factory);

private:
    std::map<std::string, ContainerFactory*> m_factories;
    // The entry found last: a tree being rebuilt asks for one type after
    // another of the same. Forgotten whenever an entry goes.
    mutable const std::pair<const std::string, ContainerFactory*>* m_pLastFound = nullptr;
};

class ElementCreator {
public:
    ElementCreator();
    ElementCreator(const ElementCreator&) = delete;
    ElementCreator& operator=(const ElementCreator&) = delete;
    virtual ~ElementCreator();

    // The host's registry, borrowed by the caller; null while none exists.
    static ElementCreator* getSingletonPtr();

    // As ContainerCreator's: a factory under the same GUID is replaced, null
    // is ignored, lookups answer borrowed factories (null when none), and the
    // family list is a copy keyed by GUID.
    virtual void registerFactory(ElementFactory* factory);
    virtual void unregisterFactory(const std::string& guid);
    virtual ElementFactory* getFactory(const std::string& guid) const;
    virtual std::map<std::string, ElementFactory*> getFactoryList(const std::string& family) const;

    void forgetFactory(const ElementFactory* factory);

private:
    std::map<std::string, ElementFactory*> m_factories;
    // As ContainerCreator's.
    mutable const std::pair<const std::string, ElementFactory*>* m_pLastFound = nullptr;
};

// ---------------------------------------------------------------- managers

// Keeps containers by their object names; borrows them (their parents own
// them). A container leaves its manager when it is destroyed; a container in
// the manager points to it through m_pContainerManager (set it through
// addContainer, which keeps both sides in step).
class ContainerManager {
public:
    explicit ContainerManager(const std::string& name);
    ContainerManager(const ContainerManager&) = delete;
    ContainerManager& operator=(const ContainerManager&) = delete;
    virtual ~ContainerManager();

    const std::string& getName() const { return m_strName; }
    // Every container the manager holds, by name; a name taken already is
    // kept under the name followed by "#" and the smallest free number from 2.
    virtual const std::map<std::string, Container*>& getContainerList() const;
    // Takes the container from the manager it was in, if another; sets its
    // m_pContainerManager. Ignores null and a container held already.
    virtual void addContainer(Container* container);
    // Ignores a container it does not hold; clears the container's pointer.
    virtual void removeContainer(Container* container);
    // Null clears the active container; a container the manager does not
    // hold is added first, so that the manager sees it leave.
    virtual void setActiveContainer(Container* container);
    // Null when none is active, or the active one has left.
    virtual Container* getActiveContainer() const;

private:
    // Whether container is one of those the manager holds.
    bool holds(const Container* container) const;

    std::string m_strName;
    std::map<std::string, Container*> m_containers;
    Container* m_pActive = nullptr;
    std::unique_ptr<FreeKeySearch> m_pFreeKeys;
};

// Creates and owns elements, keyed by their object names (a name taken
// already is kept under the name followed by "#" and a number).
class ElementManager {
public:
    explicit ElementManager(const std::string& name = std::string());
    ElementManager(const ElementManager&) = delete;
    ElementManager& operator=(const ElementManager&) = delete;
    // Destroys every element it still holds.
    virtual ~ElementManager();

    const std::string& getName() const { return m_strName; }
    // Makes an element through the element factory registered under the
    // type GUID; null when there is none or it makes nothing.
    virtual Element* createElement(const std::string& name, const std::string& type);
    // Takes ownership of an element made elsewhere (from another manager, if
    // it was in one). Ignores null and an element held already.
    virtual void addElement(Element* element);
    // Detaches the element and destroys it through the factory that made it
    // (deletes it when none did). Ignores an element it does not hold.
    virtual void destroyElement(Element* element);
    // Read by the add-element dialog on every add: the number of elements
    // held, and the map itself (by reference, valid while the manager is
    // unchanged; the elements stay the manager's).
    virtual int getElementCount() const;
    virtual const std::map<std::string, Element*>& getElementMap() const;

private:
    friend class Element;
    void forget(Element* element);

    std::string m_strName;
    std::map<std::string, Element*> m_elements;
    std::unique_ptr<FreeKeySearch> m_pFreeKeys;
};

// Host side: told of changes to the tree, so the host can keep its own
// records (node bindings, what it saves) without walking the tree. Each call
// comes inside the operation that made the change; a removed container or a
// detached element is announced before it is destroyed. Added children and
// attached elements are announced once they are in place; display names and
// visibility only when the value really changes. An observer may add or
// remove observers during a call: one removed is not called again, one added
// hears the next change.
class TreeObserver {
public:
    virtual ~TreeObserver() = default;
    virtual void onChildCreated(Container* parent, Container* child) { (void)parent; (void)child; }
    virtual void onChildRemoving(Container* parent, Container* child) { (void)parent; (void)child; }
    virtual void onElementAttached(Container* parent, Element* element) { (void)parent; (void)element; }
    virtual void onElementDetaching(Container* parent, Element* element) { (void)parent; (void)element; }
    virtual void onDisplayNameChanged(PluginBase* object) { (void)object; }
    virtual void onVisibilityChanged(PluginBase* object) { (void)object; }
};

// The workspace: its named container managers and its default element
// manager. It owns the managers it creates. It stops being the singleton
// before it destroys them, so that its teardown announces nothing.
class Workspace {
public:
    Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    virtual ~Workspace();

    // The host's workspace, borrowed by the caller; null while none exists.
    static Workspace* getSingletonPtr();

    // Null when the workspace has no manager of that name.
    virtual ContainerManager* getContainerManager(const std::string& name);
    // Null when the workspace has none.
    virtual ElementManager* getDefaultElementManager();

    // Host side. Creating a manager that exists already returns it.
    ContainerManager* createContainerManager(const std::string& name);
    void destroyContainerManager(const std::string& name);
    ElementManager* createDefaultElementManager();
    void destroyDefaultElementManager();
    // Observers are borrowed; they are told in the order they were added.
    void addTreeObserver(TreeObserver* observer);
    void removeTreeObserver(TreeObserver* observer);
    const std::vector<TreeObserver*>& getTreeObservers() const { return m_observers; }

private:
    std::vector<TreeObserver*> m_observers;
    std::map<std::string, std::unique_ptr<ContainerManager>> m_containerManagers;
    std::unique_ptr<ElementManager> m_defaultElementManager;
};

}  // namespace VESK
