// The shared texts of the 2D layer tree: menu captions that are at once the
// command names, the type identifiers, the names the host's plug-ins share,
// the two node-state words and the kernel message numbers.
//
// Every text is code page 936 bytes at run time and is matched by exact,
// case-sensitive byte equality. Each source file that includes this header
// holds its own copies of the std::string constants; nothing depends on two
// copies being one object. Two constants may share a literal and still be
// distinct (the layer's and the element's "打开").
#pragma once

#include <string>

#include "mfc/afxstr.h"

// The library's own group: the layer's six, the element's seven, the root's
// four, then the two separators.
const std::string FUNC_LAYER_OPEN = "打开";
const std::string FUNC_LAYER_CLOSE = "关闭";
const std::string FUNC_ADD_LAYER = "添加图层";
const std::string FUNC_DEL_LAYER = "删除图层";
const std::string FUNC_LAYER_PROPERTY = "属性";
const std::string FUNC_RENAME = "重命名";
const std::string FUNC_ELM_OPEN = "打开";
const std::string FUNC_ELM_CLOSE = "关闭";
const std::string FUNC_ADD_NODE = "添加节点";
const std::string FUNC_DEL_NODE = "删除节点";
const std::string FUNC_RELT_DATA = "关联数据";
const std::string FUNC_DEL_RELT = "删除关联";
const std::string FUNC_ELM_PROPERTY = "属性";
const std::string FUNC_CREATE_DATA_LAYER = "创建数据层";
const std::string FUNC_SHOW_ALL_LAYERS = "显示所有数据层";
const std::string FUNC_HIDE_ALL_LAYERS = "隐藏所有数据层";
const std::string FUNC_DEL_ALL_LAYERS = "删除所有数据层";
const std::string FUNC_SEPARATOR1 = "分隔符1";
const std::string FUNC_SEPARATOR2 = "分隔符2";

