/* AT91SAM7X256: 256 KB flash at 0x00100000 (mirrored at 0 after reset), 64 KB SRAM at
 * 0x00200000. The image is linked at the flash's own address; the CPU starts at the
 * mirror at 0, where the vectors load absolute addresses and so leave the mirror at once.
 *
 * RAM, from the bottom: the mode stacks (user lowest, so that an overflow runs off the
 * bottom of SRAM instead of into data), then the code that runs from SRAM (.ramfunc),
 * .data and .bss. No heap.
 */

ENTRY(Reset_Handler)

MEMORY
{
    FLASH (rx)  : ORIGIN = 0x00100000, LENGTH = 256K
    RAM   (rwx) : ORIGIN = 0x00200000, LENGTH = 64K
}

/* Mode stack sizes in bytes; the modes without a stack get an empty one. */
/* An application that needs more user-mode stack sets tft32_stack_size
 * (tft32_add_image(... STACK_SIZE n)). */
__stack_usr_size__ = DEFINED(tft32_stack_size) ? tft32_stack_size : 1024;
__stack_irq_size__ = 128;
__stack_svc_size__ = 8;
__stack_fiq_size__ = 0;
__stack_abt_size__ = 0;
__stack_und_size__ = 0;

/* The most code TFT32_RAMFUNC may place in SRAM: optimised, the hot bus and drawing code
 * needs under 16 KB (both text paths); unoptimised (Debug) the same functions take about 38 KB, helpers not inlined.
 * tft32::sam7x sets tft32_ramfunc_limit by build type; the rest of SRAM belongs to the stacks
 * and the data. */
__ramfunc_limit__ = DEFINED(tft32_ramfunc_limit) ? tft32_ramfunc_limit : 16K;

/* Program headers with the flash read-only and executable, the SRAM parts read-write
 * (the SRAM code read-only and executable, as it runs). A loader puts each segment at its
 * physical address: the SRAM code and .data's initial values belong in flash, where the
 * reset handler copies them from. */
PHDRS
{
    flash   PT_LOAD FLAGS(5);
    stack   PT_LOAD FLAGS(6);
    ramfunc PT_LOAD FLAGS(5);
    data    PT_LOAD FLAGS(6);
    bss   PT_LOAD FLAGS(6);
}

SECTIONS
{
    .isr_vector :
    {
        __vectors_start__ = .;
        KEEP(*(.isr_vector))
        __vectors_end__ = .;
    } > FLASH :flash

    .text :
    {
        *(.text.Reset_Handler)
        *(.text .text.* .gnu.linkonce.t.*)
        *(.glue_7 .glue_7t .vfp11_veneer .v4_bx)
        . = ALIGN(4);
    } > FLASH :flash

    .rodata :
    {
        *(.rodata .rodata.* .gnu.linkonce.r.*)
        . = ALIGN(4);
    } > FLASH :flash

    /* Static initialisers, run by the reset handler before main. */
    .init_array :
    {
        __init_array_start__ = .;
        KEEP(*(.preinit_array))
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end__ = .;
    } > FLASH :flash

    /* The zero-sized stacks sit at the very bottom: a push in those modes leaves SRAM. */
    .stack (NOLOAD) : ALIGN(8)
    {
        __stack_und_start__ = .;
        . += __stack_und_size__;
        __stack_und_end__ = .;
        __stack_abt_start__ = .;
        . += __stack_abt_size__;
        __stack_abt_end__ = .;
        __stack_fiq_start__ = .;
        . += __stack_fiq_size__;
        __stack_fiq_end__ = .;
        __stack_usr_start__ = .;
        . += __stack_usr_size__;
        __stack_usr_end__ = .;
        __stack_irq_start__ = .;
        . += __stack_irq_size__;
        __stack_irq_end__ = .;
        __stack_svc_start__ = .;
        . += __stack_svc_size__;
        __stack_svc_end__ = .;
    } > RAM :stack

    /* Functions marked TFT32_RAMFUNC: stored in flash after the read-only data, run from
     * SRAM, where a fetch takes one cycle instead of the flash's 1 + FWS. The reset handler
     * copies them, word by word, before .data. ARM BL reaches +-32 MB, and SRAM lies 1 MB
     * above the flash: calls either way need no veneer. */
    .ramfunc : ALIGN(4)
    {
        __ramfunc_start__ = .;
        *(.ramfunc .ramfunc.*)
        . = ALIGN(4);
        __ramfunc_end__ = .;
    } > RAM AT> FLASH :ramfunc
    __ramfunc_load__ = LOADADDR(.ramfunc);

    .data : ALIGN(4)
    {
        __data_start__ = .;
        *(.data .data.* .gnu.linkonce.d.*)
        . = ALIGN(4);
        __data_end__ = .;
    } > RAM AT> FLASH :data
    __data_load__ = LOADADDR(.data);

    .bss (NOLOAD) : ALIGN(4)
    {
        __bss_start__ = .;
        *(.bss .bss.* .gnu.linkonce.b.* COMMON)
        . = ALIGN(4);
        __bss_end__ = .;
    } > RAM AT> RAM :bss

    /* No exceptions, no unwinding, and main never returns: nothing runs destructors. */
    /DISCARD/ :
    {
        *(.ARM.exidx .ARM.exidx.* .gnu.linkonce.armexidx.*)
        *(.ARM.extab .ARM.extab.* .gnu.linkonce.armextab.*)
        *(.fini_array .fini_array.*)
    }
}

ASSERT(__vectors_start__ == ORIGIN(FLASH), "the vectors must open the flash")
ASSERT(__vectors_end__ - __vectors_start__ == 64, "8 vectors and their 8 addresses")
ASSERT(__ramfunc_end__ - __ramfunc_start__ <= __ramfunc_limit__, "more code in SRAM than __ramfunc_limit__")
ASSERT(__stack_usr_start__ % 8 == 0 && __stack_svc_end__ % 8 == 0, "stacks 8-byte aligned")
