/* AT91SAM7X start-up: exception vectors, clock set-up, mode stacks, SRAM code, C++ runtime,
 * main.
 *
 * ARM7TDMI (ARMv4T), ARM state throughout. The CPU leaves reset in supervisor mode with
 * IRQ and FIQ masked, executing from address 0, where the flash is mirrored. Every vector
 * loads an absolute address in the flash proper, so the first jump leaves the mirror.
 */
    .syntax unified
    .arm

    /* CPSR mode bits and interrupt masks. */
    .equ MODE_USR, 0x10
    .equ MODE_FIQ, 0x11
    .equ MODE_IRQ, 0x12
    .equ MODE_SVC, 0x13
    .equ MODE_ABT, 0x17
    .equ MODE_UND, 0x1B
    .equ I_BIT, 0x80
    .equ F_BIT, 0x40

/* ---- exception vectors: the first 64 bytes of flash ---- */
    .section .isr_vector, "ax", %progbits
    .global exception_vectors
    .type exception_vectors, %function
exception_vectors:
    /* PC-relative loads: they work at the mirror and at the flash address alike. */
    ldr pc, reset_address
    ldr pc, undefined_address
    ldr pc, swi_address
    ldr pc, prefetch_abort_address
    ldr pc, data_abort_address
    ldr pc, reserved_address
    ldr pc, irq_address
    ldr pc, fiq_address
    .size exception_vectors, . - exception_vectors

reset_address:          .word Reset_Handler
undefined_address:      .word Undefined_Handler
swi_address:            .word SWI_Handler
prefetch_abort_address: .word PrefetchAbort_Handler
data_abort_address:     .word DataAbort_Handler
reserved_address:       .word Reserved_Handler
irq_address:            .word IRQ_Handler
fiq_address:            .word FIQ_Handler

/* ---- reset ---- */

    /* Copies words from `load` onwards to [start, end), both ends word-aligned (the linker
     * script aligns them); uses r0-r3. */
    .macro copy_words loop, load, start, end
    ldr r0, =\load
    ldr r1, =\start
    ldr r2, =\end
\loop:
    cmp r1, r2
    ldrlo r3, [r0], #4
    strlo r3, [r1], #4
    blo \loop
    .endm

    .section .text.Reset_Handler, "ax", %progbits
    .global Reset_Handler
    .type Reset_Handler, %function
Reset_Handler:
    /* The clock set-up (watchdog, flash wait state, oscillator, PLL, master clock) is C++
     * and needs a stack before the mode stacks exist: it borrows the top of the user
     * stack, which nothing else uses yet. */
    ldr sp, =__stack_usr_end__
    bl LowLevelInit

    /* One stack per mode, interrupts kept masked; the modes without one get an empty
     * stack at the bottom of SRAM, so that any push there leaves the SRAM. */
    msr cpsr_c, #(MODE_UND | I_BIT | F_BIT)
    ldr sp, =__stack_und_end__
    msr cpsr_c, #(MODE_ABT | I_BIT | F_BIT)
    ldr sp, =__stack_abt_end__
    msr cpsr_c, #(MODE_FIQ | I_BIT | F_BIT)
    ldr sp, =__stack_fiq_end__
    msr cpsr_c, #(MODE_IRQ | I_BIT | F_BIT)
    ldr sp, =__stack_irq_end__
    msr cpsr_c, #(MODE_SVC | I_BIT | F_BIT)
    ldr sp, =__stack_svc_end__
    /* The program runs in user mode; from here on no mode can be changed. */
    msr cpsr_c, #(MODE_USR | I_BIT | F_BIT)
    ldr sp, =__stack_usr_end__

    /* The code that runs from SRAM (TFT32_RAMFUNC), then the initialised data: each copied
     * from its load address in flash. Nothing before this point may call SRAM code:
     * LowLevelInit runs from flash. */
    copy_words copy_ramfunc, __ramfunc_load__, __ramfunc_start__, __ramfunc_end__
    copy_words copy_data, __data_load__, __data_start__, __data_end__

    /* The rest of static storage starts at zero. */
    ldr r1, =__bss_start__
    ldr r2, =__bss_end__
    mov r3, #0
zero_bss:
    cmp r1, r2
    strlo r3, [r1], #4
    blo zero_bss

    /* Static initialisers in link order (the firmware has none that run code). ARMv4T has
     * no blx: the return address is set by hand and bx keeps Thumb entries possible. */
    ldr r4, =__init_array_start__
    ldr r5, =__init_array_end__
run_init_array:
    cmp r4, r5
    bhs init_array_done
    ldr r3, [r4], #4
    mov lr, pc
    bx r3
    b run_init_array
init_array_done:

    bl main
    /* main never returns; should it, stop here instead of running on through flash. */
main_returned:
    b main_returned
    .size Reset_Handler, . - Reset_Handler
    .ltorg

/* ---- exception handlers ----
 * No interrupt is ever enabled and nothing should fault. Each exception stops in a loop
 * of its own, so a debugger or the emulator can tell which one was taken by the PC. */
    .macro stop_handler name
    .section .text.\name, "ax", %progbits
    .global \name
    .type \name, %function
\name:
    b \name
    .size \name, . - \name
    .endm

    stop_handler Undefined_Handler
    stop_handler SWI_Handler
    stop_handler PrefetchAbort_Handler
    stop_handler DataAbort_Handler
    stop_handler Reserved_Handler
    stop_handler IRQ_Handler
    stop_handler FIQ_Handler
