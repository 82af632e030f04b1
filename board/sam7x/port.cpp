// AT91SAM7X display bus: D0-D15 on PIOB, CS/RS/WR/RD on PIOA, as pins.h assigns them.
#include "board/sam7x/board.h"
#include "board/sam7x/registers.h"

namespace {

using namespace sam7x;

// The data port (PIOB) and the control port (PIOA), named as the board header names them.
using DATA_GPIO_PER = hw::Register<pio::PIOB_BASE + pio::PER>;
using DATA_GPIO_OER = hw::Register<pio::PIOB_BASE + pio::OER>;
using DATA_GPIO_ODR = hw::Register<pio::PIOB_BASE + pio::ODR>;
using DATA_GPIO_PPUER = hw::Register<pio::PIOB_BASE + pio::PUER>;
using DATA_GPIO_OWER = hw::Register<pio::PIOB_BASE + pio::OWER>;
using DATA_GPIO_OWDR = hw::Register<pio::PIOB_BASE + pio::OWDR>;
using DATA_GPIO_PDSR = hw::Register<pio::PIOB_BASE + pio::PDSR>;
using CONTROL_GPIO_PER = hw::Register<pio::PIOA_BASE + pio::PER>;
using CONTROL_GPIO_OER = hw::Register<pio::PIOA_BASE + pio::OER>;
using CONTROL_GPIO_PPUDR = hw::Register<pio::PIOA_BASE + pio::PUDR>;
using CONTROL_GPIO_SODR = hw::Register<pio::PIOA_BASE + pio::SODR>;
using PMC_PCER = hw::Register<pmc::PCER>;

constexpr uint32_t kDataPins = TFTLCD_DATA_MASK << LCD_OFFSET;
constexpr uint32_t kControlPins = PIN_CS | PIN_RS | PIN_WR | PIN_RD;
static_assert(kDataPins == hw::pin_range<LCD_OFFSET, LCD_OFFSET + 15>() && kDataPins == port::sam7x_bus::kDataPins,
              "D0-D15 on sixteen consecutive bits of PIOB");
static_assert(DATA_GPIO_ID == pmc::ID_PIOB, "the data port's clock is PIOB's");

}  // namespace

#if !defined(TFT32_HOST)
// Which pins this image drives, for the emulator (board/common/wiring.h).
__asm__(
    TFT32_WIRING_SYMBOL("tft32_wiring_d0", TFT32_SAM7X_D0)
    TFT32_WIRING_SYMBOL("tft32_wiring_d8", TFT32_SAM7X_D0 + 8)
    TFT32_WIRING_SYMBOL("tft32_wiring_cs", TFT32_SAM7X_CS)
    TFT32_WIRING_SYMBOL("tft32_wiring_rs", TFT32_SAM7X_RS)
    TFT32_WIRING_SYMBOL("tft32_wiring_wr", TFT32_SAM7X_WR)
    TFT32_WIRING_SYMBOL("tft32_wiring_rd", TFT32_SAM7X_RD));
#endif

extern "C" {

TFT32_RAMFUNC unsigned char lcd_send(unsigned short byte) {
    port::send(byte);
    return 1;
}

unsigned short lcd_read(void) {
    DATA_GPIO_ODR::write(kDataPins);
    wait_delay(50);
    return static_cast<unsigned short>((DATA_GPIO_PDSR::read() & kDataPins) >> LCD_OFFSET);
}

void lcd_bus_setup(void) {
    PMC_PCER::write(1u << DATA_GPIO_ID);
    DATA_GPIO_PER::write(kDataPins);
    DATA_GPIO_OER::write(kDataPins);
    DATA_GPIO_PPUER::write(kDataPins);
    // A data word is one store to ODSR (port::store_word): output writes enabled on the
    // data pins and disabled on every other pin of PIOB, so that no such store can move
    // another pin. (An application that writes PIOB's ODSR itself enables its own pins'
    // output writes after this, and then shares the register with the bus.)
    DATA_GPIO_OWER::write(kDataPins);
    DATA_GPIO_OWDR::write(~kDataPins);
    CONTROL_GPIO_PER::write(kControlPins);
    // CS and RD go high before the pins become outputs: with their latches at the reset
    // value 0 the controller would otherwise see a read cycle while the data lines are
    // driven. RS and WR stay low until the first transaction, as they always have.
    CONTROL_GPIO_SODR::write(PIN_CS | PIN_RD);
    CONTROL_GPIO_OER::write(kControlPins);
    CONTROL_GPIO_PPUDR::write(kControlPins);
    delay(5);
}

}  // extern "C"