// The host's common vocabulary: names under which the host's plug-ins share
// objects and settings, and type identifiers of other plug-ins. The library
// itself uses only FUNC_SET_ACTIVE, NAME_2D_LAYER_MANAGER and
// GUID_EXCLUDED_CONTAINER; where a text is also one of the library's own
// above, the library uses its own (the FUNC_HOST_ copies here stay unused).
// Identifiers the vocabulary leaves unnamed are named by their first group.
const std::string FUNC_DEL_OBJECT = "删除对象";
const std::string FUNC_SHOW_OBJECT_PROPERTY = "显示对象属性";
const std::string GUID_579FC6DD = "{579FC6DD-B46D-42e9-9879-CCB7139119FA}";
const std::string FUNC_SELECT_DATA_LAYER = "选择数据层";
const std::string FUNC_DESELECT = "取消选择";
const std::string FUNC_DEL_DATA_LAYER = "删除数据层";
const std::string FUNC_SET_ACTIVE = "设为活动";
const std::string FUNC_HOST_CREATE_DATA_LAYER = "创建数据层";
const std::string FUNC_HOST_SHOW_ALL_LAYERS = "显示所有数据层";
const std::string FUNC_HOST_HIDE_ALL_LAYERS = "隐藏所有数据层";
const std::string FUNC_HOST_DEL_ALL_LAYERS = "删除所有数据层";
const std::string FUNC_DEL_ALL_ELEMENTS = "删除所有元素";
const std::string FUNC_EXPAND_ELEMENTS = "展开元素";
const std::string FUNC_HIDE_ELEMENTS = "隐藏元素";
const std::string FUNC_SET_DISPLAY_SCALE = "设置显示比例";
const std::string FUNC_HOST_PROPERTY = "属性";
const std::string FUNC_HOST_RENAME = "重命名";
const std::string GUID_9537542C = "{ 0x9537542c, 0x9554, 0x4ed8, { 0xba, 0x10, 0x7d, 0x2, 0x70, 0xe0, 0x4c, 0x6a } }";
const std::string GUID_EXCLUDED_CONTAINER = "{90FC801B-47FA-4017-8DA3-CD841BBE474A}";
const std::string FUNC_POINT_MODE = "点模式";
const std::string FUNC_WIREFRAME_MODE = "线框模式";
const std::string FUNC_SOLID_MODE = "实体模式";
const std::string FUNC_RELT_VESK_MODEL = "关联VESK模型";
const std::string GUID_CD6C6585 = "{CD6C6585-C9D4-4eab-A031-3AC25470EE7B}";
const std::string GUID_536EE1AB = "{536EE1AB-C463-494b-9692-B40909C15554}";
const std::string GUID_0CAF5FB7 = "{0CAF5FB7-1BC7-43bb-B59D-AFDC6049B16D}";
const std::string FUNC_SET_TRANSPARENCY = "设置透明度";
const std::string GUID_C83ADF1A = "{C83ADF1A-D252-49d6-82CB-92CC3C08095D}";
const std::string GUID_6BB42D64 = "6BB42D64-913E-42ff-B2CC-A8DCFCF8B8AC";
const std::string GUID_EB1F4894 = "EB1F4894-6B4D-4699-9521-AD7839978BD8";
const std::string GUID_E212B6AF = "{E212B6AF-5851-49de-8EE0-FE1CDEE8777E}";
const std::string FUNC_POINT_MODE2 = "点模式";
const std::string FUNC_WIREFRAME_MODE2 = "线框模式";
const std::string FUNC_SOLID_MODE2 = "实体模式";
const std::string NAME_2D_LAYER_MANAGER = "二维图层管理器";
const std::string GUID_D44C6657 = "{D44C6657-92ED-40f7-B01E-DC38D80C18ED}";
const std::string GUID_A6F3E0C4 = "{A6F3E0C4-4775-49a3-AA93-F4B16E33DA3C}";
const std::string GUID_69F095ED = "{69F095ED-1383-41dc-AE09-A92CA0879889}";
const std::string NAME_2D_VIEW_POINTER = "二维视图指针";
const std::string NAME_3D_VIEW_POINTER = "三维视图指针";
const std::string NAME_SECTION_VIEW_POINTER = "剖面视图指针";
const std::string NAME_MAP_SHEET_VIEW_POINTER = "图件视图指针";
const std::string NAME_COLUMN_CHART_VIEW_POINTER = "柱状图视图指针";
const std::string NAME_DATA_DICTIONARY_MANAGER = "数据字典管理器";
const std::string NAME_PERMISSION_MANAGER = "权限管理器";
const std::string NAME_2D_INTERACTION_TOOL_MANAGER = "二维交互工具管理器";
const std::string NAME_2D_VIEW_RULER = "二维视图标尺";
const std::string NAME_SECTION_VIEW_RULER = "剖面视图标尺";
const std::string NAME_MAP_SHEET_VIEW_RULER = "图件视图标尺";
const std::string NAME_COLUMN_CHART_VIEW_RULER = "柱状图视图标尺";
const std::string NAME_SHOW_ANNOTATION = "是否显示注记";
const std::string NAME_SYSTEM_DIRECTORY = "系统目录";
const std::string NAME_XML_FILE = "XML文件";
const std::string NAME_MAP_SHEET_MANAGER = "图件管理器";
const std::string NAME_DATABASE_PROJECTION = "数据库投影参数";
const std::string NAME_CURRENT_USER = "当前用户名";
const std::string NAME_CURRENT_ROLE = "当前角色名";
const std::string NAME_DBS = "DBS名称";
const std::string NAME_PROJECT_DATA_LAYER_MANAGER = "项目管理的数据层管理器";
const std::string GUID_C2F72FCC = "{C2F72FCC-9D1E-42c5-A211-D318B816ECE2}";
const std::string GUID_714C5C2D = "{714C5C2D-BCF2-49d5-9BA9-9A9A3261D4F7}";
const std::string GUID_55668074 = "{55668074-E38D-4100-85D4-E6808B3F6D02}";
const std::string GUID_14692C10 = "{14692C10-C4F4-4099-9128-244F0C9E12E0}";
const std::string GUID_B9E6EC45 = "{B9E6EC45-CA91-4861-BDD9-E99D90B1ACE4}";
const std::string GUID_7818D5FC = "{7818D5FC-2E38-422c-BE4F-0037F2A30F71}";
const std::string GUID_9DA08ED5 = "{9DA08ED5-86C5-4211-83C0-C1F138A0C549}";
const std::string GUID_C9BF7F2D = "{C9BF7F2D-D7FD-47a3-BD4C-9F65FC643344}";
const std::string GUID_19FF1C18 = "{19FF1C18-155D-4a6a-B0E1-23768396F18B}";
const std::string GUID_FAC1010C = "{FAC1010C-09C3-4c04-9AC4-F2947929CA04}";
const std::string GUID_EB9532EB = "{EB9532EB-80D3-47d5-A4C5-13EF8A098AEA}";
const std::string GUID_A2230E98 = "{A2230E98-4EE3-4a20-84BF-18BECF464BC1}";
const std::string GUID_2A87BCED = "{2A87BCED-AE7B-4ad4-AB6E-45BAD2733E17}";
const std::string GUID_0CE5DDAE = "{0CE5DDAE-4A5D-4d0b-935B-A7FB4D2C5CCD}";

// The library's class and type identifiers; the letter case is part of the
// value ("47ff").
const std::string GUID_LAYER_ROOT = "{AB2951D6-ED6C-47ff-8A19-855392E76BFB}";
const std::string GUID_BASE_LAYER = "{C8FA2DCC-CBE2-4057-A7D7-7A7E284FEA1E}";
const std::string GUID_BASE_ELEMENT = "{01A159DC-AF9E-4109-87C5-D23A02708185}";

// The node-state words written to a node's "STATE" value. Inline, so that one
// object serves the whole library and a module that uses them needs no
// symbol of the library's.
inline const CString STATE_VISIBLE = "visible";
inline const CString STATE_UNVISIBLE = "unvisible";

// Kernel messages: the question which elements are visible (answered by each
// root's listener), and the announcement of a layer or element about to be
// added (sent by a layer to every listener).
const long MSG_QUERY_VISIBLE_ELEMENTS = 37895;
const long MSG_CONTAINER_NODE_INFO = 57666;
