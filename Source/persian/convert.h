/// @file
/// UTF-16LE text to the engine's single-byte text.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/// `ascii_str` must have room for one byte per code unit plus the terminating zero.
/// Converts UTF-16LE text `uni_str` into the engine's single-byte text in `ascii_str`, one
/// byte a code unit, and ends it with a zero byte. The input ends at the first code unit
/// whose LOW byte is zero: not only U+0000 but also U+0100, U+0200, ... U+0600 end the text
/// there. Characters the single-byte table does not hold become other bytes (`tft32 text
/// --single-byte` lists what each draws as).
void unicode2ascii(char* uni_str, char* ascii_str);

#ifdef __cplusplus
}
#endif
