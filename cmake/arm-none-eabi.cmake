# Cross toolchain for the firmware images: Debian's gcc-arm-none-eabi with newlib.
#
# Only the tools are chosen here; the CPU, the flags and the linker script belong to the
# image being built (cmake/image.cmake), so one toolchain file serves both boards.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(TFT32_CROSS_PREFIX arm-none-eabi-)
find_program(CMAKE_C_COMPILER ${TFT32_CROSS_PREFIX}gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER ${TFT32_CROSS_PREFIX}g++ REQUIRED)
set(CMAKE_ASM_COMPILER ${CMAKE_C_COMPILER})
find_program(CMAKE_OBJCOPY ${TFT32_CROSS_PREFIX}objcopy REQUIRED)
find_program(CMAKE_OBJDUMP ${TFT32_CROSS_PREFIX}objdump REQUIRED)
find_program(CMAKE_NM ${TFT32_CROSS_PREFIX}nm REQUIRED)
find_program(TFT32_SIZE ${TFT32_CROSS_PREFIX}size REQUIRED)

# A bare-metal program cannot be linked without its start-up code and linker script, so
# the compiler checks build a static library instead of an executable.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Headers and libraries come from the toolchain only, programs from the build machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
