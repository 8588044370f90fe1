// The shared texts are code page 936 bytes in the program: a build that lost
// the code page flag would hand the host UTF-8 and match no picked name.
#include "plugin/Geo2DConstants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/Geo2DLayerRoot.h"

namespace {

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

struct Pinned {
    const std::string* constant;
    const char* hex;
};

// Every menu text, and one constant of each other kind.
const Pinned PINNED[] = {
    {&FUNC_LAYER_OPEN, "b4f2bfaa"},
    {&FUNC_LAYER_CLOSE, "b9d8b1d5"},
    {&FUNC_SET_ACTIVE, "c9e8ceaabbeeb6af"},
    {&FUNC_RELT_DATA, "b9d8c1aacafdbedd"},
    {&FUNC_DEL_RELT, "c9beb3fdb9d8c1aa"},
    {&FUNC_ADD_LAYER, "ccedbcd3cdbcb2e3"},
    {&FUNC_ADD_NODE, "ccedbcd3bddab5e3"},
    {&FUNC_SEPARATOR1, "b7d6b8f4b7fb31"},
    {&FUNC_RENAME, "d6d8c3fcc3fb"},
    {&FUNC_DEL_LAYER, "c9beb3fdcdbcb2e3"},
    {&FUNC_CREATE_DATA_LAYER, "b4b4bda8cafdbeddb2e3"},
    {&FUNC_SHOW_ALL_LAYERS, "cfd4cabecbf9d3d0cafdbeddb2e3"},
    {&FUNC_HIDE_ALL_LAYERS, "d2feb2d8cbf9d3d0cafdbeddb2e3"},
    {&FUNC_DEL_ALL_LAYERS, "c9beb3fdcbf9d3d0cafdbeddb2e3"},
    {&FUNC_ELM_OPEN, "b4f2bfaa"},
    {&FUNC_DEL_NODE, "c9beb3fdbddab5e3"},
    {&NAME_2D_LAYER_MANAGER, "b6feceaccdbcb2e3b9dcc0edc6f7"},
    {&GUID_LAYER_ROOT, "7b41423239353144362d454436432d343766662d384131392d3835353339324537364246427d"},
};

TEST(Geo2DConstantsTest, TextsAreCodePage936Bytes) {
    for (const Pinned& pinned : PINNED) EXPECT_EQ(Hex(*pinned.constant), pinned.hex);
    EXPECT_EQ(Hex(FUNC_SEPARATOR2), "b7d6b8f4b7fb32");
    EXPECT_STREQ(STATE_VISIBLE, "visible");
    EXPECT_STREQ(STATE_UNVISIBLE, "unvisible");
    EXPECT_EQ(MSG_QUERY_VISIBLE_ELEMENTS, 0x9407);
    EXPECT_EQ(MSG_CONTAINER_NODE_INFO, 0xE142);
}

// The type identifiers are compared as texts: their letter case is part of
// the value, and the three library identifiers are distinct.
TEST(Geo2DConstantsTest, IdentifiersKeepTheirLetterCase) {
    EXPECT_EQ(GUID_LAYER_ROOT, "{AB2951D6-ED6C-47ff-8A19-855392E76BFB}");
    EXPECT_EQ(GUID_BASE_LAYER, "{C8FA2DCC-CBE2-4057-A7D7-7A7E284FEA1E}");
    EXPECT_EQ(GUID_BASE_ELEMENT, "{01A159DC-AF9E-4109-87C5-D23A02708185}");
    EXPECT_EQ(GUID_EXCLUDED_CONTAINER, "{90FC801B-47FA-4017-8DA3-CD841BBE474A}");
    EXPECT_NE(&FUNC_LAYER_OPEN, &FUNC_ELM_OPEN);
    EXPECT_EQ(FUNC_LAYER_OPEN, FUNC_ELM_OPEN);
    EXPECT_EQ(FUNC_HOST_RENAME, FUNC_RENAME);
    EXPECT_EQ(FUNC_POINT_MODE2, FUNC_POINT_MODE);
}

std::vector<std::string> MenuHex(VESK::FunctionItemManager& object) {
    object.registerFunctions();
    std::vector<std::string> items;
    const VESK::FunctionItemGroup& group = *object.getRootItem();
    for (size_t i = 0; i < group.getItemCount(); ++i) items.push_back(Hex(group.getItem(i).getName()));
    return items;
}

// The captions the host shows are the bytes above, in the menus' order.
TEST(Geo2DConstantsTest, MenusShowTheirCaptionsInCodePage936) {
    VESK::CGeo2DBaseLayer layer("layer", GUID_BASE_LAYER);
    EXPECT_EQ(MenuHex(layer), (std::vector<std::string>{
                                  "b4f2bfaa", "b9d8b1d5", "c9e8ceaabbeeb6af", "b9d8c1aacafdbedd",
                                  "c9beb3fdb9d8c1aa", "ccedbcd3cdbcb2e3", "ccedbcd3bddab5e3", "b7d6b8f4b7fb31",
                                  "d6d8c3fcc3fb", "c9beb3fdcdbcb2e3"}));
    VESK::CGeo2DLayerRoot root("root", GUID_LAYER_ROOT);
    EXPECT_EQ(MenuHex(root), (std::vector<std::string>{"d6d8c3fcc3fb", "b4b4bda8cafdbeddb2e3",
                                                       "cfd4cabecbf9d3d0cafdbeddb2e3", "d2feb2d8cbf9d3d0cafdbeddb2e3",
                                                       "b7d6b8f4b7fb31", "c9beb3fdcbf9d3d0cafdbeddb2e3"}));
}

}  // namespace
