/// @file
/// The text and background colours shared by the grid text and the bar graph. They live below
/// both, so that the graphics blocks need not reach up into the text layer for them.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/// Sets TextColor, the ink of the 16x24 grid text and the filled part of the bar graph.
/// (LCD_write_pic sets it too, to each pixel it draws.)
void LCD_SetTextColor(unsigned short color);
/// Sets BackColor, the paper of the 16x24 grid text and the empty part of the bar graph.
void LCD_SetBackColor(unsigned short color);

/// @{
/// Read by the grid text and the bar graph; set through the two calls above (RGB565).
extern volatile unsigned short TextColor;
extern volatile unsigned short BackColor;
/// @}

#ifdef __cplusplus
}
#endif
