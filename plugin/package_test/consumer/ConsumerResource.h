// Ids of the consumer module's own resources.
#pragma once

#define IDD_ROAD_CLASS 2001
