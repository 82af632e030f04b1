/// @file
/// tft32 display driver: everything the application can call. Every drawing operation is cut
/// to the clip rectangle, the whole screen unless tftlcd_set_clip narrows it (tftlcd_reset_clip
/// restores it; both in driver/pixels.h).
#pragma once

#include "types.h"
#include "bus/bus.h"
#include "driver/controller.h"
#include "driver/pixels.h"
#include "driver/orientation.h"
#include "graphics/lines.h"
#include "graphics/shapes.h"
#include "graphics/blocks.h"
#include "graphics/image.h"
#include "latin/grid_text.h"
#include "latin/small_text.h"
#include "latin/console.h"
#include "persian/convert.h"
#include "persian/attributes.h"
#include "persian/rasteriser.h"
#include "persian/layout.h"
#include "fonts/fonts.h"
#include "unicode/simple_text.h"
