// Tests of factories, support filters and the registries that find
// factories by GUID and by family.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "HostTestFixture.h"
#include "vesk/Framework.h"

namespace {

using hosttest::CountingContainerFactory;
using hosttest::CountingElementFactory;
using hosttest::kElementFamily;
using hosttest::kLayerFamily;
using VESK::ContainerCreator;
using VESK::ContainerFactory;
using VESK::ContainerSupportFilter;
using VESK::ElementCreator;
using VESK::Object;

// Keys come out in the map's iteration order, so comparing the result with a vector checks the
// order and the lack of extra entries as well as membership.
template <class Map>
std::vector<std::string> keysOf(const Map& map) {
    std::vector<std::string> keys;
    for (const auto& entry : map) keys.push_back(entry.first);
    return keys;
}

TEST(ContainerRegistry, FindsFactoriesByGuidAndByFamilyInKeyOrder) {
    ContainerCreator creator;
    // The middle key {B} is left to the other family below, so a family list has to skip an entry
    // inside its own key range: {A}, {C}, {D}.
    CountingContainerFactory c(kLayerFamily, "{C}"), a(kLayerFamily, "{A}"), b(kLayerFamily, "{D}");
    CountingContainerFactory other("三维图层", "{B}");
    // Registration runs {C}, {A}, {B}, {D}, which is not key order, so the sorted lists expected
    // below cannot come from the order of these calls.
    for (ContainerFactory* f : {&c, &a, &other, &b}) creator.registerFactory(f);
    // A null factory has to be ignored: the lists below must hold the real factories and nothing
    // else.
    creator.registerFactory(nullptr);

    EXPECT_EQ(ContainerCreator::getSingletonPtr(), &creator);
    EXPECT_EQ(creator.getFactory("{A}"), &a);
    EXPECT_EQ(creator.getFactory("{B}"), &other);
    // GUIDs are compared as exact text, so a difference in case alone is a miss.
    EXPECT_EQ(creator.getFactory("{a}"), nullptr);

    const auto family = creator.getFactoryList(kLayerFamily);
    EXPECT_EQ(keysOf(family), std::vector<std::string>({"{A}", "{C}", "{D}"}));
    EXPECT_EQ(family.at("{C}"), &c);
    // A family with no factory gives an empty list, so callers can loop over the result without a
    // test first.
    EXPECT_TRUE(creator.getFactoryList(kElementFamily).empty());
    EXPECT_EQ(keysOf(creator.getFactoryList("三维图层")), std::vector<std::string>({"{B}"}));
}

TEST(ContainerRegistry, ReplacesUnregistersAndForgetsADestroyedFactory) {
    ContainerCreator creator;
    // Both factories are declared after the registry and so are destroyed while it still exists.
    // HostFixture has the reverse order, with factories that outlive their registries.
    CountingContainerFactory first(kLayerFamily, "{A}"), second(kLayerFamily, "{A}");
    creator.registerFactory(&first);
    creator.registerFactory(&second);
    EXPECT_EQ(creator.getFactory("{A}"), &second);

    creator.unregisterFactory("{A}");
    // Unregistering a GUID that was never registered must do nothing.
    creator.unregisterFactory("{never}");
    EXPECT_EQ(creator.getFactory("{A}"), nullptr);

    {
        // The inner scope ends this factory's life while the registry lives on. The registry keeps
        // the address it was given, so the lookup afterwards must give null and not a pointer to a
        // dead object.
        CountingContainerFactory shortLived(kLayerFamily, "{S}");
        creator.registerFactory(&shortLived);
    }
    EXPECT_EQ(creator.getFactory("{S}"), nullptr);
    // {A} was unregistered and {S} destroyed, so the family list must lose entries in both cases,
    // just as the lookup by GUID does.
    EXPECT_TRUE(creator.getFactoryList(kLayerFamily).empty());
}

TEST(ElementRegistry, FindsFactoriesByGuidAndByFamily) {
    ElementCreator creator;
    CountingElementFactory point(kElementFamily, "{P}"), line(kElementFamily, "{L}"), other("三维元素", "{M}");
    for (VESK::ElementFactory* f : {&point, &line, &other}) creator.registerFactory(f);

    EXPECT_EQ(ElementCreator::getSingletonPtr(), &creator);
    EXPECT_EQ(creator.getFactory("{L}"), &line);
    EXPECT_EQ(creator.getFactory("{X}"), nullptr);
    // {P} was registered first, yet {L} leads: element lists are in key order too.
    EXPECT_EQ(keysOf(creator.getFactoryList(kElementFamily)), std::vector<std::string>({"{L}", "{P}"}));
    {
        CountingElementFactory shortLived(kElementFamily, "{S}");
        creator.registerFactory(&shortLived);
    }
    EXPECT_EQ(creator.getFactory("{S}"), nullptr);
}

TEST(Registries, AreSingletonsOnlyWhileAnObjectExists) {
    // The second round finds null again only if destroying the registries cleared their singleton
    // pointers, and it shows that new ones can then take their place.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(ContainerCreator::getSingletonPtr(), nullptr);
        EXPECT_EQ(ElementCreator::getSingletonPtr(), nullptr);
        {
            // Both registries are alive at once, and each must answer through its own pointer.
            auto containers = std::make_unique<ContainerCreator>();
            auto elements = std::make_unique<ElementCreator>();
            EXPECT_EQ(ContainerCreator::getSingletonPtr(), containers.get());
            EXPECT_EQ(ElementCreator::getSingletonPtr(), elements.get());
        }
    }
}

