// UTF-16LE text to the engine's single-byte text.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// `ascii_str` must have room for one byte per code unit plus the terminating zero.
void unicode2ascii(char* uni_str, char* ascii_str);

#ifdef __cplusplus
}
#endif
