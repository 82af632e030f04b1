// LPC17xx display bus: data in two lanes of GPIO port 0, control and reset on port 2, as
// pins.h assigns them.
#include "board/lpc17xx/board.h"
#include "board/lpc17xx/registers.h"

namespace {

using namespace lpc17xx;

constexpr uint32_t kPort0 = gpio::port_base(0);
constexpr uint32_t kPort2 = gpio::port_base(2);

using DATA_GPIO_DIR = hw::Register<kPort0 + gpio::FIODIR>;
using DATA_GPIO_PIN = hw::Register<kPort0 + gpio::FIOPIN>;
using CONTROL_GPIO_DIR = hw::Register<kPort2 + gpio::FIODIR>;
using CONTROL_GPIO_SET = hw::Register<kPort2 + gpio::FIOSET>;
using CONTROL_GPIO_CLR = hw::Register<kPort2 + gpio::FIOCLR>;

constexpr uint32_t kHighLane = 0xFFu << LCD_MSB_Nibble_OFFSET;
constexpr uint32_t kLowLane = 0xFFu << LCD_LSB_Nibble_OFFSET;
constexpr uint32_t kControlPins = PIN_CS | PIN_RS | PIN_WR | PIN_RD | PIN_RST;
static_assert(kHighLane == LCD_MSB_Nibble_MASK && kHighLane == hw::pin_range<LCD_MSB_Nibble_OFFSET, LCD_MSB_Nibble_OFFSET + 7>(),
              "D8-D15 lane");
static_assert(kLowLane == LCD_LSB_Nibble_MASK && kLowLane == hw::pin_range<LCD_LSB_Nibble_OFFSET, LCD_LSB_Nibble_OFFSET + 7>(),
              "D0-D7 lane");
static_assert(kControlPins == TFTLCD_CONTROL_MASK, "control pins and reset on port 2");

// Direction changes use read-modify-write of FIODIR: it reads back the register itself,
// not pin levels, so no other pin's direction changes.
using port::lpc17xx_bus::make_outputs;
inline void make_inputs(uint32_t pins) { DATA_GPIO_DIR::write(DATA_GPIO_DIR::read() & ~pins); }

}  // namespace

#if !defined(TFT32_HOST)
// Which pins this image drives, for the emulator (board/common/wiring.h).
__asm__(
    TFT32_WIRING_SYMBOL("tft32_wiring_d0", TFT32_LPC17XX_D0)
    TFT32_WIRING_SYMBOL("tft32_wiring_d8", TFT32_LPC17XX_D8)
    TFT32_WIRING_SYMBOL("tft32_wiring_cs", TFT32_LPC17XX_CS)
    TFT32_WIRING_SYMBOL("tft32_wiring_rs", TFT32_LPC17XX_RS)
    TFT32_WIRING_SYMBOL("tft32_wiring_wr", TFT32_LPC17XX_WR)
    TFT32_WIRING_SYMBOL("tft32_wiring_rd", TFT32_LPC17XX_RD)
    TFT32_WIRING_SYMBOL("tft32_wiring_rst", TFT32_LPC17XX_RST));
#endif

extern "C" {

unsigned char lcd_send(unsigned short byte) {
    port::send(byte);
    return 1;
}

unsigned short lcd_read(void) {
    make_inputs(kHighLane);
    make_inputs(kLowLane);
    wait_delay(50);
    const uint32_t levels = DATA_GPIO_PIN::read();
    const uint32_t id1 = (levels & kHighLane) >> LCD_MSB_Nibble_OFFSET;
    const uint32_t id2 = (levels & kLowLane) >> LCD_LSB_Nibble_OFFSET;
    return static_cast<unsigned short>(id1 << 8 | id2);
}

void lcd_bus_setup(void) {
    make_outputs(kHighLane);
    make_outputs(kLowLane);
    CONTROL_GPIO_DIR::write(CONTROL_GPIO_DIR::read() | kControlPins);
    CONTROL_GPIO_SET::write(kControlPins);
    CONTROL_GPIO_CLR::write(PIN_RST);
    delay(5);
    CONTROL_GPIO_SET::write(PIN_RST);
}

}  // extern "C"