TEST(ContainerFactoryRecord, AnswersWhatTheHostGaveIt) {
    CountingContainerFactory factory(kLayerFamily, "{F}");
    // getType answers the family, the first constructor argument; the factory's own type is told
    // apart by getGuid.
    EXPECT_EQ(factory.getType(), kLayerFamily);
    EXPECT_EQ(factory.getGuid(), "{F}");
    EXPECT_EQ(factory.getText(), "test");
    // The constructor's text "test" comes back through getText alone. The record's typeName stays
    // empty until the host sets a record.
    EXPECT_EQ(factory.getContainerFunction().typeName, "");
    EXPECT_EQ(factory.getContainerChildSupportFilter(), nullptr);
    EXPECT_EQ(factory.getElementSupportFilter(), nullptr);
    EXPECT_EQ(factory.getParentSupportFilter(), nullptr);
    EXPECT_EQ(factory.getUserObject(), nullptr);

    // The fields are filled by position: GUID, family, name, description, icon, author. All six
    // texts differ, so two swapped fields would fail the comparison below.
    const VESK::ContainerFunction record{"{F}", kLayerFamily, "数据层", "二维数据层", "icon", "author"};
    // These filters and the user object live on the stack, so the factory may only borrow them.
    // Three separate filters show that each setter fills its own slot.
    ContainerSupportFilter children(2), elements(1), parents(0);
    ZAV::UserDefinedObject user;
    factory.setContainerFunction(record);
    factory.setContainerChildSupportFilter(&children);
    factory.setElementSupportFilter(&elements);
    factory.setParentSupportFilter(&parents);
    factory.setUserObject(&user);

    const VESK::ContainerFunction& got = factory.getContainerFunction();
    EXPECT_EQ(std::vector<std::string>({got.typeGuid, got.typeFamily, got.typeName, got.typeDescription,
                                        got.typeIcon, got.typeAuthor}),
              std::vector<std::string>({"{F}", kLayerFamily, "数据层", "二维数据层", "icon", "author"}));
    EXPECT_EQ(factory.getContainerChildSupportFilter(), &children);
    EXPECT_EQ(factory.getElementSupportFilter(), &elements);
    EXPECT_EQ(factory.getParentSupportFilter(), &parents);
    EXPECT_EQ(factory.getUserObject(), &user);
}

// An admitted type as a filter of support type 1 lists it.
class CountedObject : public Object {
public:
    CountedObject(const std::string& name, const std::string& guid, const std::string& description, int* destroyed)
        : Object(name, guid), m_destroyed(destroyed) {
        setDescription(description);
    }
    // Counting in the destructor lets a test tell apart an object that was freed, one that was
    // kept and one that was freed early.
    ~CountedObject() override { ++*m_destroyed; }

private:
    // Borrowed and shared by several objects. The counter must outlive the filter that deletes
    // them, so the tests declare it before the filter.
    int* m_destroyed;
};

// Copies of the texts, compared by value, so one expected list can describe both a filter's
// objects and registered factories.
struct Admitted {
    std::string name, description, guid;
    bool operator==(const Admitted& o) const {
        return name == o.name && description == o.description && guid == o.guid;
    }
};

