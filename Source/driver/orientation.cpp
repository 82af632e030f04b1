// The orientation in effect and the calls that set and report it.
#include "driver/orientation.h"

#include "driver/controller.h"
#include "driver/pixels.h"

namespace orientation {

constinit State state{0, 320, 240};

void return_upright() {
    if (upright()) return;
    state = {0, 320, 240};
    tftlcd_reset_clip();
}

}  // namespace orientation

extern "C" {

void tftlcd_set_rotation(int quarter_turns) {
    if (quarter_turns < 0 || quarter_turns > 3 || quarter_turns == orientation::state.quarter_turns) return;
    const bool portrait = (quarter_turns & 1) != 0;
    orientation::state = {static_cast<uint8_t>(quarter_turns), static_cast<uint16_t>(portrait ? 240 : 320),
                          static_cast<uint16_t>(portrait ? 320 : 240)};
    tftlcd_reset_clip();
    window::apply_orientation();
    pixels::window_narrowed = false;
}

int tftlcd_rotation(void) { return orientation::state.quarter_turns; }
int tftlcd_width(void) { return orientation::state.width; }
int tftlcd_height(void) { return orientation::state.height; }

}  // extern "C"
