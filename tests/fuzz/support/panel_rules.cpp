#include "tests/fuzz/support/panel_rules.h"

#include <cstdint>

#include "tests/fuzz/support/report.h"

namespace fuzz {

using sim::panel::BusPins;
using sim::panel::ControllerKind;
using sim::panel::Counters;
using sim::panel::Panel;

namespace {

std::uint64_t accepted_writes(const Counters& c) { return c.index_writes + c.register_writes + c.pixel_writes; }

}  // namespace

void check_panel(const Panel& panel, Seen& seen, const BusPins& pins) {
    const Counters& now = panel.counters();
    const Counters& before = seen.counters;
    const bool present = panel.controller().kind != ControllerKind::none;

    FUZZ_CHECK(panel.drive_mask() == 0 || panel.drive_mask() == 0xFFFF, "the controller drives only some data lines");
    FUZZ_CHECK(panel.drive_mask() != 0 || panel.drive_value() == 0, "a released bus carries a value");
    FUZZ_CHECK(now.index_writes >= before.index_writes && now.register_writes >= before.register_writes &&
                    now.pixel_writes >= before.pixel_writes && now.reads >= before.reads &&
                    now.pixels_changed >= before.pixels_changed,
                "a counter went back");
    FUZZ_CHECK(now.pixels_changed <= now.pixel_writes, "more pixels changed than written");
    FUZZ_CHECK(panel.address_x() <= 0xFF && panel.address_y() <= 0x1FF, "address counter beyond its register widths");
    FUZZ_CHECK(panel.log().size() >= seen.log_size || panel.log().empty(), "the log lost entries");

    if (!present) {
        FUZZ_CHECK(panel.drive_mask() == 0, "a panel without a controller drives the bus");
        FUZZ_CHECK(accepted_writes(now) == 0 && now.reads == 0, "a panel without a controller accepted a strobe");
        FUZZ_CHECK(!panel.display_on() && !panel.in_reset(), "a panel without a controller shows a state");
    }

    if (seen.have_pins) {
        const BusPins& old = seen.pins;
        const std::uint64_t writes = accepted_writes(now) - accepted_writes(before);
        const std::uint64_t reads = now.reads - before.reads;
        const bool wr_rose = !old.wr && pins.wr;
        const bool read_ended = (!old.rd && pins.rd) || (!old.cs && pins.cs) || (old.rst && !pins.rst);
        FUZZ_CHECK(writes <= (wr_rose ? 1u : 0u), "a write counted without a rising WR edge, or twice");
        FUZZ_CHECK(reads <= 1, "one step finished two reads");
        FUZZ_CHECK(reads == 0 || read_ended || (!old.rst && pins.rst), "a read finished without its strobe ending");
        if (!old.rst && !pins.rst) {
            FUZZ_CHECK(writes == 0 && reads == 0, "a strobe counted while RST was low");
        }
        FUZZ_CHECK(panel.log().size() <= seen.log_size + 3 || panel.log().size() < seen.log_size,
                    "one step logged more than its transactions");
    }
    std::size_t kinds[8] = {};
    for (const sim::panel::Fault& fault : panel.faults()) {
        FUZZ_CHECK(fault.count >= 1, "a fault recorded with no occurrence");
        const auto kind = static_cast<std::size_t>(fault.kind);
        FUZZ_CHECK(kind < 8 && ++kinds[kind] == 1, "a fault kind listed twice");
    }
    // Reads anywhere are harmless: cells outside the GRAM read as 0.
    FUZZ_CHECK(panel.gram(-1, 0) == 0 && panel.gram(0, Panel::kGramHeight) == 0 && panel.gram(Panel::kGramWidth, 5) == 0,
                "a cell outside the GRAM reads as something");

    seen.counters = now;
    seen.log_size = panel.log().size();
    seen.pins = pins;
    seen.have_pins = true;
}

}  // namespace fuzz
