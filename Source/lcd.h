// tft32 display driver: everything the application can call.
#pragma once

#include "types.h"
#include "bus.h"
#include "controller.h"
#include "pixels.h"
#include "lines.h"
#include "shapes.h"
#include "blocks.h"
#include "grid_text.h"
#include "small_text.h"
#include "console.h"
#include "convert.h"
#include "attributes.h"
#include "rasteriser.h"
#include "layout.h"
#include "fonts.h"
