# The example's pictures, converted from the PNGs beside it when it is built.
tft32_add_picture(picture PNG ${CMAKE_CURRENT_LIST_DIR}/landscape.png NAME landscape FORMAT rgb565 DITHER)
tft32_add_picture(picture PNG ${CMAKE_CURRENT_LIST_DIR}/badge.png NAME badge FORMAT bitmap AT 204,40)
