// A module that holds only font resources (font_items.res).