// What a parent admits, read the way the add dialogs read a filter.
std::vector<Admitted> admittedBy(const ContainerSupportFilter& filter, const std::string& family) {
    std::vector<Admitted> result;
    switch (filter.getContainerSupportType()) {
        // Type 1 lists the filter's own objects; neither the family nor the registry plays a part.
        case 1:
            for (ZAV::MapIterator<std::string, Object> it = filter.getIterator(); it.hasMoreElements();) {
                Object* o = it.getNext();
                result.push_back({o->getName(), o->getDescription(), o->getGUID()});
            }
            break;
        // Type 2 passes over the filter's objects and lists the factories registered for the
        // family. A ContainerCreator must exist, since its pointer is used untested. The
        // description is left empty here even when the factory's record has one.
        case 2:
            for (const auto& entry : ContainerCreator::getSingletonPtr()->getFactoryList(family))
                result.push_back({entry.second->getContainerFunction().typeName, "", entry.first});
            break;
        // Other values, such as 0, admit nothing, whatever the filter holds.
        default:
            break;
    }
    return result;
}

struct FilterCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* what;
    int supportType;
    std::vector<Admitted> expected;
};

// A case is shown by its name, never as the bytes of the struct.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.what; }

class SupportFilter : public ::testing::TestWithParam<FilterCase> {};

// Each case gets the same three objects and the same registered factory, so the support type alone
// decides the result: 0 gives no entry, 1 gives three, 2 gives only {R}.
TEST_P(SupportFilter, AdmitsWhatItsSupportTypeSays) {
    const FilterCase& c = GetParam();
    ContainerCreator creator;
    CountingContainerFactory registered(kLayerFamily, "{R}");
    // Type 2 reads typeName from this record; without it the listed name would be empty.
    registered.setContainerFunction({"{R}", kLayerFamily, "注册层", "", "", ""});
    creator.registerFactory(&registered);
    // Declared outside the inner scope so that it can still be read after the filter's destructor
    // has run.
    int destroyed = 0;
    {
        ContainerSupportFilter filter(c.supportType);
        // Added out of key order: the iterator gives key order.
        filter.add("{3}", new CountedObject("河流", "{3}", "水系", &destroyed));
        filter.add("{1}", new CountedObject("道路", "{1}", "交通", &destroyed));
        // An object without a name must be listed with its empty name, not skipped.
        filter.add("{2}", new CountedObject("", "{2}", "无名", &destroyed));

        EXPECT_EQ(filter.getContainerSupportType(), c.supportType);
        EXPECT_EQ(admittedBy(filter, kLayerFamily), c.expected);
        // Reading through the iterator takes nothing out of the filter, and the objects are kept
        // even when the type does not list them.
        EXPECT_EQ(filter.size(), 3u);
    }
    // Each object is freed exactly once when the filter goes, also under types 0 and 2, where none
    // was listed.
    EXPECT_EQ(destroyed, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Types, SupportFilter,
    ::testing::Values(FilterCase{"Nothing", 0, {}},
                      FilterCase{"ItsOwnObjects",
                                 1,
                                 {{"道路", "交通", "{1}"}, {"", "无名", "{2}"}, {"河流", "水系", "{3}"}}},
                      FilterCase{"TheRegisteredFamily", 2, {{"注册层", "", "{R}"}}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return info.param.what; });

// The counter follows ownership: replacing frees "old" (1), adding the held object again frees
// nothing (still 1), removing frees "new" (2), and removing an unknown key changes nothing.
TEST(SupportFilterObjects, AreOwnedByTheFilterAndReplacedByKey) {
    int destroyed = 0;
    ContainerSupportFilter filter(1);
    filter.add("{1}", new CountedObject("old", "{1}", "", &destroyed));
    filter.add("{1}", new CountedObject("new", "{1}", "", &destroyed));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(filter.get("{1}")->getName(), "new");
    // Handing the filter the object it holds already must not free it.
    filter.add("{1}", filter.get("{1}"));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(filter.get("{1}")->getName(), "new");
    filter.remove("{1}");
    filter.remove("{none}");
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(filter.get("{1}"), nullptr);

    // The support type is not fixed at construction; it can change later.
    filter.setContainerSupportType(2);
    EXPECT_EQ(filter.getContainerSupportType(), 2);
}

}  // namespace
