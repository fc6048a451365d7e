// The main job's choices on the Overlay, Colour and Advanced colour pages (page_choices.cpp).
#pragma once

#include <string>

// Stores two watermarks for the PCL XL printer and chooses the second of them on its
// Overlay page; chooses monochrome and moves a slider on the colour printer's pages.
// Each sheet is closed with OK; the fields it returned are printed and each page is
// saved as a PNG file in `folder`. False when a step fails.
bool ChooseOverlayAndColourPages(const std::string& xlPrinter, const std::string& colourPrinter,
                                 const std::string& folder);
